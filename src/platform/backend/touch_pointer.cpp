/*
 * Keeps the followed finger ids in landing order, so the count alone decides when Input hears a
 * press or a release.
 */
#include "platform/backend/touch_pointer.h"

#include "platform/input/input.h"

namespace eng {

void TouchPointer::fingerDown(int64_t id, Vec2 p) {
    if (count_ == 0) {
        fingers_[count_++] = id;
        primary_ = id;
        Input::pointerDown(p);
        return;
    }
    if (!Input::multiTouchEnabled || count_ == kMaxFingers) return;
    fingers_[count_++] = id;
    primary_ = id;
    Input::pointerMove(p);
}

void TouchPointer::fingerMove(int64_t id, Vec2 p) {
    if (count_ > 0 && id == primary_) Input::pointerMove(p);
}

void TouchPointer::fingerUp(int64_t id) {
    int at = -1;
    for (int i = 0; i < count_; ++i)
        if (fingers_[i] == id) at = i;
    if (at < 0) return;  // a finger that was never followed
    for (int i = at; i + 1 < count_; ++i) fingers_[i] = fingers_[i + 1];
    --count_;
    if (count_ == 0) {
        Input::pointerUp();
    } else if (id == primary_) {
        // The newest finger still down takes over, but Input hears nothing until it moves. With 5,
        // 7 and 9 down, lifting 9 makes 7 primary.
        primary_ = fingers_[count_ - 1];
    }
}

}  // namespace eng
