#pragma once
// The seam between the game loop and the machine it runs on: one window (or an
// offscreen surface) with its GL context, the events that feed Input, the
// application's pause and resume, and presenting a frame. Drawing and reading
// pixels back are the renderer's (GlRenderer). The desktop has an SDL2 backend
// (sdl_window.h), the browser one on a web page's canvas (browser_window.h).
// Nothing here names a library type.
#include <memory>
#include <string>

namespace eng {

struct BackendConfig {
    std::string title;  // the window's caption, chosen by the application
    // Window size in window points (a high-density display gives more drawable pixels).
    int width = 540;
    int height = 960;
    // No display: a hidden window on the offscreen video driver, for screenshots.
    bool offscreen = false;
    bool resizable = true;
    bool vsync = true;
};

// What happened since the last poll.
struct BackendEvents {
    bool quit = false;     // the window was closed (or the system asked the app to quit)
    bool resized = false;  // Screen::width/height changed
    // Pause (true) and resume (false) notices in the order they came, so that a
    // minimise and a restore within one frame still reach the game as both.
    static constexpr int kMaxPauseNotices = 4;
    bool pauseNotices[kMaxPauseNotices] = {};
    int pauseNoticeCount = 0;

    void notePause(bool paused);
};

// No call waits for anything to happen: a browser gives the program one callback
// per animation frame and never lets it block, so idling while paused is the
// frame loop's business (its tick answers Paused), not the backend's.
class AppBackend {
public:
    virtual ~AppBackend() = default;

    // Creates the window and a current GL context, and sets Screen::width,
    // height and pixelRatio to the drawable size. False with `error` when the
    // platform cannot give a window or a context.
    virtual bool init(const BackendConfig& config, std::string& error) = 0;
    // Feeds pointer, touch and key events to Input (call before Input::beginFrame)
    // and reports the rest in `events` (which it resets first).
    virtual void pollEvents(BackendEvents& events) = 0;
    // Presents the frame drawn since the last swap. The desktop paces to about
    // 60 frames a second where the display gives no vertical sync; a browser
    // presents when the callback returns and paces the callbacks itself.
    virtual void swap() = 0;
    // Destroys the context and the window; GL objects must be gone by then.
    virtual void shutdown() = 0;
};

// The desktop backend (SDL2).
std::unique_ptr<AppBackend> createDesktopBackend();

}  // namespace eng
