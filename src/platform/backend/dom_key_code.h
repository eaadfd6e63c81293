#pragma once
// The engine's name for a key of a web page's keyboard event, read from the
// event's `code` (the physical key: "KeyW", "Digit1", "F1", "ArrowLeft"), so
// the development keys sit where they do on the desktop whatever the keyboard
// layout prints on them. Pure: the browser backend uses it, tests call it.
#include <string_view>

#include "platform/input/input.h"

namespace eng {

// KeyCode::None for keys the game has no name for.
KeyCode keyCodeFromDomCode(std::string_view code);

}  // namespace eng
