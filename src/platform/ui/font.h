#pragma once
// Font: DejaVu Sans baked once with stb_truetype into a one-channel coverage
// atlas at an em size of kBakeSize pixels; labels of every size scale the same
// glyph quads, so no size is ever baked at run time and drawing allocates
// nothing. Covered: printable ASCII, Latin-1 and a few signs (dashes, quotes,
// bullet, ellipsis, euro, arrows, star, heart); any other character draws as '?'.
//
// If the font file cannot be read, one error is logged and labels draw nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/ui_draw_list.h"

namespace eng {

class Font {
public:
    static constexpr float kBakeSize = 64;
    static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    // One character, in ems (multiply by the font size), relative to the pen on
    // the baseline, y up.
    struct Glyph {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // quad: left, bottom, right, top
        Vec4 uv{0, 0, 0, 0};                   // u0, v0 (bottom), u1, v1 (top) in the atlas
        float advance = 0;
        bool visible() const { return x1 > x0 && y1 > y0; }
    };

    // Reads and bakes a TrueType file. False (and one error logged, naming the
    // file) when it cannot; the font is then empty.
    bool load(const std::string& path);
    bool loaded() const { return !pixels_.empty(); }

    // The glyph of `codepoint`, or of '?' when it is not covered. Only on a loaded font.
    const Glyph& glyph(uint32_t codepoint) const;
    // Vertical metrics in ems: ascent above the baseline (positive), descent
    // below it (negative), and the distance between two baselines.
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }
    float lineHeight() const { return ascent_ - descent_ + lineGap_; }

    // The atlas for the draw list; pixels stay valid while the font lives.
    UiFontAtlas atlas() const;

    // The labels' font, baked on first use from the default path.
    static Font& defaultFont();
    // The labels' font if it has been baked already, else nullptr (loads nothing).
    static const Font* defaultFontIfLoaded();
    // Changes where defaultFont() bakes from; the next use bakes again (tests, tools).
    static void setDefaultPath(std::string path);

private:
    std::vector<uint8_t> pixels_;
    int width_ = 0;
    int height_ = 0;
    uint32_t version_ = 0;
    std::vector<uint32_t> codepoints_;  // ascending, parallel to glyphs_
    std::vector<Glyph> glyphs_;
    size_t fallback_ = 0;
    float ascent_ = 0;
    float descent_ = 0;
    float lineGap_ = 0;
};

}  // namespace eng
