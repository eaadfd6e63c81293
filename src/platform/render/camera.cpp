#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include "platform/base/screen.h"
#include "platform/scene/field_io_fwd.h"
#include "platform/scene/entity.h"
#include "platform/scene/handle.h"

namespace eng {

namespace {
// Cameras in the order of their creation hooks. Handles, so that a camera of a
// world that is gone reads as null rather than dangling.
std::vector<Ref<Camera>>& cameras() {
    static std::vector<Ref<Camera>> list;
    return list;
}
}  // namespace

void Camera::CheckData(LoadContext& ctx) const {
    if (!orthographic && !(nearClipPlane > 0)) {
        ctx.fieldPath.push_back("nearClipPlane");
        ctx.fail("a perspective camera's near plane must be more than 0");
    }
    if (!(farClipPlane > nearClipPlane)) {
        ctx.fieldPath.push_back("farClipPlane");
        ctx.fail("the far plane must be beyond the near plane");
    }
}

void Camera::Awake() { cameras().push_back(Ref<Camera>(this)); }

void Camera::OnDestroy() {
    auto& list = cameras();
    const Ref<Camera> me(this);
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Ref<Camera>& r) { return r.sameTarget(me); }),
               list.end());
}

Camera* Camera::main() {
    Camera* first = nullptr;
    for (const Ref<Camera>& r : cameras()) {
        Camera* c = r.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        if (c->entity().compareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

float Camera::aspect() { return static_cast<float>(Screen::width) / static_cast<float>(std::max(Screen::height, 1)); }

Mat4 Camera::viewMatrix() const {
    // The inverse of the entity's placement without its scale: a scaled camera
    // rig must not squash the picture.
    const Entity& e = entity();
    return glm::mat4_cast(glm::conjugate(e.rotation())) * glm::translate(Mat4(1.0f), -e.position());
}

Mat4 Camera::projectionMatrix() const {
    // Left-handed: camera space has +z forward, as the engine's space does.
    const float a = aspect();
    if (orthographic)
        return glm::orthoLH_NO(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize,
                               nearClipPlane, farClipPlane);
    return glm::perspectiveLH_NO(fieldOfView * kDeg2Rad, a, nearClipPlane, farClipPlane);
}

// Both conversions work in camera space with the view's half extents at the
// point's depth, rather than through the clip matrices, so that they stay exact
// inverses of each other and do not depend on the clip planes.
Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const Vec3 v = Vec3(viewMatrix() * Vec4(world, 1.0f));
    const float a = aspect();
    float halfH = orthographicSize;
    if (!orthographic) halfH = v.z * std::tan(fieldOfView * kDeg2Rad * 0.5f);
    const float nx = v.x / (halfH * a), ny = v.y / halfH;
    return {(nx + 1.0f) * 0.5f * static_cast<float>(Screen::width), (ny + 1.0f) * 0.5f * static_cast<float>(Screen::height),
            v.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    const float nx = screen.x / static_cast<float>(Screen::width) * 2.0f - 1.0f;
    const float ny = screen.y / static_cast<float>(Screen::height) * 2.0f - 1.0f;
    const float a = aspect();
    float halfH = orthographicSize;
    if (!orthographic) halfH = screen.z * std::tan(fieldOfView * kDeg2Rad * 0.5f);
    const Vec3 v(nx * halfH * a, ny * halfH, screen.z);
    const Entity& e = entity();
    return e.position() + e.rotation() * v;
}

}  // namespace eng
