/*
 * Turns pointer and key events, which may arrive at any moment between frames, into a state that
 * holds still for a whole frame. The event calls tell the observer first, then update the raw
 * state and latch each change as an edge. beginFrame copies raw state and latches into the frame's
 * view and clears the latches, and the query methods read only that view. An event therefore shows
 * up in queries after the next beginFrame, not at once.
 */
#include "platform/input/input.h"

#include <array>
#include <cctype>
#include <string>

namespace eng {

namespace {
struct State {
    // Raw state as the events left it, and edges seen since the last frame.
    bool pointerHeldRaw = false;
    // Kept apart from the raw state because a press and release before the next frame leave
    // pointerHeldRaw false, with no other trace of the tap.
    bool pointerWentDown = false;
    bool pointerWentUp = false;
    Vec2 pointerPosRaw{0, 0};
    std::array<bool, static_cast<size_t>(KeyCode::Count)> keyRaw{};
    std::array<bool, static_cast<size_t>(KeyCode::Count)> keyWentDown{};
    std::array<bool, static_cast<size_t>(KeyCode::Count)> keyWentUp{};

    // This frame's view.
    bool down = false, held = false, up = false;
    Vec2 pos{0, 0};
    std::array<bool, static_cast<size_t>(KeyCode::Count)> keyHeld{};
    std::array<bool, static_cast<size_t>(KeyCode::Count)> keyDown{};
    std::array<bool, static_cast<size_t>(KeyCode::Count)> keyUp{};
};
State s;
// Outside State, so that reset() leaves a recording session attached.
InputObserver* observer_ = nullptr;

size_t idx(KeyCode k) { return static_cast<size_t>(k); }

// Indexed by KeyCode value, so the order must match the enum. The assert below checks only the
// count: two swapped names would still compile and mislabel both keys.
const char* const kNames[] = {
    "None", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
    "T", "U", "V", "W", "X", "Y", "Z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "Space", "Return", "Escape", "Tab", "Backspace", "Left", "Right", "Up", "Down",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == static_cast<size_t>(KeyCode::Count));
}  // namespace

std::optional<KeyCode> keyCodeFromName(std::string_view name) {
    // Starts at 1 so that the text "None" gives nullopt, not a key.
    for (size_t i = 1; i < static_cast<size_t>(KeyCode::Count); ++i) {
        const std::string_view n = kNames[i];
        if (n.size() != name.size()) continue;
        bool same = true;
        for (size_t c = 0; c < n.size() && same; ++c)
            same = std::tolower(static_cast<unsigned char>(n[c])) == std::tolower(static_cast<unsigned char>(name[c]));
        if (same) return static_cast<KeyCode>(i);
    }
    return std::nullopt;
}

const char* keyCodeName(KeyCode k) { return kNames[idx(k) < idx(KeyCode::Count) ? idx(k) : 0]; }

bool Input::GetMouseButtonDown(int button) { return button == 0 && s.down; }
bool Input::GetMouseButton(int button) { return button == 0 && s.held; }
bool Input::GetMouseButtonUp(int button) { return button == 0 && s.up; }
Vec2 Input::mousePosition() { return s.pos; }
// The key queries and key events index without a range check, so k must be below KeyCode::Count.
bool Input::GetKey(KeyCode k) { return s.keyHeld[idx(k)]; }
bool Input::GetKeyDown(KeyCode k) { return s.keyDown[idx(k)]; }
bool Input::GetKeyUp(KeyCode k) { return s.keyUp[idx(k)]; }

void Input::setObserver(InputObserver* observer) { observer_ = observer; }
InputObserver* Input::observer() { return observer_; }

void Input::pointerDown(Vec2 screen) {
    if (observer_) observer_->pointerDown(screen);
    s.pointerPosRaw = screen;
    // A second press without a release between gives no new edge, though the position still moves.
    if (!s.pointerHeldRaw) s.pointerWentDown = true;
    s.pointerHeldRaw = true;
}
void Input::pointerMove(Vec2 screen) {
    if (observer_) observer_->pointerMove(screen);
    s.pointerPosRaw = screen;
}
void Input::pointerUp() {
    if (observer_) observer_->pointerUp();
    if (s.pointerHeldRaw) s.pointerWentUp = true;
    s.pointerHeldRaw = false;
}
void Input::keyDown(KeyCode k) {
    if (observer_) observer_->keyDown(k);
    // Only a change from up to down counts, so repeated keyDown calls for a held key give one
    // edge.
    if (!s.keyRaw[idx(k)]) s.keyWentDown[idx(k)] = true;
    s.keyRaw[idx(k)] = true;
}
void Input::keyUp(KeyCode k) {
    if (observer_) observer_->keyUp(k);
    if (s.keyRaw[idx(k)]) s.keyWentUp[idx(k)] = true;
    s.keyRaw[idx(k)] = false;
}

void Input::beginFrame() {
    // For a tap that falls wholly between two frames, down, held and up are all true in this frame
    // and all false in the next.
    s.down = s.pointerWentDown;
    s.up = s.pointerWentUp;
    // A press and release between two frames still shows as held for the frame
    // of the press, so that a quick tap is not lost.
    s.held = s.pointerHeldRaw || s.pointerWentDown;
    s.pos = s.pointerPosRaw;
    // Clearing the latches makes an edge last exactly one frame; the raw held state carries over.
    s.pointerWentDown = s.pointerWentUp = false;
    for (size_t i = 0; i < s.keyRaw.size(); ++i) {
        s.keyDown[i] = s.keyWentDown[i];
        s.keyUp[i] = s.keyWentUp[i];
        s.keyHeld[i] = s.keyRaw[i] || s.keyWentDown[i];
        s.keyWentDown[i] = s.keyWentUp[i] = false;
    }
}

void Input::reset() {
    // A key held at this point is forgotten without an up edge, and its later keyUp gives none
    // either.
    s = State{};
    multiTouchEnabled = false;
}

}  // namespace eng
