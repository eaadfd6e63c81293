#include "autoplay/stick_mapping.h"

namespace gs {

namespace StickMapping {

eng::Vec2 StickFor(eng::Vec3 worldDirection) {
    const eng::Vec2 flat{worldDirection.x, worldDirection.z};
    const float length = glm::length(flat);
    if (!(length > 1e-6f)) return {0, 0};
    return flat / length;
}

eng::Vec2 DragOffset(eng::Vec2 stick, float movementRange, float pixelsPerUnit) {
    const float length = glm::length(stick);
    // A full push overshoots the rim; a partial one is dragged exactly.
    const float reach = length >= 1.0f ? kFullPushOvershoot / length : 1.0f;
    return stick * reach * movementRange * pixelsPerUnit;
}

}  // namespace StickMapping

}  // namespace gs
