#pragma once
// A source of input other than the machine's own events: the input script of
// a scripted run today, the autoplay player later. It plays the part of a
// person at the device: it feeds Input the same pointer and key events a
// window would, and it can put the application in the background and bring
// it back.
//
// The frame loop holds at most one source and calls feed() once for every
// frame it runs, in frame order, after the backend's events and before
// Input::beginFrame(). It never calls it for a frame it does not run (a
// paused window runs none), so a source counts frames, not time.
#include <optional>

namespace eng {

class InputSource {
public:
    // Where a source sends the application pause (true) and resume (false)
    // notices it raises, one call each in the order they happen.
    class PauseListener {
    public:
        virtual void applicationPause(bool paused) = 0;

    protected:
        ~PauseListener() = default;
    };

    virtual ~InputSource() = default;

    // Feeds the events of frame `frame` (0-based) to Input, and its pause and
    // resume notices to `pause`, in the order they happen. A source's pause
    // does not stop the frames: the frame of its resume still comes.
    virtual void feed(long long frame, PauseListener& pause) = 0;

    // The time step, in seconds, of the frame just fed, when the source sets
    // it (a recorded session replays its real frame times); none leaves it to
    // the run (1/60 s headless, the real time in a window).
    virtual std::optional<float> frameTime() const { return std::nullopt; }
};

}  // namespace eng
