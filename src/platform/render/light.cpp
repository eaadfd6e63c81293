/*
 * Registers the light with the world's renderer on Awake and reads its direction from the entity
 * at each call, so turning the entity turns the light and its gizmo together.
 */
#include "platform/render/light.h"

#include "platform/base/debug_draw.h"
#include "platform/render/gl_renderer.h"
#include "platform/scene/entity.h"
#include "platform/scene/world.h"

namespace eng {

void Light::Awake() {
    if (GlRenderer* r = world().system<GlRenderer>()) r->add(*this);
}

void Light::OnDrawGizmos() {
    const Vec3 p = entity().position();
    DebugDraw::ray(p, direction() * 2.0f, {1.0f, 0.92f, 0.3f, 1});
    DebugDraw::wireSphere(p, 0.25f, {1.0f, 0.92f, 0.3f, 1});
}

Vec3 Light::direction() const { return entity().forward(); }

}  // namespace eng
