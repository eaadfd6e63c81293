#pragma once
// Turns a label's text into characters with their sizes.
//
// Text is UTF-8; a malformed byte sequence becomes U+FFFD. With rich text on,
// <size=N>…</size> sets the size of what it encloses to N (in the label's units;
// a positive number, decimals allowed). Size tags nest: </size> returns to the
// enclosing size. Every other tag, and a malformed or unmatched size tag, is
// kept as literal text, so a typo shows on screen instead of vanishing.
#include <cstdint>
#include <string_view>
#include <vector>

namespace eng {

struct RichTextChar {
    uint32_t codepoint;
    float size;
};

struct RichText {
    // Size tags nested deeper than this are shown literally.
    static constexpr int kMaxDepth = 16;
    // Clears `out` and fills it; keeps its capacity.
    static void parse(std::string_view text, float baseSize, bool rich, std::vector<RichTextChar>& out);
};

}  // namespace eng
