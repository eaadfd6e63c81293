/*
 * Bakes a TrueType file into one coverage atlas and answers glyph lookups from it. load() packs a
 * fixed character list, converts each packed box to ems and stores codepoints and glyphs as
 * parallel arrays, which glyph() indexes or searches. A shared default font is baked lazily by
 * defaultFont(), and setDefaultPath() empties it.
 */
#include "platform/ui/font.h"

#include <algorithm>

#include <stb/stb_truetype.h>

#include "platform/base/log.h"
#include "platform/io/file_system.h"

namespace eng {

namespace {

// Signs the game's labels may use beyond Latin-1, in ascending order.
constexpr uint32_t kExtraCodepoints[] = {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026,
                                         0x20AC, 0x2190, 0x2191, 0x2192, 0x2193, 0x2605, 0x2764};

// Shared by all fonts and raised on each successful bake, so a new atlas never repeats the
// previous one's version.
uint32_t g_atlasVersion = 0;

struct DefaultFont {
    Font font;
    std::string path = Font::kDefaultPath;
    // Set before loading and kept after a failure, so a missing font file is tried and logged
    // once, not on every use.
    bool tried = false;
};
DefaultFont& defaults() {
    static DefaultFont d;
    return d;
}

}  // namespace

// Members are filled only after packing has succeeded, so any failure leaves the font empty and
// loaded() false.
bool Font::load(const std::string& path) {
    *this = Font{};
    std::vector<uint8_t> data;
    std::string error;
    const std::string why = " (the package fonts-dejavu-core provides it); text is not drawn";
    if (!fs::readAll(path, data, error)) {
        Debug::LogError("ui: cannot load the label font: " + error + why);
        return false;
    }
    stbtt_fontinfo info;
    const int offset = stbtt_GetFontOffsetForIndex(data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&info, data.data(), offset)) {
        Debug::LogError("ui: cannot load the label font: " + path + " is not a TrueType font" + why);
        return false;
    }
    const float em = stbtt_ScaleForMappingEmToPixels(&info, 1.0f);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);

    // Must stay ascending, as glyph() binary-searches these values. The first 95 are 32..126,
    // which puts printable ASCII c at index c - 32.
    std::vector<int> wanted;
    for (int c = 32; c < 127; ++c) wanted.push_back(c);
    for (int c = 160; c < 256; ++c) wanted.push_back(c);
    for (uint32_t c : kExtraCodepoints) wanted.push_back(int(c));

    // Smallest atlas that holds them all; 1024×512 does at 64 px, the others are
    // there in case the packer does worse than expected.
    std::vector<stbtt_packedchar> packed(wanted.size());
    const int sizes[][2] = {{512, 512}, {1024, 512}, {1024, 1024}, {2048, 2048}};
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    bool ok = false;
    for (const auto& s : sizes) {
        w = s[0];
        h = s[1];
        pixels.assign(size_t(w) * size_t(h), 0);
        stbtt_pack_context pc;
        if (!stbtt_PackBegin(&pc, pixels.data(), w, h, 0, 2, nullptr)) continue;
        stbtt_pack_range range{};
        // STBTT_POINT_SIZE makes the size measure the em square, not ascent to descent, so
        // dividing by kBakeSize below yields ems.
        range.font_size = STBTT_POINT_SIZE(kBakeSize);
        range.array_of_unicode_codepoints = wanted.data();
        range.num_chars = int(wanted.size());
        range.chardata_for_range = packed.data();
        // Zero means some character did not fit; the next size then starts over with a cleared
        // bitmap.
        ok = stbtt_PackFontRanges(&pc, data.data(), 0, &range, 1) != 0;
        stbtt_PackEnd(&pc);
        if (ok) break;
    }
    if (!ok) {
        Debug::LogError("ui: cannot bake the label font " + path + " into an atlas; text is not drawn");
        return false;
    }

    // stb's offsets are y down from the pen; ours are y up, in ems.
    const float k = 1.0f / kBakeSize;
    codepoints_.reserve(wanted.size());
    glyphs_.reserve(wanted.size());
    for (size_t i = 0; i < wanted.size(); ++i) {
        const stbtt_packedchar& p = packed[i];
        Glyph g;
        g.x0 = p.xoff * k;
        g.x1 = p.xoff2 * k;
        // The sign flip swaps top and bottom: yoff -40 and yoff2 8 at 64 px give y1 = 0.625 and y0
        // = -0.125.
        g.y0 = -p.yoff2 * k;
        g.y1 = -p.yoff * k;
        g.advance = p.xadvance * k;
        // Atlas row 0 is the top of the bitmap, so the glyph's bottom is its larger v.
        g.uv = Vec4(float(p.x0) / float(w), float(p.y1) / float(h), float(p.x1) / float(w), float(p.y0) / float(h));
        codepoints_.push_back(uint32_t(wanted[i]));
        glyphs_.push_back(g);
    }
    fallback_ = size_t('?' - 32);
    pixels_ = std::move(pixels);
    width_ = w;
    height_ = h;
    version_ = ++g_atlasVersion;
    ascent_ = float(ascent) * em;
    descent_ = float(descent) * em;
    lineGap_ = float(lineGap) * em;
    return true;
}

// ASCII is indexed directly, the rest searched. 127 lands on the entry for 160, does not match and
// so yields '?'.
const Font::Glyph& Font::glyph(uint32_t codepoint) const {
    if (codepoint >= 32 && codepoint < 127) return glyphs_[codepoint - 32];
    const auto it = std::lower_bound(codepoints_.begin(), codepoints_.end(), codepoint);
    if (it != codepoints_.end() && *it == codepoint) return glyphs_[size_t(it - codepoints_.begin())];
    return glyphs_[fallback_];
}

UiFontAtlas Font::atlas() const { return {pixels_.data(), width_, height_, version_}; }

Font& Font::defaultFont() {
    DefaultFont& d = defaults();
    if (!d.tried) {
        d.tried = true;
        d.font.load(d.path);
    }
    return d.font;
}

const Font* Font::defaultFontIfLoaded() {
    const DefaultFont& d = defaults();
    return d.tried && d.font.loaded() ? &d.font : nullptr;
}

// The Font object itself stays, but glyph references and atlas pixels taken from it earlier are
// invalid after this.
void Font::setDefaultPath(std::string path) {
    DefaultFont& d = defaults();
    d.path = std::move(path);
    d.tried = false;
    d.font = Font{};
}

}  // namespace eng
