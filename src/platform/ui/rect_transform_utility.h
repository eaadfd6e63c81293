#pragma once
// Conversions between screen points and interface elements' own units.
//
// Canvases here are screen-space overlays: a screen point is a world point at
// z = 0 looking down the z axis, so the camera argument is only carried for a
// camera-space canvas (none exist yet) and may be null. An element turned about
// x or y is handled by meeting the element's plane along the view direction.
#include "platform/base/math.h"
#include "platform/scene/handle.h"

namespace eng {

class Camera;
class RectTransform;

struct RectTransformUtility {
    // The point of `rect`'s plane under `screenPoint`, in the element's own units
    // relative to its pivot (rotation and scale accounted for). False, with
    // `localPoint` untouched, when the element is seen edge-on or has zero scale.
    // Brings the element's transforms up to date first.
    static bool ScreenPointToLocalPointInRectangle(RectTransform& rect, Vec2 screenPoint, Ref<Camera> cam,
                                                   Vec2& localPoint);
    // True when `screenPoint` falls inside `rect`'s rectangle (edges included).
    static bool RectangleContainsScreenPoint(RectTransform& rect, Vec2 screenPoint, Ref<Camera> cam = nullptr);
};

}  // namespace eng
