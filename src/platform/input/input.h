#pragma once
// This frame's pointer and key state. The backend (a window, or the input
// script of a headless run) feeds events between frames; beginFrame turns them
// into "pressed this frame" / "released this frame" edges. A script and a
// person therefore produce the same state.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/base/math.h"

namespace eng {

enum class KeyCode : uint8_t {
    None = 0,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Space, Return, Escape, Tab, Backspace, LeftArrow, RightArrow, UpArrow, DownArrow,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};

// "W", "F1", "Space", "Escape"... (case-insensitive); nullopt for other names.
std::optional<KeyCode> keyCodeFromName(std::string_view name);
const char* keyCodeName(KeyCode k);

// Sees every event fed to Input, as it is fed and in that order, whoever feeds
// it (the window, an input source): the recorder of a session. It is told
// before the event changes the state.
class InputObserver {
public:
    virtual void pointerDown(Vec2 screen) = 0;
    virtual void pointerMove(Vec2 screen) = 0;
    virtual void pointerUp() = 0;
    virtual void keyDown(KeyCode k) = 0;
    virtual void keyUp(KeyCode k) = 0;

protected:
    ~InputObserver() = default;
};

struct Input {
    // ---- read by game code ----
    // Primary pointer: the left mouse button or the first touch.
    static bool GetMouseButtonDown(int button);  // went down this frame
    static bool GetMouseButton(int button);      // held
    static bool GetMouseButtonUp(int button);    // went up this frame
    // Pointer position in screen pixels, origin bottom-left.
    static Vec2 mousePosition();
    static bool GetKey(KeyCode k);
    static bool GetKeyDown(KeyCode k);
    static bool GetKeyUp(KeyCode k);
    static inline bool multiTouchEnabled = false;

    // ---- fed by the backend ----
    static void pointerDown(Vec2 screen);
    static void pointerMove(Vec2 screen);
    static void pointerUp();
    static void keyDown(KeyCode k);
    static void keyUp(KeyCode k);
    // Turns the events fed since the last call into this frame's state.
    static void beginFrame();
    // Forgets everything (tests, new runs), but not the observer.
    static void reset();
    // At most one observer; null removes it. The observer must remove itself
    // before it is destroyed.
    static void setObserver(InputObserver* observer);
    static InputObserver* observer();
};

}  // namespace eng
