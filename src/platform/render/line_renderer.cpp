/*
 * Registers the line with the world's renderer and guards access to its points, which stay in the
 * space they were given in until worldPosition converts them.
 */
#include "platform/render/line_renderer.h"

#include <algorithm>

#include "platform/render/gl_renderer.h"
#include "platform/scene/entity.h"
#include "platform/scene/world.h"

namespace eng {

void LineRenderer::Awake() {
    if (GlRenderer* r = world().system<GlRenderer>()) r->add(*this);
}

// A negative count is taken as 0; cast to size_t unclamped, it would become a huge size.
void LineRenderer::setPositionCount(int count) { positions.resize(static_cast<size_t>(std::max(count, 0)), Vec3(0)); }

void LineRenderer::SetPosition(int index, Vec3 p) {
    if (index >= 0 && index < positionCount()) positions[static_cast<size_t>(index)] = p;
}

Vec3 LineRenderer::GetPosition(int index) const {
    return index >= 0 && index < positionCount() ? positions[static_cast<size_t>(index)] : Vec3(0);
}

Vec3 LineRenderer::worldPosition(int index) const {
    const Vec3 p = GetPosition(index);
    // An out-of-range index has already become the origin here, so in local space it gives the
    // entity's own position.
    return useWorldSpace ? p : entity().transformPoint(p);
}

}  // namespace eng
