#pragma once
// One moment of the on-screen stick, passed by value to its subscribers.
#include "platform/base/math.h"

namespace gs {

struct JoystickAction {
    // On a drag: the handle's offset from the touch-down point over the movement
    // range (length 0..1). On touch-down and release: (0, 0).
    eng::Vec2 Value{0, 0};
    bool Started = false;   // only in the action raised at touch-down
    bool Canceled = false;  // only in the action raised at release

    JoystickAction() = default;
    JoystickAction(eng::Vec2 value, bool started, bool canceled) : Value(value), Started(started), Canceled(canceled) {}
};

}  // namespace gs
