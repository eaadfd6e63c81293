#include "platform/backend/dom_key_code.h"

namespace eng {

namespace {
KeyCode offset(KeyCode first, int by) { return static_cast<KeyCode>(static_cast<int>(first) + by); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

KeyCode keyCodeFromDomCode(std::string_view code) {
    // "KeyA".."KeyZ" and "Digit0".."Digit9" (the main row; the number pad's
    // "Numpad5" is another key, as SDL's keypad keys are on the desktop).
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
        return offset(KeyCode::A, code[3] - 'A');
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && isDigit(code[5])) return offset(KeyCode::Alpha0, code[5] - '0');
    // "F1".."F12": no leading zero, nothing past F12.
    if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F' && isDigit(code[1]) && code[1] != '0') {
        int n = code[1] - '0';
        if (code.size() == 3) {
            if (!isDigit(code[2])) return KeyCode::None;
            n = n * 10 + (code[2] - '0');
        }
        return n <= 12 ? offset(KeyCode::F1, n - 1) : KeyCode::None;
    }
    struct Named {
        std::string_view code;
        KeyCode key;
    };
    static constexpr Named kNamed[] = {
        {"Space", KeyCode::Space},          {"Enter", KeyCode::Return},          {"NumpadEnter", KeyCode::Return},
        {"Escape", KeyCode::Escape},        {"Tab", KeyCode::Tab},               {"Backspace", KeyCode::Backspace},
        {"ArrowLeft", KeyCode::LeftArrow},  {"ArrowRight", KeyCode::RightArrow}, {"ArrowUp", KeyCode::UpArrow},
        {"ArrowDown", KeyCode::DownArrow},
    };
    for (const Named& n : kNamed)
        if (n.code == code) return n.key;
    return KeyCode::None;
}

}  // namespace eng
