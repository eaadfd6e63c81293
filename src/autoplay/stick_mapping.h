#pragma once
// How the autoplay player turns "walk that way" into a finger's drag on the
// joystick. The controller walks the character along (stick.x, 0, stick.y)
// in world space, whatever the camera does, and the joystick's stick is the
// drag's offset from the touch-down point in interface units divided by its
// movement range. So a world direction (x, z) is a drag toward screen (x, y),
// as long in pixels as the range is after the interface's scale.
#include "platform/base/math.h"

namespace gs {

namespace StickMapping {

// The stick value that walks the character along `worldDirection` (only its
// x and z count) at full speed: a unit vector, or (0, 0) for a direction with
// no length on the ground.
eng::Vec2 StickFor(eng::Vec3 worldDirection);

// The pointer's offset in screen pixels from the touch-down point that gives
// `stick` (its length 0..1) on a joystick of `movementRange` interface units
// drawn at `pixelsPerUnit`. Past a length of 1 the joystick clamps the drag
// at its rim, so a full push is dragged a little beyond the rim
// (kFullPushOvershoot) to read as length 1 whatever the rounding.
eng::Vec2 DragOffset(eng::Vec2 stick, float movementRange, float pixelsPerUnit);

inline constexpr float kFullPushOvershoot = 1.2f;

}  // namespace StickMapping

}  // namespace gs
