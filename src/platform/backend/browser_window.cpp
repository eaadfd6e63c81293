#include "platform/backend/browser_window.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <emscripten/html5_webgl.h>

#include <GLES3/gl3.h>

#include "platform/backend/dom_key_code.h"
#include "platform/base/log.h"

// [SECTION] page hooks
// [SECTION] start and stop
// [SECTION] events
// [SECTION] the page's size

namespace eng {

namespace {
constexpr const char* kCanvas = "#canvas";

// The one backend that listens to the page; page-lifecycle events come in
// through a plain function, which finds it here.
BrowserWindow* g_window = nullptr;
}  // namespace

// ---- [SECTION] page hooks ------------------------------------------------------------

// emscripten's html5 callbacks know no pagehide or pageshow, which are what a
// phone's browser sends when the player leaves the page or comes back to one
// kept in its page cache; these listeners call gs_browser_page_shown.
EM_JS(void, gs_listen_page_lifecycle, (), {
    if (Module.gsPageListeners) return;
    var hide = function() { Module._gs_browser_page_shown(0); };
    var show = function() { Module._gs_browser_page_shown(1); };
    window.addEventListener('pagehide', hide);
    window.addEventListener('pageshow', show);
    Module.gsPageListeners = [hide, show];
});

EM_JS(void, gs_unlisten_page_lifecycle, (), {
    var l = Module.gsPageListeners;
    if (!l) return;
    window.removeEventListener('pagehide', l[0]);
    window.removeEventListener('pageshow', l[1]);
    Module.gsPageListeners = null;
});

// The canvas's layout box (left, top, width, height in CSS pixels) and the
// device pixel ratio, in five doubles at `out`.
EM_JS(void, gs_canvas_box, (double* out), {
    var c = document.querySelector('#canvas');
    var r = c ? c.getBoundingClientRect() : {left : 0, top : 0, width : 0, height : 0};
    var i = out >> 3;
    HEAPF64[i] = r.left;
    HEAPF64[i + 1] = r.top;
    HEAPF64[i + 2] = r.width;
    HEAPF64[i + 3] = r.height;
    HEAPF64[i + 4] = window.devicePixelRatio || 1;
});

extern "C" EMSCRIPTEN_KEEPALIVE void gs_browser_page_shown(int shown) {
    if (g_window) g_window->notePause(shown == 0);
}

namespace {

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (g_window) g_window->notePause(e->hidden != 0);
    return EM_FALSE;
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void*) {
    if (!g_window || e->button != 0) return EM_FALSE;
    using K = BrowserWindow::EventKind;
    const K kind = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? K::MouseDown : type == EMSCRIPTEN_EVENT_MOUSEUP ? K::MouseUp : K::MouseMove;
    g_window->queue(kind, 0, static_cast<double>(e->clientX), static_cast<double>(e->clientY));
    // A press on the canvas must not start a text selection or a drag of the page.
    return kind == K::MouseDown ? EM_TRUE : EM_FALSE;
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void*) {
    if (!g_window) return EM_FALSE;
    using K = BrowserWindow::EventKind;
    const K kind = type == EMSCRIPTEN_EVENT_TOUCHSTART ? K::FingerDown
                   : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? K::FingerMove
                                                        : K::FingerUp;  // touchend, touchcancel
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (t.isChanged)
            g_window->queue(kind, static_cast<int64_t>(t.identifier), static_cast<double>(t.clientX),
                            static_cast<double>(t.clientY));
    }
    // Handled: no scrolling, zooming, or mouse events made up from the touch
    // (which would press the pointer a second time).
    return EM_TRUE;
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    if (!g_window) return EM_FALSE;
    // The browser's own shortcuts (reload, close, zoom) stay the browser's.
    if (e->ctrlKey || e->metaKey || e->altKey) return EM_FALSE;
    const KeyCode key = keyCodeFromDomCode(e->code);
    if (key == KeyCode::None) return EM_FALSE;
    if (type == EMSCRIPTEN_EVENT_KEYDOWN) {
        if (!e->repeat) g_window->queue(BrowserWindow::EventKind::KeyDown, 0, 0, 0, key);
    } else {
        g_window->queue(BrowserWindow::EventKind::KeyUp, 0, 0, 0, key);
    }
    // F1 would open the browser's help, Space would scroll.
    return EM_TRUE;
}

}  // namespace

// ---- [SECTION] start and stop ------------------------------------------------------

BrowserWindow::~BrowserWindow() { shutdown(); }

bool BrowserWindow::init(const BackendConfig&, std::string& error) {
    if (g_window) {
        error = "the page's canvas already has a game on it";
        return false;
    }
    EmscriptenWebGLContextAttributes a;
    emscripten_webgl_init_context_attributes(&a);
    a.majorVersion = 2;
    a.minorVersion = 0;
    a.alpha = EM_FALSE;  // the page behind never shows through
    a.depth = EM_TRUE;
    a.stencil = EM_FALSE;
    // Multisampling smooths edges as the desktop window's does, where pixels
    // are big enough to show stairs. From ratio 2 up they are not, and four
    // samples of a phone's three-times-sized buffer cost more than they show
    // (on a software renderer they doubled the frame time at 1170x2532).
    a.antialias = emscripten_get_device_pixel_ratio() < 2.0 ? EM_TRUE : EM_FALSE;
    a.preserveDrawingBuffer = EM_FALSE;
    a.enableExtensionsByDefault = EM_FALSE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(kCanvas, &a);
    if (ctx <= 0) {
        error = "this browser gives no WebGL 2 context";
        return false;
    }
    context_ = static_cast<intptr_t>(ctx);
    emscripten_webgl_make_context_current(ctx);
    g_window = this;
    queued_.reserve(kMaxQueued);

    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_FALSE, onMouse);
    // Moves and releases anywhere on the page, so a drag that leaves the
    // canvas still ends.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onMouse);
    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onKey);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
    gs_listen_page_lifecycle();
    listening_ = true;

    updateCanvasSize();
    // A page opened in a background tab starts paused.
    EmscriptenVisibilityChangeEvent v;
    if (emscripten_get_visibility_status(&v) == EMSCRIPTEN_RESULT_SUCCESS && v.hidden) pending_.notePause(true);
    Debug::Log(std::string("renderer: ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", " +
               reinterpret_cast<const char*>(glGetString(GL_VERSION)) + ", " + std::to_string(metrics_.pixelWidth()) +
               "x" + std::to_string(metrics_.pixelHeight()) + " at ratio " + std::to_string(metrics_.devicePixelRatio));
    return true;
}

void BrowserWindow::shutdown() {
    if (listening_) {
        emscripten_html5_remove_all_event_listeners();
        gs_unlisten_page_lifecycle();
        listening_ = false;
    }
    if (context_) emscripten_webgl_destroy_context(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(context_));
    context_ = 0;
    if (g_window == this) g_window = nullptr;
    queued_.clear();
    touch_.reset();
    mouseHeld_ = false;
}

// ---- [SECTION] events ----------------------------------------------------------------

void BrowserWindow::queue(EventKind kind, int64_t finger, double clientX, double clientY, KeyCode key) {
    // A burst of moves between two frames says only where the pointer ended.
    if ((kind == EventKind::MouseMove || kind == EventKind::FingerMove) && !queued_.empty()) {
        PageEvent& last = queued_.back();
        if (last.kind == kind && last.finger == finger) {
            last.clientX = clientX;
            last.clientY = clientY;
            return;
        }
    }
    // A page that runs no frames for a long time (a debugger) keeps the
    // presses and releases it can hold; moves after that are dropped.
    if (queued_.size() >= kMaxQueued && (kind == EventKind::MouseMove || kind == EventKind::FingerMove)) return;
    queued_.push_back(PageEvent{kind, key, finger, clientX, clientY});
}

void BrowserWindow::notePause(bool paused) {
    pending_.notePause(paused);
    if (paused && urgentPoll_) urgentPoll_();
}

void BrowserWindow::pollEvents(BackendEvents& ev) {
    ev = pending_;
    pending_ = BackendEvents{};
    ev.resized = updateCanvasSize();
    for (const PageEvent& e : queued_) {
        const Vec2 p = metrics_.toScreen(e.clientX - canvasLeft_, e.clientY - canvasTop_);
        switch (e.kind) {
            case EventKind::MouseDown:
                if (touch_.fingers() == 0) {
                    mouseHeld_ = true;
                    Input::pointerDown(p);
                }
                break;
            case EventKind::MouseMove:
                if (touch_.fingers() == 0) Input::pointerMove(p);
                break;
            case EventKind::MouseUp:
                // Only a press that began on the canvas ends on the page.
                if (mouseHeld_) {
                    mouseHeld_ = false;
                    Input::pointerMove(p);
                    Input::pointerUp();
                }
                break;
            case EventKind::FingerDown: touch_.fingerDown(e.finger, p); break;
            case EventKind::FingerMove: touch_.fingerMove(e.finger, p); break;
            case EventKind::FingerUp: touch_.fingerUp(e.finger); break;
            case EventKind::KeyDown: Input::keyDown(e.key); break;
            case EventKind::KeyUp: Input::keyUp(e.key); break;
        }
    }
    queued_.clear();
}

// ---- [SECTION] the page's size -------------------------------------------------------

bool BrowserWindow::updateCanvasSize() {
    double box[5] = {};
    gs_canvas_box(box);
    canvasLeft_ = box[0];
    canvasTop_ = box[1];
    const CanvasMetrics now{box[2], box[3], box[4]};
    if (now == metrics_) return false;
    metrics_ = now;
    emscripten_set_canvas_element_size(kCanvas, metrics_.pixelWidth(), metrics_.pixelHeight());
    metrics_.applyToScreen();
    return true;
}

std::unique_ptr<AppBackend> createBrowserBackend() { return std::make_unique<BrowserWindow>(); }

}  // namespace eng
