/*
 * Converts a screen point to an element's own units by meeting the element's plane along z and
 * then undoing the entity's world transform. The containment test runs the same conversion and
 * compares the result with the element's rect.
 */
#include "platform/ui/rect_transform_utility.h"

#include <cmath>

#include "platform/scene/entity.h"
#include "platform/ui/rect_transform.h"

namespace eng {

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(RectTransform& rect, Vec2 screenPoint,
                                                              Ref<Camera> /*cam*/, Vec2& localPoint) {
    const Vec3 pivot = rect.position();  // also syncs the transforms
    const Entity& e = rect.entity();
    const Vec3 scale = e.lossyScale();
    // A zero x or y scale flattens the element, so the inverse transform has no answer.
    if (scale.x == 0 || scale.y == 0) return false;
    // Meet the element's plane along the view ray (screenPoint, t) through z.
    const Vec3 n = e.rotation() * Vec3(0, 0, 1);
    if (std::fabs(n.z) < 1e-6f) return false;
    // Solves dot(n, (screenPoint, t) - pivot) = 0 for t; an unturned element has n = (0, 0, 1),
    // which gives t = pivot.z.
    const float t = (glm::dot(n, pivot) - n.x * screenPoint.x - n.y * screenPoint.y) / n.z;
    const Vec3 local = e.inverseTransformPoint(Vec3(screenPoint, t));
    localPoint = Vec2(local);
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(RectTransform& rect, Vec2 screenPoint, Ref<Camera> cam) {
    Vec2 local;
    return ScreenPointToLocalPointInRectangle(rect, screenPoint, cam, local) && rect.rect().contains(local);
}

}  // namespace eng
