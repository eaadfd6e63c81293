#pragma once
// One frame of the game as one call, so that whoever owns the clock drives
// it: the desktop's loop calls tick() until it answers Finished; a browser
// calls it from its animation-frame callback, which must never block or
// sleep. tick() itself never waits for anything.
//
// One tick, in order:
//   1. In a window: the backend's events (into Input; quit; pause and resume
//      notices to the world). A quit ends the run; a paused window runs
//      nothing this tick and answers Paused (the callback still comes, the
//      game does not move).
//   2. The input source's events of this frame, if there is a source. Its
//      pause and resume reach the world's hooks but do not stop a window's
//      frames, so that a script reaches the frame of its resume and plays
//      out as it does headless.
//   3. With --record: the frame's step and the events fed for it (by the
//      window and the source, through Input) go to the recording.
//   4. Input::beginFrame(); in a window F1 switches debug drawing.
//   5. World::runFrame: the step the source sets (a recording's frametime),
//      else 1/60 s headless; in a window the real time since the last frame,
//      at most 0.1 s, and 1/60 s for the first frame and for the first after
//      a pause (time away is not a frame's time).
//   6. This frame's --dump and --screenshot files.
//   7. The backend presents the frame.
// A headless run never polls and never stops for a pause: pause notices from
// the input source reach the world's hooks and frames go on, so a scripted run
// is the same every time.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "platform/input/input_source.h"

namespace eng {
class AppBackend;
class GlRenderer;
class InputRecorder;
class World;
}  // namespace eng

namespace gs {

enum class TickResult {
    Ran,       // a frame ran
    Paused,    // the window is in the background: nothing ran; tick again later
    Finished,  // the run is over (its frames ran, the window closed, or an error): see exitCode()
};

class FrameLoop final : private eng::InputSource::PauseListener {
public:
    // Everything is borrowed and must outlive the loop. `backend` is null for
    // a headless run that draws nothing, and is polled only when the run is
    // not headless; `renderer` is null without GL (screenshots then fail);
    // `input` is null when nothing but the backend feeds Input; `recorder`
    // (--record, already observing Input) is null when nothing is recorded.
    FrameLoop(const Options& options, eng::World& world, eng::AppBackend* backend, eng::GlRenderer* renderer,
              eng::InputSource* input, eng::InputRecorder* recorder = nullptr);

    TickResult tick();

    // The run's exit code so far: kExitOk, or the code of the last error
    // (a file that could not be written, a data error in a scene reload).
    int exitCode() const { return code_; }
    // Frames run so far; also the index of the next frame.
    long long framesRun() const { return frame_; }

private:
    using Clock = std::chrono::steady_clock;

    bool runOut() const;
    bool step(float dt);
    bool writeScreenshot(const std::string& file, std::string& error);
    void applicationPause(bool paused) override;
    void sendPause();

    const Options& o_;
    eng::World& world_;
    eng::AppBackend* backend_;
    eng::GlRenderer* renderer_;
    eng::InputSource* input_;
    eng::InputRecorder* recorder_;
    const bool windowed_;
    bool over_ = false;  // closed, or stopped by an error
    bool windowPaused_ = false;  // by the backend: no frames run
    bool sourcePaused_ = false;  // by the input source: frames go on
    long long frame_ = 0;
    float windowDt_;
    Clock::time_point last_;
    std::vector<uint8_t> pixels_;
    int code_;
};

}  // namespace gs
