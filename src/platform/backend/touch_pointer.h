#pragma once
// Turns touches into the one pointer that Input knows, the same way for every
// backend that has a touch screen (the SDL window, the browser page).
//
// The first finger down drives the pointer until it lifts; later fingers are
// ignored, so a palm resting on the screen cannot steal a drag. With
// Input::multiTouchEnabled every finger counts: the newest one takes the
// pointer over and the pointer is released when the last one lifts.
// Finger ids are whatever the platform gives (SDL's finger ids, a DOM Touch's
// identifier); only equality matters.
#include <cstdint>

#include "platform/base/math.h"

namespace eng {

class TouchPointer {
public:
    void fingerDown(int64_t id, Vec2 screen);
    void fingerMove(int64_t id, Vec2 screen);
    void fingerUp(int64_t id);
    // Forgets every finger without telling Input (the backend is going away).
    void reset() { count_ = 0; }
    // Fingers followed now; while any is down a backend ignores mouse motion.
    int fingers() const { return count_; }

private:
    static constexpr int kMaxFingers = 10;
    int64_t fingers_[kMaxFingers] = {};
    int count_ = 0;
    int64_t primary_ = 0;
};

}  // namespace eng
