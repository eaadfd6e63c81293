// The backpack gauge: fill, the count's swell and the full panel's pop and
// pulse, timed with the headless frame time.
#include "ui/progression_backpack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "app/game_types.h"
#include "common/case_name.h"
#include "common/scene_fixture.h"
#include "core/game_events.h"
#include "platform/tween/tween.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_fixture.h"

namespace {

constexpr int kFramesPerSecond = 60;

// Builds a small gauge by hand: one Backpack box holds the fill image, the count text, the full
// panel and the gauge's own entity. Tests then drive the gauge through UpdateGraphic or the
// OnBackpackChange event and step frames to read the results.
class ProgressionBackpackTest : public gstest::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        gs::registerGameTypes();
        eng::Tweens::get();
        eng::Canvas& canvas = makeCanvas("Canvas", 0, false);
        gaugePanel = &makeBox(canvas.entity(), "Backpack", {0, 0}, {400, 200}).entity();
        fill = &makeImage(*gaugePanel, "Fill", {0, 0}, {300, 40});
        fill->imageType = eng::ImageType::Filled;
        text = &makeBox(*gaugePanel, "Count", {0, 60}, {300, 80}).entity().addComponent<eng::Text>();
        // A marker the gauge would never write itself, so a test can tell whether the text has
        // been touched.
        text->text = "as the scene holds it";
        full = &makeBox(*gaugePanel, "Full", {0, -60}, {200, 60}).entity();
        // Wired before its creation hook, as a scene file would be.
        eng::Entity& holder = world.createEntity("Gauge");
        // The gauge sits under the same box as the full panel, so switching gaugePanel off hides
        // both together.
        holder.setParent(gaugePanel, false);
        holder.setActive(false);
        gauge = &holder.addComponent<gs::ProgressionBackpack>();
        // Deliberately not 0 to 1, so the mapping shows: a ratio r should end at 0.1 + 0.8 * r,
        // which puts half full at 0.5 and full at 0.9.
        gauge->fillRange = gs::RangeFloat(0.1f, 0.9f);
        gauge->imageToFill = eng::Ref<eng::Image>(fill);
        gauge->progressionText = eng::Ref<eng::Text>(text);
        gauge->fullPanel = eng::Ref<eng::Entity>(full);
        holder.setActive(true);
    }

    void seconds(float s) {
        // Adding 0.5 rounds to the nearest whole frame, so float error in the product cannot drop
        // one: 0.3 s gives 18 frames, 1.4 s gives 84.
        const int frames = static_cast<int>(s * kFramesPerSecond + 0.5f);
        for (int i = 0; i < frames; ++i) frame();
    }
    float panelScale() const { return full->localScale().x; }

    eng::Entity* gaugePanel = nullptr;
    eng::Image* fill = nullptr;
    eng::Text* text = nullptr;
    eng::Entity* full = nullptr;
    gs::ProgressionBackpack* gauge = nullptr;
};

TEST_F(ProgressionBackpackTest, FullPanelIsHiddenAtCreationAndTheSceneTextStaysUntilAChange) {
    EXPECT_FALSE(full->activeInHierarchy());
    seconds(0.5f);
    EXPECT_EQ(text->text, "as the scene holds it");
}

// One backpack state and what the gauge should settle on; fill is the expected fill amount after
// mapping into fillRange, not the plain ratio.
struct CountCase {
    const char* name;
    int ghosts;
    int capacity;
    float fill;
    bool fullShown;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class ProgressionBackpackCounts : public ProgressionBackpackTest, public testing::WithParamInterface<CountCase> {};

// Only exact equality is full; over capacity clamps the fill but hides the panel.
TEST_P(ProgressionBackpackCounts, FillTextAndFullPanel) {
    const CountCase& c = GetParam();
    // Goes through the event rather than UpdateGraphic, so the gauge's subscription is tested too.
    gs::GameEvents::OnBackpackChange.raise(c.ghosts, c.capacity);
    // The panel must switch within the event call itself, before any frame runs; the fill and the
    // text are only read after 0.3 s, when their animation is over.
    EXPECT_EQ(full->activeSelf(), c.fullShown);
    seconds(0.3f);
    EXPECT_NEAR(fill->fillAmount(), c.fill, 1e-5f);
    EXPECT_EQ(text->text, "<size=70>" + std::to_string(c.ghosts) + "</size>/" + std::to_string(c.capacity));
    EXPECT_EQ(full->activeInHierarchy(), c.fullShown);
}

// With 0 of 0 the ratio has no value, yet the counts are equal, so the panel shows and the fill
// must still land on the top of the range, 0.9.
INSTANTIATE_TEST_SUITE_P(Counts, ProgressionBackpackCounts,
                         testing::Values(CountCase{"Empty", 0, 10, 0.1f, false}, CountCase{"Half", 5, 10, 0.5f, false},
                                         CountCase{"Full", 10, 10, 0.9f, true},
                                         CountCase{"OverCapacity", 11, 10, 0.9f, false},
                                         CountCase{"FullOfOne", 1, 1, 0.9f, true},
                                         CountCase{"NoRoomAtAll", 0, 0, 0.9f, true}),
                         gstest::CaseName{});

TEST_F(ProgressionBackpackTest, CountSwellsTo80AndBackTo70InThreeTenths) {
    gauge->UpdateGraphic(3, 10);
    float largest = 0;
    std::string last;
    // 18 frames at 60 per second are the whole 0.3 s, so the last text read must already be back
    // at 70.
    for (int i = 0; i < 18; ++i) {
        frame();
        // The size tag is the only thing that moves: "<size=N>3</size>/10".
        const std::string& t = text->text;
        // Searching backwards from position 0 can only match at the start. It is an assertion
        // because the parsing below relies on this prefix.
        ASSERT_EQ(t.rfind("<size=", 0), 0u) << t;
        ASSERT_NE(t.find(">3</size>/10"), std::string::npos) << t;
        // The prefix is six characters long, so the number starts at index 6, and stof stops at
        // the closing bracket.
        largest = std::max(largest, std::stof(t.substr(6)));
        last = t;
    }
    // The size is sampled once a frame, so the exact peak may fall between two samples.
    EXPECT_NEAR(largest, 80, 0.5f);
    EXPECT_EQ(last, "<size=70>3</size>/10");
}

TEST_F(ProgressionBackpackTest, OverlappingChangesShowTheLaterCounts) {
    gauge->UpdateGraphic(1, 10);
    seconds(0.1f);
    // Arrives while the first change's 0.3 s swell is still running; if that one kept writing,
    // some frame below would show 1 again.
    gauge->UpdateGraphic(2, 10);
    for (int i = 0; i < 30; ++i) {
        frame();
        EXPECT_NE(text->text.find(">2</size>/10"), std::string::npos) << "frame " << i << ": " << text->text;
    }
    EXPECT_EQ(text->text, "<size=70>2</size>/10");
    EXPECT_NEAR(fill->fillAmount(), 0.1f + 0.8f * 0.2f, 1e-5f);
}

// The expected texts show up to seven significant digits and no trailing zeros: 72.1234567 becomes
// 72.12346 and 70 stays 70. The same string is reused for each call, so FormatCount has to replace
// its content, not append.
TEST(ProgressionBackpackFormat, SizeIsWrittenInGeneralFormat) {
    struct Case {
        float size;
        const char* text;
    } cases[] = {{70, "<size=70>4</size>/12"},
                 {75.5f, "<size=75.5>4</size>/12"},
                 {72.1234567f, "<size=72.12346>4</size>/12"},
                 {80, "<size=80>4</size>/12"}};
    std::string out;
    for (const Case& c : cases) {
        gs::ProgressionBackpack::FormatCount(c.size, 4, 12, out);
        EXPECT_EQ(out, c.text);
    }
    // Formatting does not clamp: a negative count and a zero capacity are written as they are.
    gs::ProgressionBackpack::FormatCount(70, -3, 0, out);
    EXPECT_EQ(out, "<size=70>-3</size>/0");
}

// Pops in over 0.4 s, first pulses 1 s after the change (peak at 1.4 s, back
// at 1.8 s), then every 1.8 s.
TEST_F(ProgressionBackpackTest, FullTankPopsInThenPulsesEvery1Point8Seconds) {
    gauge->UpdateGraphic(10, 10);
    EXPECT_TRUE(full->activeInHierarchy());
    EXPECT_FLOAT_EQ(panelScale(), 0);
    // The waits add up from the change, so altering one shifts every later checkpoint.
    seconds(0.4f);
    EXPECT_NEAR(panelScale(), 1, 1e-4f);
    seconds(0.5f);  // 0.9 s: still resting
    EXPECT_NEAR(panelScale(), 1, 1e-4f);
    seconds(0.5f);  // 1.4 s: top of the first pulse
    EXPECT_NEAR(panelScale(), 1.1f, 1e-3f);
    seconds(0.4f);  // 1.8 s: back
    EXPECT_NEAR(panelScale(), 1, 1e-3f);
    seconds(0.9f);  // 2.7 s: resting in the second cycle
    EXPECT_NEAR(panelScale(), 1, 1e-3f);
    seconds(0.5f);  // 3.2 s = 1.4 + 1.8: top of the second pulse
    EXPECT_NEAR(panelScale(), 1.1f, 1e-3f);
    EXPECT_TRUE(gauge->anim.isActive());
}

TEST_F(ProgressionBackpackTest, FullToFullKeepsThePanelShownAndStopsItsPulse) {
    gauge->UpdateGraphic(10, 10);
    seconds(1.2f);  // growing
    gauge->UpdateGraphic(10, 10);
    const float held = panelScale();
    // Proves the second change landed mid-pulse, at 0.2 s into the growth, so the held scale
    // differs from the resting 1.
    EXPECT_GT(held, 1.01f);
    EXPECT_FALSE(gauge->anim.isActive());
    seconds(3.0f);
    EXPECT_TRUE(full->activeInHierarchy());
    EXPECT_FLOAT_EQ(panelScale(), held);
}

TEST_F(ProgressionBackpackTest, NotFullHidesThePanelAndStopsThePulse) {
    gauge->UpdateGraphic(10, 10);
    seconds(1.2f);
    gauge->UpdateGraphic(9, 10);
    EXPECT_FALSE(full->activeSelf());
    EXPECT_FALSE(gauge->anim.isActive());
}

// The HUD hides the whole gauge during its tutorial: the full panel is then not
// active in the hierarchy, so a full change pops it in again.
TEST_F(ProgressionBackpackTest, FullChangeUnderAHiddenParentPopsAgain) {
    gauge->UpdateGraphic(10, 10);
    seconds(1.2f);
    gaugePanel->setActive(false);
    gauge->UpdateGraphic(10, 10);
    // Back to zero at once: the pop restarts instead of continuing from the half-grown pulse.
    EXPECT_FLOAT_EQ(panelScale(), 0);
    EXPECT_TRUE(full->activeSelf());
    EXPECT_TRUE(gauge->anim.isActive());
    // No frame has run since the second change, so the 1.4 s below still lead to the top of the
    // first pulse.
    gaugePanel->setActive(true);
    seconds(1.4f);
    EXPECT_NEAR(panelScale(), 1.1f, 1e-3f);
}

TEST_F(ProgressionBackpackTest, DestroyingTheGaugeStopsThePulseAndItsSubscription) {
    gauge->UpdateGraphic(10, 10);
    seconds(1.2f);
    // Copied first, because the gauge's own member cannot be read once the gauge is destroyed.
    const eng::Sequence pulse = gauge->anim;
    world.destroy(*gauge);
    frame();
    EXPECT_FALSE(pulse.isActive());
    const float held = panelScale();
    seconds(1.0f);
    EXPECT_FLOAT_EQ(panelScale(), held);
    // An empty backpack would hide the panel if the gauge were still subscribed, so the panel
    // staying active is the proof.
    gs::GameEvents::OnBackpackChange.raise(0, 10);  // nobody hears it
    frame();
    EXPECT_TRUE(full->activeSelf());
}

}  // namespace

namespace {

class ProgressionBackpackInTheGame : public gstest::SceneFixture {};

// The game's gauge panel: its references resolve, the full panel starts
// hidden and a full tank shows it.
TEST_F(ProgressionBackpackInTheGame, TheGaugeIsWiredAndShowsAFullTank) {
    gs::registerGameTypes();
    loadScene("scenes/main.json");
    step(2);
    auto* gauge = world->findObjectOfType<gs::ProgressionBackpack>();
    // These checks assert rather than expect, since the lines after them dereference the pointers.
    ASSERT_NE(gauge, nullptr);
    ASSERT_NE(gauge->imageToFill.get(), nullptr);
    ASSERT_NE(gauge->progressionText.get(), nullptr);
    ASSERT_NE(gauge->fullPanel.get(), nullptr);
    EXPECT_EQ(gauge->imageToFill->imageType, eng::ImageType::Filled);
    // Without rich text the size tag would appear as plain characters in the label.
    EXPECT_TRUE(gauge->progressionText->richText);
    EXPECT_FALSE(gauge->fullPanel->activeSelf());
    gs::GameEvents::OnBackpackChange.raise(4, 4);
    step(30);
    EXPECT_TRUE(gauge->fullPanel->activeInHierarchy());
    EXPECT_EQ(gauge->progressionText->text, "<size=70>4</size>/4");
    // Compares with the scene's own range instead of a fixed number, so retuning the scene does
    // not break the test.
    EXPECT_NEAR(gauge->imageToFill->fillAmount(), gauge->fillRange.max, 1e-5f);
}

}  // namespace
