/*
 * Breaks a label's characters into lines and emits a quad for each visible glyph. Drawing and line
 * counting both refresh the cached characters first and then rebuild the lines for the rect's
 * present width. Lines are index ranges into those characters, so they must be laid out again
 * after a new parse. Positions are worked out in the element's own units, y upwards, and mapped to
 * the screen last.
 */
#include "platform/ui/text.h"

#include <algorithm>

#include "platform/ui/font.h"
#include "platform/ui/rect_transform.h"

namespace eng {

namespace {
constexpr size_t kNone = size_t(-1);
// Control characters take no room and draw nothing.
bool isControl(uint32_t cp) { return cp < 32; }
}  // namespace

void Text::refreshCharacters() {
    // The inputs are public fields with no setters, so changes are found by comparing them with
    // the values last parsed.
    if (parsed_ && parsedSize_ == fontSize && parsedRich_ == richText && parsedText_ == text) return;
    parsedText_ = text;
    parsedSize_ = fontSize;
    parsedRich_ = richText;
    parsed_ = true;
    RichText::parse(text, fontSize, richText, chars_);
}

const std::vector<RichTextChar>& Text::characters() {
    refreshCharacters();
    return chars_;
}

float Text::advance(const Font& f, size_t i) const {
    const RichTextChar& c = chars_[i];
    return isControl(c.codepoint) ? 0.0f : f.glyph(c.codepoint).advance * c.size;
}

void Text::addLine(const Font& f, size_t begin, size_t end) {
    Line line{begin, end, 0, 0, 0};
    // Trailing spaces stay out of the width, so they don't shift centered or right-aligned text,
    // but they still count towards the line's ascent and height.
    size_t visibleEnd = end;
    while (visibleEnd > begin && chars_[visibleEnd - 1].codepoint == ' ') --visibleEnd;
    for (size_t k = begin; k < end; ++k) {
        const float s = chars_[k].size;
        line.ascent = std::max(line.ascent, s * f.ascent());
        line.height = std::max(line.height, s * f.lineHeight());
        if (k < visibleEnd) line.width += advance(f, k);
    }
    if (begin == end) {  // an empty line is as tall as the label's own size
        line.ascent = fontSize * f.ascent();
        line.height = fontSize * f.lineHeight();
    }
    // The ascent is not scaled: spacing moves the lines below, while the baseline keeps its
    // distance from this line's top.
    line.height *= lineSpacing;
    lines_.push_back(line);
}

void Text::layoutLines(const Font& f, float maxWidth) {
    lines_.clear();
    // A hair of slack, so that a text measured to fit exactly is not broken by rounding.
    const float limit = maxWidth + 1e-3f;
    const bool wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
    const size_t n = chars_.size();
    size_t begin = 0;
    size_t lastSpace = kNone;
    float pen = 0;
    // Runs one step past the last character to close the final line; a text ending in a newline
    // therefore gets an empty last line.
    for (size_t i = 0; i <= n; ++i) {
        if (i == n || chars_[i].codepoint == '\n') {
            addLine(f, begin, i);
            begin = i + 1;
            lastSpace = kNone;
            pen = 0;
            continue;
        }
        const uint32_t cp = chars_[i].codepoint;
        const float adv = advance(f, i);
        // Without i > begin, a character wider than the rect would be preceded by an empty line.
        // Spaces don't cause a break and may hang past the edge.
        if (wrap && i > begin && cp != ' ' && pen + adv > limit) {
            if (lastSpace != kNone) {
                addLine(f, begin, lastSpace);  // the space itself is dropped
                begin = lastSpace + 1;
            } else {
                addLine(f, begin, i);
                begin = i;
            }
            lastSpace = kNone;
            pen = 0;
            // Characters between the new start and i were already walked, so their width is summed
            // again. With advances of 10 and a width of 45, "ab cd" breaks at 'd': the new line
            // begins at 'c' and pen restarts at 10.
            for (size_t k = begin; k < i; ++k) pen += advance(f, k);
        }
        if (cp == ' ') lastSpace = i;
        pen += adv;
    }
}

int Text::lineCount() {
    const Font& f = Font::defaultFont();
    const RectTransform* rt = rectTransform();
    if (!f.loaded() || !rt) return 0;
    refreshCharacters();
    if (chars_.empty()) return 0;
    // Overwrites the same lines_ that drawing uses, which is harmless because drawing lays them
    // out anew each time.
    layoutLines(f, rt->rect().width);
    return int(lines_.size());
}

void Text::populate(std::vector<UiQuad>& out) {
    const RectTransform* rt = rectTransform();
    if (!rt) return;
    const Color c = drawColor();
    if (c.a <= 0) return;
    const Font& f = Font::defaultFont();
    if (!f.loaded()) return;
    refreshCharacters();
    if (chars_.empty()) return;

    const Rect r = rt->rect();
    layoutLines(f, r.width);
    float total = 0;
    for (const Line& l : lines_) total += l.height;

    // Depends on TextAnchor being declared row by row, three to a row: LowerCenter is 7, so row 2
    // and column 1.
    const int a = static_cast<int>(alignment);
    const int row = a / 3;     // 0 upper, 1 middle, 2 lower
    const int column = a % 3;  // 0 left, 1 center, 2 right
    // Upper edge of the whole block. A middle-aligned block 60 high in a rect centered on 0 starts
    // at 30; one taller than the rect spills out equally above and below.
    float top = row == 0 ? r.y + r.height : row == 1 ? r.center().y + total * 0.5f : r.y + total;

    const ScreenMapping m = screenMapping();
    for (const Line& line : lines_) {
        float x = column == 0 ? r.x : column == 1 ? r.center().x - line.width * 0.5f : r.x + r.width - line.width;
        const float baseline = top - line.ascent;
        for (size_t k = line.begin; k < line.end; ++k) {
            const RichTextChar& ch = chars_[k];
            if (isControl(ch.codepoint)) continue;
            const Font::Glyph& g = f.glyph(ch.codepoint);
            const float s = ch.size;
            if (g.visible()) {
                const Vec2 lo{x + g.x0 * s, baseline + g.y0 * s};
                const Vec2 hi{x + g.x1 * s, baseline + g.y1 * s};
                UiQuad q;
                // Only the center is mapped as a point; the size is scaled per axis and the
                // rotation is handed on with the quad.
                q.center = m.toScreen((lo + hi) * 0.5f);
                q.size = {(hi.x - lo.x) * m.scaleX, (hi.y - lo.y) * m.scaleY};
                q.rotation = m.rotation;
                q.color = c;
                q.shape = UiShape::Glyph;
                q.uv = g.uv;
                out.push_back(q);
            }
            // Glyphs that aren't visible move the pen too, so gaps keep their width.
            x += g.advance * s;
        }
        top -= line.height;
    }
}

}  // namespace eng
