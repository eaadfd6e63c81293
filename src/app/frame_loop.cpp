#include "app/frame_loop.h"

#include <algorithm>

#include "app/game_app.h"
#include "platform/backend/app_backend.h"
#include "platform/base/screen.h"
#include "platform/input/input.h"
#include "platform/input/input_recorder.h"
#include "platform/io/png_io.h"
#include "platform/render/gl_renderer.h"
#include "platform/scene/data_error.h"
#include "platform/scene/state_dump.h"
#include "platform/scene/world.h"

namespace gs {

namespace {
constexpr float kHeadlessFrameTime = 1.0f / 60.0f;
// A window's frame time is real, but a stall (a dragged window, a debugger)
// must not arrive as one giant step.
constexpr float kMaxWindowFrameTime = 0.1f;
}  // namespace

FrameLoop::FrameLoop(const Options& options, eng::World& world, eng::AppBackend* backend, eng::GlRenderer* renderer,
                     eng::InputSource* input, eng::InputRecorder* recorder)
    : o_(options),
      world_(world),
      backend_(backend),
      renderer_(renderer),
      input_(input),
      recorder_(recorder),
      windowed_(backend && !options.headless),
      windowDt_(kHeadlessFrameTime),  // the first frame has no real time to measure
      last_(Clock::now()),
      code_(kExitOk) {}

// A headless run has its frames counted; a window runs until it is closed
// unless --frames was given.
bool FrameLoop::runOut() const { return (!windowed_ || o_.framesGiven) && frame_ >= o_.frames; }

TickResult FrameLoop::tick() {
    if (over_ || runOut()) return TickResult::Finished;
    float dt = kHeadlessFrameTime;
    if (windowed_) {
        eng::BackendEvents ev;
        backend_->pollEvents(ev);
        for (int i = 0; i < ev.pauseNoticeCount; ++i) {
            windowPaused_ = ev.pauseNotices[i];
            sendPause();
        }
        if (ev.resized && recorder_) recorder_->screenResized(eng::Screen::width, eng::Screen::height);
        if (ev.quit) {
            over_ = true;
            return TickResult::Finished;
        }
        if (windowPaused_) {
            // Minimised or in the background: the frame after the return
            // starts its clock there.
            last_ = Clock::now();
            windowDt_ = kHeadlessFrameTime;
            return TickResult::Paused;
        }
        dt = windowDt_;
    }
    if (input_) {
        input_->feed(frame_, *this);
        // A recording replays its real steps, in a window too, so that it
        // plays out as it does headless.
        if (const auto t = input_->frameTime()) dt = *t;
    }
    if (recorder_) recorder_->frameRun(dt);
    if (!step(dt)) {
        over_ = true;
        return TickResult::Finished;
    }
    ++frame_;
    if (windowed_) {
        const Clock::time_point now = Clock::now();
        windowDt_ = std::min(std::chrono::duration<float>(now - last_).count(), kMaxWindowFrameTime);
        last_ = now;
    }
    return runOut() ? TickResult::Finished : TickResult::Ran;
}

// The source's pause reaches the world's hooks but does not stop the window's
// frames: a source counts frames, so a window that stopped running them would
// never reach the frame of its resume. The game stays in the background while
// either the window or the source keeps it there.
void FrameLoop::applicationPause(bool paused) {
    sourcePaused_ = paused;
    sendPause();
}

// The world hears a change only (it ignores a repeat), and so does the
// recording: a replay's pause and resume lines then stand for exactly the
// hooks the game ran.
void FrameLoop::sendPause() {
    const bool paused = windowPaused_ || sourcePaused_;
    const bool changed = world_.paused() != paused;
    world_.sendApplicationPause(paused);
    if (changed && recorder_) recorder_->applicationPause(paused);
}

// One frame and the files asked of it; false when the run must stop.
bool FrameLoop::step(float dt) {
    eng::Input::beginFrame();
    if (windowed_ && eng::Input::GetKeyDown(eng::KeyCode::F1)) world_.debugDraw = !world_.debugDraw;
    try {
        world_.runFrame(dt);
    } catch (const eng::DataError& e) {
        // Only a scene reload reads data mid-run, and it reads what start-up checked.
        printError(e.what());
        code_ = kExitDataError;
        return false;
    }
    std::string error;
    for (const FrameFile& d : o_.dumps)
        if (d.frame == frame_ && !eng::writeDump(world_, frame_, d.file, error)) {
            printError("--dump: " + error);
            code_ = kExitIoError;
        }
    for (const FrameFile& s : o_.screenshots)
        if (s.frame == frame_ && !writeScreenshot(s.file, error)) {
            printError("--screenshot: " + error);
            code_ = kExitIoError;
        }
    if (backend_) backend_->swap();
    return true;
}

bool FrameLoop::writeScreenshot(const std::string& file, std::string& error) {
    int w = 0, h = 0;
    if (!renderer_ || !renderer_->readPixels(w, h, pixels_)) {
        error = "cannot read the frame's pixels for \"" + file + "\"";
        return false;
    }
    return eng::writePng(file, w, h, pixels_, error);
}

}  // namespace gs
