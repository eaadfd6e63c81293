#pragma once
// The browser backend: a WebGL 2 context on the page's canvas (the element
// with id "canvas"), mouse, first-touch and key input from the page's events,
// the canvas's drawing buffer kept at its CSS size times the device pixel
// ratio, and pause when the page is hidden or left (visibilitychange,
// pagehide) with resume when it shows again. Built only for the browser
// (emscripten); the events come through emscripten/html5.h, whose callbacks
// run between animation frames, and are queued until pollEvents feeds them to
// Input, so a frame sees them at the same point as the desktop's.
//
// The page's animation-frame callback drives the game and presents on return,
// so swap() does nothing. A hidden page gets no animation frames, and a page
// that is being closed never gets another: a pause notice would wait until the
// player came back, or for ever. So when a pause arrives the backend calls the
// urgent-poll function at once (setUrgentPoll), in which the driver runs a tick
// that polls, hands the pause to the game (whose pause hooks save) and returns
// without running a frame.
//
// Emscripten types stay out of this header.
#include <cstdint>
#include <vector>

#include "platform/backend/app_backend.h"
#include "platform/backend/canvas_metrics.h"
#include "platform/backend/touch_pointer.h"
#include "platform/input/input.h"

namespace eng {

class BrowserWindow final : public AppBackend {
public:
    // Called from inside a page event when a pause notice is queued. Not
    // called for resume: the next animation frame picks that up.
    using UrgentPoll = void (*)();
    static void setUrgentPoll(UrgentPoll poll) { urgentPoll_ = poll; }

    BrowserWindow() = default;
    ~BrowserWindow() override;
    BrowserWindow(const BrowserWindow&) = delete;
    BrowserWindow& operator=(const BrowserWindow&) = delete;

    // config.width/height, offscreen and vsync do not apply: the page lays the
    // canvas out and the browser paces the frames.
    bool init(const BackendConfig& config, std::string& error) override;
    void pollEvents(BackendEvents& events) override;
    void swap() override {}
    void shutdown() override;

    // Called by the page's event handlers (static trampolines in the .cpp).
    enum class EventKind : uint8_t { MouseDown, MouseMove, MouseUp, FingerDown, FingerMove, FingerUp, KeyDown, KeyUp };
    void queue(EventKind kind, int64_t finger, double clientX, double clientY, KeyCode key = KeyCode::None);
    void notePause(bool paused);

private:
    struct PageEvent {
        EventKind kind;
        KeyCode key;
        int64_t finger;
        double clientX, clientY;  // CSS pixels from the page's top-left
    };
    // Reads the canvas's layout box and the device ratio; resizes the drawing
    // buffer and Screen when they changed. True when they changed.
    bool updateCanvasSize();

    static inline UrgentPoll urgentPoll_ = nullptr;
    static constexpr size_t kMaxQueued = 256;

    intptr_t context_ = 0;  // EMSCRIPTEN_WEBGL_CONTEXT_HANDLE
    bool listening_ = false;
    CanvasMetrics metrics_;
    double canvasLeft_ = 0, canvasTop_ = 0;
    std::vector<PageEvent> queued_;
    BackendEvents pending_;  // pause notices since the last poll
    TouchPointer touch_;
    bool mouseHeld_ = false;
};

// The browser's backend, for GameApp::start.
std::unique_ptr<AppBackend> createBrowserBackend();

}  // namespace eng
