/*
 * Tests text in two stages: turning a string into characters with sizes, and laying those
 * characters out as glyph quads on screen. The parser tests call RichText::parse directly and need
 * no world. The label tests set fields on a single Text, draw the interface and judge the quads by
 * number, place and size. Positions are compared with tolerances because a quad follows the shape
 * of its letter, not the line box. The default font path is shared between tests, so it is put
 * back after each one.
 */
#include "platform/ui/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/case_name.h"
#include "common/log_capture.h"
#include "platform/ui/font.h"
#include "platform/ui/rich_text.h"
#include "ui_fixture.h"

namespace gstest {
namespace {

using eng::RichText;
using eng::RichTextChar;
using eng::Text;
using eng::TextAnchor;
using eng::UiQuad;
using eng::Vec2;

// ---- rich text --------------------------------------------------------------------------

struct RichCase {
    const char* name;
    const char* text;
    bool rich;
    // Code points left once accepted tags are removed; sizes must have the same length.
    std::u32string chars;
    std::vector<float> sizes;  // one per character; the base size is 10
};
void PrintTo(const RichCase& c, std::ostream* os) { *os << c.name; }

class TextRichParsing : public testing::TestWithParam<RichCase> {};

TEST_P(TextRichParsing, SizeTagsSetSizesAndEverythingElseStaysLiteral) {
    const RichCase& c = GetParam();
    std::vector<RichTextChar> out{{'x', 1}};  // cleared first
    RichText::parse(c.text, 10, c.rich, out);
    std::u32string chars;
    std::vector<float> sizes;
    for (const RichTextChar& ch : out) {
        chars.push_back(ch.codepoint);
        sizes.push_back(ch.size);
    }
    EXPECT_EQ(chars, c.chars);
    EXPECT_EQ(sizes, c.sizes);
}

// A closing tag returns to the enclosing size, so Nested gives 20, 30.5, 20 and then the base 10.
// A tag that is not accepted stays in the text at the current size: "a</size>" yields eight
// characters of size 10. The two bytes of the overlong sequence yield a single replacement
// character, not two.
INSTANTIATE_TEST_SUITE_P(
    TextRichParsing, TextRichParsing,
    testing::Values(
        RichCase{"Plain", "ab", true, U"ab", {10, 10}},
        RichCase{"Span", "a<size=20>bc</size>d", true, U"abcd", {10, 20, 20, 10}},
        RichCase{"Nested", "<size=20>a<size=30.5>b</size>c</size>d", true, U"abcd", {20, 30.5f, 20, 10}},
        RichCase{"Sequential", "<size=20>a</size><size=30>b</size>", true, U"ab", {20, 30}},
        RichCase{"UnclosedRunsToTheEnd", "<size=20>ab", true, U"ab", {20, 20}},
        RichCase{"UnknownTagIsLiteral", "<b>a", true, U"<b>a", {10, 10, 10, 10}},
        RichCase{"StrayCloseIsLiteral", "a</size>", true, U"a</size>", std::vector<float>(8, 10)},
        RichCase{"BadNumberIsLiteral", "<size=x>", true, U"<size=x>", std::vector<float>(8, 10)},
        RichCase{"ZeroSizeIsLiteral", "<size=0>", true, U"<size=0>", std::vector<float>(8, 10)},
        RichCase{"UnterminatedTagIsLiteral", "<size=20", true, U"<size=20", std::vector<float>(8, 10)},
        RichCase{"OffMeansLiteral", "<size=20>a", false, U"<size=20>a", std::vector<float>(10, 10)},
        RichCase{"Utf8", "\xC3\xA9\xE2\x80\xA6", true, U"\u00E9\u2026", {10, 10}},
        RichCase{"BrokenUtf8BecomesReplacement", "a\xC3", true, U"a\uFFFD", {10, 10}},
        RichCase{"OverlongUtf8BecomesReplacement", "\xC0\xAF", true, U"\uFFFD", {10}}),
    gstest::CaseName{});

TEST(TextRichParsingDepth, TagsNestedTooDeepAreShownLiterally) {
    std::string text;
    // Runs kMaxDepth + 1 times: the first kMaxDepth tags open spans, and the one beyond the limit
    // comes out as its eight characters, in the size 5 of the spans around it.
    for (int i = 0; i <= RichText::kMaxDepth; ++i) text += "<size=5>";
    std::vector<RichTextChar> out;
    RichText::parse(text, 10, true, out);
    EXPECT_EQ(out.size(), std::string("<size=5>").size());
    EXPECT_FLOAT_EQ(out[0].size, 5);
}

// ---- labels on screen ---------------------------------------------------------------------

struct Box {
    // Starts inside out, so the first quad added sets all four edges; with no quads the minimum
    // stays above the maximum.
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    void add(const UiQuad& q) {
        minX = std::min(minX, q.center.x - q.size.x / 2);
        maxX = std::max(maxX, q.center.x + q.size.x / 2);
        minY = std::min(minY, q.center.y - q.size.y / 2);
        maxY = std::max(maxY, q.center.y + q.size.y / 2);
    }
};

// At 1080×1920 (scale 1) a 600×300 label centred on the screen: x 240..840, y 810..1110.
class TextTest : public UiFixture {
protected:
    // The base set-up selects a 540×960 screen, so the larger size has to be set after it.
    void SetUp() override {
        UiFixture::SetUp();
        setScreen(1080, 1920);
        eng::Canvas& canvas = makeCanvas("Canvas");
        rt = &makeBox(canvas.entity(), "Label", {0, 0}, {600, 300});
        label = &rt->entity().addComponent<Text>();
        label->fontSize = 50;
    }
    void TearDown() override {
        // The path outlives the test, and one test points it at a missing file; without this,
        // later tests would look for their font there.
        eng::Font::setDefaultPath(eng::Font::kDefaultPath);
        UiFixture::TearDown();
    }
    // Draws anew on each call and copies the glyph quads out, so a result stays valid when the
    // next draw refills the shared list.
    std::vector<UiQuad> glyphs() {
        std::vector<UiQuad> out;
        for (const UiQuad& q : draw().quads)
            if (q.shape == eng::UiShape::Glyph) out.push_back(q);
        return out;
    }
    Box bounds() {
        Box b;
        for (const UiQuad& q : glyphs()) b.add(q);
        return b;
    }

    eng::RectTransform* rt = nullptr;
    Text* label = nullptr;
};

TEST_F(TextTest, EveryVisibleCharacterIsAGlyphQuadOnItsPixelsInTheAtlas) {
    label->text = "Ghost Sweep";
    label->color = {1, 1, 0, 0.5f};
    const std::vector<UiQuad> qs = glyphs();
    ASSERT_EQ(qs.size(), 10u);  // the space draws nothing
    // The atlas belongs to the list that glyphs() has just filled, so it is read after that call.
    const eng::UiFontAtlas& atlas = list.font;
    ASSERT_NE(atlas.pixels, nullptr) << "the draw list carries the atlas the quads sample";
    for (const UiQuad& q : qs) {
        EXPECT_EQ(q.color, (eng::Color{1, 1, 0, 0.5f}));
        // The uv box lies on inked pixels of the atlas.
        const int x0 = int(q.uv.x * float(atlas.width)), x1 = int(q.uv.z * float(atlas.width));
        // The v coordinates may run either way, so they are sorted before being turned into pixel
        // rows.
        const int y0 = int(std::min(q.uv.y, q.uv.w) * float(atlas.height));
        const int y1 = int(std::max(q.uv.y, q.uv.w) * float(atlas.height));
        ASSERT_TRUE(x0 < x1 && y0 < y1 && x1 <= atlas.width && y1 <= atlas.height);
        // Summed over the box, since a letter's box also holds blank pixels; a total of zero would
        // mean the quad samples an empty part of the atlas.
        long ink = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) ink += atlas.pixels[size_t(y) * size_t(atlas.width) + size_t(x)];
        EXPECT_GT(ink, 0);
    }
    // Left to right along one baseline, inside the label, centred in it.
    for (size_t i = 1; i < qs.size(); ++i) EXPECT_GT(qs[i].center.x, qs[i - 1].center.x);
    const Box b = bounds();
    EXPECT_GT(b.minX, 240);
    EXPECT_LT(b.maxX, 840);
    EXPECT_NEAR((b.minX + b.maxX) / 2, 540, 4);
    // Looser than the horizontal check: the ink reaches from the capitals down to the tail of the
    // p, and its middle need not be the middle of the line.
    EXPECT_NEAR((b.minY + b.maxY) / 2, 960, 12);
}

TEST_F(TextTest, AlignmentPlacesTheTextAgainstTheChosenEdges) {
    label->text = "Hg";
    const float tol = 0.3f * label->fontSize;  // side bearings, cap height and descent
    // The nine anchors run row by row from the top left: a % 3 picks left, centre or right, and a
    // / 3 picks top, middle or bottom. For a = 5 that is right and middle, so maxX must be near
    // 840 and cy near 960. Since y grows upwards, the top edge is 1110.
    for (int a = 0; a < 9; ++a) {
        SCOPED_TRACE(a);
        label->alignment = static_cast<TextAnchor>(a);
        const Box b = bounds();
        const float cx = (b.minX + b.maxX) / 2, cy = (b.minY + b.maxY) / 2;
        switch (a % 3) {
            case 0: EXPECT_NEAR(b.minX, 240, tol); break;
            case 1: EXPECT_NEAR(cx, 540, tol); break;
            case 2: EXPECT_NEAR(b.maxX, 840, tol); break;
        }
        switch (a / 3) {
            case 0: EXPECT_NEAR(b.maxY, 1110, tol); break;
            case 1: EXPECT_NEAR(cy, 960, tol); break;
            case 2: EXPECT_NEAR(b.minY, 810, tol); break;
        }
    }
}

TEST_F(TextTest, SizeTagsScaleTheirGlyphs) {
    label->text = "<size=100>H</size>H";
    const std::vector<UiQuad> qs = glyphs();
    ASSERT_EQ(qs.size(), 2u);
    // The tag asks for 100 against the label's own 50, so the first H must be twice as tall.
    EXPECT_NEAR(qs[0].size.y, 2 * qs[1].size.y, 1e-3f);
    EXPECT_NEAR(qs[0].center.y - qs[0].size.y / 2, qs[1].center.y - qs[1].size.y / 2, 0.5f)
        << "both stand on one baseline";
}

TEST_F(TextTest, LongLinesWrapAtSpacesInsideTheRectUnlessTheyMayOverflow) {
    label->text = "one two three four five six seven";
    // Whole words move down: the letters of a word share one baseline (none of
    // these letters descends, so a glyph's bottom is its baseline). Several
    // widths, so that lines overflow in the middle of words too.
    const size_t wordStarts[] = {0, 3, 6, 11, 15, 19, 22, 27};
    // wordStarts indexes glyphs, and spaces draw none: "one" is 0 to 2, "two" starts at 3, and the
    // final 27 closes "seven". The label stays centred on x = 540, so its edges are half the width
    // to either side.
    for (float width = 300; width <= 600; width += 50) {
        SCOPED_TRACE(width);
        rt->setSizeDelta({width, 300});
        ASSERT_GT(label->lineCount(), 1);
        const Box b = bounds();
        EXPECT_GE(b.minX, 540 - width / 2 - 1);
        EXPECT_LE(b.maxX, 540 + width / 2 + 1);
        const std::vector<UiQuad> qs = glyphs();
        // Has to hold before the lookups below, which index up to glyph 26.
        ASSERT_EQ(qs.size(), 27u);
        const auto bottom = [&](size_t i) { return qs[i].center.y - qs[i].size.y / 2; };
        for (size_t w = 0; w + 1 < std::size(wordStarts); ++w)
            for (size_t i = wordStarts[w]; i < wordStarts[w + 1]; ++i)
                EXPECT_NEAR(bottom(i), bottom(wordStarts[w]), 3) << "letter " << i;
        // A drop of over 40 at font size 50 is a real line change, well beyond the 3 units allowed
        // within a word.
        EXPECT_GT(bottom(0), bottom(26) + 40);
    }
    rt->setSizeDelta({600, 300});

    label->horizontalOverflow = eng::HorizontalWrapMode::Overflow;
    EXPECT_EQ(label->lineCount(), 1);
    EXPECT_GT(bounds().maxX, 840);

    label->text = "a\nb";  // explicit breaks hold either way
    EXPECT_EQ(label->lineCount(), 2);

    // A word wider than the rect is broken inside, never dropped.
    label->horizontalOverflow = eng::HorizontalWrapMode::Wrap;
    // Six letters on at least three lines means the word is split more than once, while the glyph
    // count shows that no letter got lost.
    rt->setSizeDelta({60, 300});
    label->text = "WWWWWW";
    EXPECT_GE(label->lineCount(), 3);
    EXPECT_EQ(glyphs().size(), 6u);
}

// Text is changed between draws with no call to refresh the label. The last case also switches
// tags off, so "<size=9>" must give eight glyphs where a parsed tag would give none.
TEST_F(TextTest, ChangedTextIsLaidOutAgain) {
    label->text = "AB";
    EXPECT_EQ(glyphs().size(), 2u);
    label->text = "ABC";
    EXPECT_EQ(glyphs().size(), 3u);
    label->richText = false;
    label->text = "<size=9>";
    EXPECT_EQ(glyphs().size(), 8u);
}

TEST_F(TextTest, AMissingFontLogsOneErrorAndLabelsDrawNothing) {
    LogCapture log;
    // The label already exists here, so the font must be looked up after this call for the bad
    // path to matter.
    eng::Font::setDefaultPath("/nonexistent/GhostSweepSans.ttf");
    label->text = "Lost";
    makeImage(rt->entity(), "Backdrop", {0, 0}, {10, 10});
    // Two draws per pass make six in all, yet one error is expected: the failure must be
    // remembered, not reported again on each draw.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(glyphs().empty());
        EXPECT_EQ(draw().quads.size(), 1u) << "images still draw";
    }
    EXPECT_EQ(log.countChannel(eng::LogChannel::Error), 1);
    EXPECT_TRUE(log.contains("/nonexistent/GhostSweepSans.ttf"));
    EXPECT_EQ(list.font.pixels, nullptr);
}

}  // namespace
}  // namespace gstest
