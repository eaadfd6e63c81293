// Keys of a web page's keyboard events, by their physical `code`.
#include "platform/backend/dom_key_code.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

#include "common/case_name.h"

namespace {

using eng::KeyCode;

// name labels a case and code is the string under test. They are kept apart because googletest
// wants test names that are not empty, while one of the codes is the empty string.
struct KeyCase {
    const char* name;
    std::string_view code;
    KeyCode key;
};
// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KeyCase. Without it a failure would print the struct's raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class DomKeyCodeTest : public testing::TestWithParam<KeyCase> {};

TEST_P(DomKeyCodeTest, MapsTheEventCode) { EXPECT_EQ(eng::keyCodeFromDomCode(GetParam().code), GetParam().key); }

// The near misses sit one step outside what is accepted: F0 and F13 on either side of F1 to F12,
// "F1x" with a valid key as its prefix, "Key" with no letter to read. A lookup that stopped at the
// digits would take "F1x" for F1.
INSTANTIATE_TEST_SUITE_P(
    DomKeyCode, DomKeyCodeTest,
    testing::Values(
        // The development keys.
        KeyCase{"W", "KeyW", KeyCode::W}, KeyCase{"S", "KeyS", KeyCode::S}, KeyCase{"F", "KeyF", KeyCode::F},
        KeyCase{"G", "KeyG", KeyCode::G}, KeyCase{"F1", "F1", KeyCode::F1},
        // The ends of each range.
        KeyCase{"A", "KeyA", KeyCode::A}, KeyCase{"Z", "KeyZ", KeyCode::Z}, KeyCase{"Digit0", "Digit0", KeyCode::Alpha0},
        KeyCase{"Digit9", "Digit9", KeyCode::Alpha9}, KeyCase{"F10", "F10", KeyCode::F10},
        KeyCase{"F12", "F12", KeyCode::F12}, KeyCase{"Enter", "Enter", KeyCode::Return},
        KeyCase{"NumpadEnter", "NumpadEnter", KeyCode::Return}, KeyCase{"Space", "Space", KeyCode::Space},
        KeyCase{"ArrowLeft", "ArrowLeft", KeyCode::LeftArrow}, KeyCase{"ArrowDown", "ArrowDown", KeyCode::DownArrow},
        KeyCase{"Backspace", "Backspace", KeyCode::Backspace},
        // What the game has no name for, and near misses.
        KeyCase{"F13", "F13", KeyCode::None}, KeyCase{"F0", "F0", KeyCode::None}, KeyCase{"F1x", "F1x", KeyCode::None},
        KeyCase{"Numpad5", "Numpad5", KeyCode::None}, KeyCase{"LowerCaseKey", "Keyw", KeyCode::None},
        KeyCase{"KeyAlone", "Key", KeyCode::None}, KeyCase{"ShiftLeft", "ShiftLeft", KeyCode::None},
        KeyCase{"Empty", "", KeyCode::None}),
    gstest::CaseName{});

}  // namespace
