#include "platform/backend/sdl_window.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <epoxy/gl.h>

#if defined(GS_KEEP_GL_DRIVER_LOADED)
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/log.h"
#include "platform/base/screen.h"

namespace eng {

// [SECTION] start and stop
// [SECTION] events
// [SECTION] presenting
// [SECTION] key names

namespace {
constexpr uint64_t kPacedFrameMs = 16;  // where there is no vertical sync

#if defined(GS_KEEP_GL_DRIVER_LOADED)
// Mesa unloads its driver when the last context goes, and the leak checker then
// sees the driver's still-reachable blocks as "leaked" from an unknown module.
// Keeping the already-loaded driver resident until exit lets it resolve them.
void keepGlDriverLoaded() {
    for (const char* name : {"swrast_dri.so", "kms_swrast_dri.so", "libgallium_dri.so"})
        (void)dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
#endif

const char* nonEmptyEnv(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

// Why a window has nowhere to go, for the message: what the environment
// names, or that it names nothing.
std::string missingDisplay() {
    const char* x = nonEmptyEnv("DISPLAY");
    const char* wayland = nonEmptyEnv("WAYLAND_DISPLAY");
    if (!x && !wayland) return "neither DISPLAY nor WAYLAND_DISPLAY is set";
    std::string named;
    if (wayland) named = std::string("WAYLAND_DISPLAY \"") + wayland + "\"";
    if (x) named += (named.empty() ? "DISPLAY \"" : " or DISPLAY \"") + std::string(x) + "\"";
    return "cannot connect to " + named;
}

std::string noDisplayError() {
    return "no display to open a window on (" + missingDisplay() + "); use --headless to run without one";
}

// SDL drivers that show nothing on any screen. SDL falls back to them when no
// display answers, and a window there would run unseen for ever.
bool showsNothing(const char* driver) {
    for (const char* name : {"offscreen", "dummy", "evdev"})
        if (driver && SDL_strcasecmp(driver, name) == 0) return true;
    return false;
}

// Asks for a desktop 3.3 core context (the shaders then get a "330 core"
// header) and falls back to GLES 3.0, the subset everything is written in.
SDL_GLContext createContext(SDL_Window* w) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    if (SDL_GLContext c = SDL_GL_CreateContext(w)) return c;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    return SDL_GL_CreateContext(w);
}
}  // namespace

// ---- [SECTION] start and stop ------------------------------------------------------

SdlWindow::~SdlWindow() { shutdown(); }

bool SdlWindow::init(const BackendConfig& config, std::string& error) {
    offscreen_ = config.offscreen;
    // A video driver the user names (SDL_VIDEODRIVER) is taken as asked for,
    // even one that shows nothing.
    const bool driverChosen = SDL_GetHint(SDL_HINT_VIDEODRIVER) && *SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (offscreen_) {
        // Over any SDL_VIDEODRIVER of the environment: a screenshot run must
        // never open a window on someone's display, nor fail for want of one.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    } else if (!driverChosen && !nonEmptyEnv("DISPLAY") && !nonEmptyEnv("WAYLAND_DISPLAY")) {
        // Said before SDL starts, so that its own complaints about each
        // driver it tries do not bury the one line that matters.
        error = noDisplayError();
        return false;
    }
    // Touches are read as touches; a synthesised mouse press would be a second press.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return false;
    }
    sdlStarted_ = true;
    if (!offscreen_ && !driverChosen && showsNothing(SDL_GetCurrentVideoDriver())) {
        error = noDisplayError();
        shutdown();
        return false;
    }

    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= offscreen_ ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (config.resizable && !offscreen_) flags |= SDL_WINDOW_RESIZABLE;
    // Smoother edges on screen; screenshots stay single-sampled so that their
    // pixels do not depend on the driver's sample pattern.
    const bool multisample = !offscreen_;
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, multisample ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, multisample ? 4 : 0);
    window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
                               config.height, flags);
    if (!window_ && multisample) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
        window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   config.width, config.height, flags);
    }
    if (!window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        shutdown();
        return false;
    }
    context_ = createContext(window_);
    if (!context_) {
        error = std::string("cannot create an OpenGL 3.3 or OpenGL ES 3.0 context: ") + SDL_GetError();
        shutdown();
        return false;
    }
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
#if defined(GS_KEEP_GL_DRIVER_LOADED)
    keepGlDriverLoaded();
#endif
    if (epoxy_gl_version() < 30) {
        error = "the OpenGL context is older than 3.0";
        shutdown();
        return false;
    }
    vsync_ = !offscreen_ && config.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (offscreen_) SDL_GL_SetSwapInterval(0);
    lastSwapTicks_ = SDL_GetTicks64();
    updateDrawableSize();
    Debug::Log(std::string("renderer: ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", " +
               reinterpret_cast<const char*>(glGetString(GL_VERSION)) + ", " + std::to_string(Screen::width) + "x" +
               std::to_string(Screen::height) + (offscreen_ ? " offscreen" : ""));
    return true;
}

void SdlWindow::shutdown() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    context_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (sdlStarted_) SDL_Quit();
    sdlStarted_ = false;
    touch_.reset();
}

void SdlWindow::updateDrawableSize() {
    int dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &windowW_, &windowH_);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    Screen::width = std::max(dw, 1);
    Screen::height = std::max(dh, 1);
    Screen::pixelRatio = windowW_ > 0 ? static_cast<float>(Screen::width) / static_cast<float>(windowW_) : 1.0f;
}

// ---- [SECTION] events ----------------------------------------------------------------

Vec2 SdlWindow::windowPointToScreen(int x, int y) const {
    // SDL gives window points from the top-left; the game wants drawable
    // pixels from the bottom-left.
    const float sx = windowW_ > 0 ? static_cast<float>(Screen::width) / static_cast<float>(windowW_) : 1.0f;
    const float sy = windowH_ > 0 ? static_cast<float>(Screen::height) / static_cast<float>(windowH_) : 1.0f;
    return {(static_cast<float>(x) + 0.5f) * sx, static_cast<float>(Screen::height) - (static_cast<float>(y) + 0.5f) * sy};
}

Vec2 SdlWindow::touchToScreen(float x, float y) const {
    // Touch positions are fractions of the window, top-left origin.
    return {x * static_cast<float>(Screen::width), (1.0f - y) * static_cast<float>(Screen::height)};
}

void SdlWindow::pollEvents(BackendEvents& ev) {
    ev = BackendEvents{};
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
            case SDL_APP_TERMINATING: ev.quit = true; break;
            case SDL_APP_WILLENTERBACKGROUND: ev.notePause(true); break;
            case SDL_APP_DIDENTERFOREGROUND: ev.notePause(false); break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE: ev.quit = true; break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        updateDrawableSize();
                        ev.resized = true;
                        break;
                    // A hidden offscreen surface is how screenshots are made,
                    // not an app the player put away.
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        if (!offscreen_) ev.notePause(true);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                        if (!offscreen_) ev.notePause(false);
                        break;
                    default: break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    Input::pointerDown(windowPointToScreen(e.button.x, e.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                    Input::pointerMove(windowPointToScreen(e.button.x, e.button.y));
                    Input::pointerUp();
                }
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID && touch_.fingers() == 0)
                    Input::pointerMove(windowPointToScreen(e.motion.x, e.motion.y));
                break;
            case SDL_FINGERDOWN: touch_.fingerDown(e.tfinger.fingerId, touchToScreen(e.tfinger.x, e.tfinger.y)); break;
            case SDL_FINGERMOTION:
                touch_.fingerMove(e.tfinger.fingerId, touchToScreen(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERUP: touch_.fingerUp(e.tfinger.fingerId); break;
            case SDL_KEYDOWN:
                if (!e.key.repeat)
                    if (KeyCode k = keyCodeFromSdl(e.key.keysym.sym); k != KeyCode::None) Input::keyDown(k);
                break;
            case SDL_KEYUP:
                if (KeyCode k = keyCodeFromSdl(e.key.keysym.sym); k != KeyCode::None) Input::keyUp(k);
                break;
            default: break;
        }
    }
}

// ---- [SECTION] presenting --------------------------------------------------------------

void SdlWindow::swap() {
    if (!window_) return;
    SDL_GL_SwapWindow(window_);
    if (offscreen_ || vsync_) return;
    // No vertical sync (some X servers, virtual displays): do not spin the CPU.
    const uint64_t now = SDL_GetTicks64();
    const uint64_t spent = now - lastSwapTicks_;
    if (spent < kPacedFrameMs) SDL_Delay(static_cast<Uint32>(kPacedFrameMs - spent));
    lastSwapTicks_ = SDL_GetTicks64();
}

// ---- [SECTION] key names -------------------------------------------------------------------

KeyCode SdlWindow::keyCodeFromSdl(int32_t k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::Return;
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        default: return KeyCode::None;
    }
}

std::unique_ptr<AppBackend> createDesktopBackend() { return std::make_unique<SdlWindow>(); }

}  // namespace eng
