/*
 * Walks the text once from left to right and pairs each decoded character with the size in force
 * at that point. At a '<' in rich mode an opening size tag pushes the current size and a closing
 * tag pops it; whatever matches neither goes to the UTF-8 decoder as ordinary characters. Every
 * step moves the index forward by at least one byte, so the walk ends on malformed input too.
 */
#include "platform/ui/rich_text.h"

namespace eng {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at text[i], advancing i.
uint32_t decodeUtf8(std::string_view text, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t b0 = byte(i);
    int extra;
    uint32_t cp;
    if (b0 < 0x80) {
        ++i;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        ++i;
        return kReplacement;
    }
    // i + extra is the index of the last continuation byte, so passing this check keeps the reads
    // below inside the text.
    if (i + size_t(extra) >= text.size()) {  // cut short by the end of the text
        ++i;
        return kReplacement;
    }
    for (int k = 1; k <= extra; ++k) {
        const uint8_t b = byte(i + size_t(k));
        if ((b & 0xC0) != 0x80) {
            // Skips the lead byte alone, so the byte that broke the sequence is decoded afresh: C3
            // 41 gives U+FFFD and then 'A'.
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += size_t(extra) + 1;
    // Overlong forms and surrogates are not characters.
    static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // C0 80, for example, decodes to 0, below the two-byte minimum 0x80, and becomes a single
    // U+FFFD because i has already passed both bytes.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
    return cp;
}

// Reads "<size=N>" at text[i]; on success returns the tag's length and sets size.
size_t matchSizeOpen(std::string_view text, size_t i, float& size) {
    constexpr std::string_view kOpen = "<size=";
    if (text.substr(i, kOpen.size()) != kOpen) return 0;
    size_t k = i + kOpen.size();
    double value = 0;
    double scale = 0;  // 0 before the decimal point, then 0.1, 0.01, ...
    bool digits = false;
    for (; k < text.size() && text[k] != '>'; ++k) {
        const char c = text[k];
        if (c >= '0' && c <= '9') {
            digits = true;
            // For "12.5", value reaches 12, the point sets scale to 0.1, and the 5 then adds 0.5.
            // A second point finds scale nonzero and rejects the tag.
            if (scale == 0) {
                value = value * 10 + (c - '0');
            } else {
                value += (c - '0') * scale;
                scale /= 10;
            }
        } else if (c == '.' && scale == 0) {
            scale = 0.1;
        } else {
            return 0;
        }
    }
    if (k >= text.size() || !digits || value <= 0) return 0;
    size = float(value);
    return k + 1 - i;
}

}  // namespace

void RichText::parse(std::string_view text, float baseSize, bool rich, std::vector<RichTextChar>& out) {
    out.clear();
    float stack[kMaxDepth];
    int depth = 0;
    float size = baseSize;
    constexpr std::string_view kClose = "</size>";
    size_t i = 0;
    while (i < text.size()) {
        if (rich && text[i] == '<') {
            float tagSize = 0;
            // The depth test keeps the push within the stack array.
            if (const size_t n = matchSizeOpen(text, i, tagSize); n && depth < kMaxDepth) {
                stack[depth++] = size;
                size = tagSize;
                i += n;
                continue;
            }
            if (depth > 0 && text.substr(i, kClose.size()) == kClose) {
                size = stack[--depth];
                i += kClose.size();
                continue;
            }
        }
        out.push_back({decodeUtf8(text, i), size});
    }
}

}  // namespace eng
