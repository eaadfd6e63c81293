#pragma once
// Text: a label drawn with the font atlas (see Font) inside its rect.
//
// - fontSize is the em size in the element's units (reference units on a canvas).
// - alignment places the block of lines in the rect: upper/middle/lower ×
//   left/center/right; each line is aligned on its own.
// - "\n" starts a new line. With horizontalOverflow Wrap (the default) a line
//   that would pass the rect's width breaks at its last space, or inside a word
//   that alone is too wide; with Overflow lines run past the rect. Lines past the
//   rect's height are drawn anyway (vertical overflow).
// - With richText on, <size=N>…</size> changes the size of a span (see
//   RichText); the line is as tall as its largest character.
// Labels do not take pointer presses unless raycastTarget is turned on, so a
// caption does not hide the button under it.
//
// The parsed text is cached and rebuilt only when text, fontSize or richText
// change; steady frames allocate nothing.
#include <string>
#include <tuple>
#include <vector>

#include "platform/scene/fields.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rich_text.h"

namespace eng {

class Font;

enum class TextAnchor : uint8_t {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};
enum class HorizontalWrapMode : uint8_t { Wrap, Overflow };

inline constexpr EnumEntry<TextAnchor> kTextAnchorEntries[] = {
    {TextAnchor::UpperLeft, "UpperLeft"},     {TextAnchor::UpperCenter, "UpperCenter"},
    {TextAnchor::UpperRight, "UpperRight"},   {TextAnchor::MiddleLeft, "MiddleLeft"},
    {TextAnchor::MiddleCenter, "MiddleCenter"}, {TextAnchor::MiddleRight, "MiddleRight"},
    {TextAnchor::LowerLeft, "LowerLeft"},     {TextAnchor::LowerCenter, "LowerCenter"},
    {TextAnchor::LowerRight, "LowerRight"},
};
inline const auto& enumEntries(TextAnchor) { return kTextAnchorEntries; }

inline constexpr EnumEntry<HorizontalWrapMode> kHorizontalWrapModeEntries[] = {
    {HorizontalWrapMode::Wrap, "Wrap"}, {HorizontalWrapMode::Overflow, "Overflow"}};
inline const auto& enumEntries(HorizontalWrapMode) { return kHorizontalWrapModeEntries; }

class Text : public Graphic {
public:
    static constexpr auto fields() {
        return std::tuple{field("text", &Text::text),
                          field("fontSize", &Text::fontSize).above(0),
                          colorField(),
                          field("alignment", &Text::alignment),
                          field("richText", &Text::richText),
                          field("horizontalOverflow", &Text::horizontalOverflow),
                          field("lineSpacing", &Text::lineSpacing).min(0),
                          raycastTargetField()};
    }

    std::string text;
    float fontSize = 40;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool richText = true;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    float lineSpacing = 1;  // multiplies each line's height

    Text() { raycastTarget = false; }

    void populate(std::vector<UiQuad>& out) override;

    // The characters after rich-text parsing (what is laid out), for tools and tests.
    const std::vector<RichTextChar>& characters();
    // The number of lines the text takes in its rect now (0 when the font is missing).
    int lineCount();

private:
    struct Line {
        size_t begin, end;  // characters [begin, end)
        float width;        // without trailing spaces
        float ascent;       // tallest character's ascent
        float height;       // tallest character's line height × lineSpacing
    };
    void refreshCharacters();
    float advance(const Font& f, size_t i) const;
    void addLine(const Font& f, size_t begin, size_t end);
    void layoutLines(const Font& f, float maxWidth);

    std::vector<RichTextChar> chars_;
    std::vector<Line> lines_;
    std::string parsedText_;
    float parsedSize_ = -1;
    bool parsedRich_ = false;
    bool parsed_ = false;
};

}  // namespace eng
