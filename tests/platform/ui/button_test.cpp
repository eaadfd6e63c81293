/*
 * Sends pointer presses, moves and releases to a button on a canvas and counts the clicks its
 * listeners receive. The fixture builds canvas, image, button and event system in that order, and
 * each test then works with that one button. The tests cover which gestures click, how a disabled
 * button looks and blocks, how a label on top affects hits, and what happens when the button is
 * destroyed, even by its own listener.
 */
#include "platform/ui/button.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/case_name.h"
#include "platform/ui/text.h"
#include "ui_fixture.h"

namespace gstest {
namespace {

using eng::Button;
using eng::Vec2;

struct ClickCounter {
    int clicks = 0;
    void OnClick() { ++clicks; }
};

// At 540×960 a 300×150-unit button in the middle: 195..345 × 442.5..517.5 px.
class ButtonTest : public UiFixture {
protected:
    // The base set-up comes first. The button goes on the image's entity, so the image is both
    // what it dims and what a press hits.
    void SetUp() override {
        UiFixture::SetUp();
        canvas = &makeCanvas("Canvas");
        image = &makeImage(canvas->entity(), "Button", {0, 0}, {300, 150}, {0.2f, 0.6f, 1.0f, 1.0f});
        button = &image->entity().addComponent<Button>();
        button->onClick.add<&ClickCounter::OnClick>(&counter);
        makeEventSystem();
    }
    // Press and release at one point, with no move or frame between.
    void tap(Vec2 p) {
        pointerDown(p);
        pointerUp();
    }

    ClickCounter counter;
    eng::Canvas* canvas = nullptr;
    eng::Image* image = nullptr;
    Button* button = nullptr;
};

struct Gesture {
    const char* name;
    Vec2 press;
    std::vector<Vec2> moves;
    Vec2 release;
    int clicks;
};
void PrintTo(const Gesture& c, std::ostream* os) { *os << c.name; }

class ButtonGestures : public ButtonTest, public testing::WithParamInterface<Gesture> {};

// pointerUp takes no position, so the release point is sent as a last move. The points at y = 600
// and y = 700 lie below the button's edge at 517.5. What counts is where press and release fall;
// the way between may leave the button.
TEST_P(ButtonGestures, AClickIsAPressAndAReleaseBothOverTheButton) {
    const Gesture& g = GetParam();
    pointerDown(g.press);
    for (Vec2 m : g.moves) pointerMove(m);
    pointerMove(g.release);
    pointerUp();
    EXPECT_EQ(counter.clicks, g.clicks);
}

INSTANTIATE_TEST_SUITE_P(ButtonGestures, ButtonGestures,
                         testing::Values(Gesture{"Tap", {270, 480}, {}, {270, 480}, 1},
                                         Gesture{"SlideWithinIt", {200, 450}, {{300, 500}}, {340, 510}, 1},
                                         Gesture{"SlideOff", {270, 480}, {}, {270, 600}, 0},
                                         Gesture{"OffAndBackOn", {270, 480}, {{270, 700}}, {270, 480}, 1},
                                         Gesture{"PressedElsewhere", {270, 600}, {}, {270, 480}, 0}),
                         gstest::CaseName{});

TEST_F(ButtonTest, ANonInteractableButtonLooksDimmedAndSwallowsTheClick) {
    // A click handler behind the button, further up: it must not get the click.
    ClickCounter behind;
    // The canvas is the image's parent, so a press the inner button did not take would bubble up
    // to this one.
    Button& outer = canvas->entity().addComponent<Button>();
    outer.onClick.add<&ClickCounter::OnClick>(&behind);

    button->setInteractable(false);
    ASSERT_EQ(draw().quads.size(), 1u);
    // Half of each channel, alpha included: 0.2 becomes 0.1, 0.6 becomes 0.3 and 1 becomes 0.5.
    EXPECT_EQ(draw().quads[0].color, (eng::Color{0.1f, 0.3f, 0.5f, 0.5f}));
    tap({270, 480});
    EXPECT_EQ(counter.clicks, 0);
    EXPECT_EQ(behind.clicks, 0);

    button->setInteractable(true);
    EXPECT_EQ(draw().quads[0].color, (eng::Color{0.2f, 0.6f, 1.0f, 1.0f}));
    tap({270, 480});
    EXPECT_EQ(counter.clicks, 1);
    EXPECT_EQ(behind.clicks, 0);
    // The outer button outlives this function and the counter behind it does not, so the listener
    // is taken off first.
    outer.onClick.remove<&ClickCounter::OnClick>(&behind);
}

TEST_F(ButtonTest, ItsLabelDoesNotGetInTheWay) {
    eng::RectTransform& labelRt = makeElement(image->entity(), "Label", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
    auto& label = labelRt.entity().addComponent<eng::Text>();
    label.text = "PLAY";
    // The label is not a raycast target yet, so the press reaches the image behind it.
    tap({270, 480});
    EXPECT_EQ(counter.clicks, 1);
    label.raycastTarget = true;  // now the label is hit, and the press bubbles up to the button
    tap({270, 480});
    EXPECT_EQ(counter.clicks, 2);
}

TEST_F(ButtonTest, ADestroyedButtonLeavesItsGraphicUndimmed) {
    button->setInteractable(false);
    // Destroys just the component; the image stays and must get its own colour back.
    world.destroyImmediate(*button);
    EXPECT_EQ(draw().quads[0].color, (eng::Color{0.2f, 0.6f, 1.0f, 1.0f}));
    tap({270, 480});
    EXPECT_EQ(counter.clicks, 0);
}

// A listener that tears the button down from inside its own click.
struct Closer {
    eng::World* world = nullptr;
    // Turns null once the entity is gone, so a further call would destroy nothing.
    eng::Ref<eng::Entity> target;
    int calls = 0;
    void OnClick() {
        ++calls;
        if (eng::Entity* e = target.get()) world->destroyImmediate(*e);
    }
};

TEST_F(ButtonTest, AListenerMayDestroyTheButton) {
    Closer closer{&world, image->entityRef()};
    button->onClick.add<&Closer::OnClick>(&closer);
    tap({270, 480});
    tap({270, 480});
    // The second tap finds no button, so the listener has run just once.
    EXPECT_EQ(closer.calls, 1);
    EXPECT_EQ(counter.clicks, 1) << "listeners of the same click still hear it";
    EXPECT_TRUE(draw().quads.empty());
}

}  // namespace
}  // namespace gstest
