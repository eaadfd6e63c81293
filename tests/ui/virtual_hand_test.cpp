// The tutorial hand's gestures, timed with the headless frame time.
#include "ui/virtual_hand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "app/game_types.h"
#include "platform/base/time.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_fixture.h"

namespace {

using eng::Vec2;

constexpr float kFrame = 1.0f / 60.0f;

// Runs one gesture as a task of its own and notes when it ends.
class GestureRunner : public eng::Component {
public:
    std::function<eng::Task()> gesture;
    bool done = false;
    double endedAt = -1;
    eng::Task Run() {
        co_await gesture();
        done = true;
        endedAt = eng::Time::time;
    }
};

class VirtualHandTest : public gstest::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        gs::registerGameTypes();
        eng::Tweens::get();
        eng::Canvas& canvas = makeCanvas("Canvas");
        eng::Entity& screen = world.createEntity("StartScreen");
        screen.setParent(&canvas.entity(), false);
        screen.addComponent<eng::RectTransform>().setSizeDelta({1080, 1920});
        handImage = &makeImage(screen, "Hand", {100, -200}, {160, 160});
        tapImage = &makeImage(handImage->entity(), "Tap", {0, 0}, {120, 120});
        eng::RectTransform& line = makeElement(screen, "Line", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0.5f}, {0, 0}, {50, 24});
        lineImage = &line.entity().addComponent<eng::Image>();
        // The hand needs its rectangles before its creation hook: add it to an
        // inactive entity, wire it, then switch the entity on.
        eng::Entity& holder = world.createEntity("Holder");
        holder.setActive(false);
        hand = &holder.addComponent<gs::VirtualHand>();
        hand->hand = eng::Ref<eng::RectTransform>(handImage->getComponent<eng::RectTransform>());
        hand->tap = eng::Ref<eng::RectTransform>(tapImage->getComponent<eng::RectTransform>());
        hand->line = eng::Ref<eng::RectTransform>(&line);
        holder.setActive(true);
        runner = &holder.addComponent<GestureRunner>();
        frame();
    }

    // Starts the gesture now and steps frames until it ends; the seconds it took.
    double run(std::function<eng::Task()> gesture, int maxFrames = 600) {
        runner->gesture = std::move(gesture);
        runner->done = false;
        const double start = eng::Time::time;
        runner->startCoroutine(runner->Run());
        for (int i = 0; i < maxFrames && !runner->done; ++i) frame();
        EXPECT_TRUE(runner->done) << "the gesture never ended";
        return runner->endedAt - start;
    }

    eng::Image* handImage = nullptr;
    eng::Image* tapImage = nullptr;
    eng::Image* lineImage = nullptr;
    gs::VirtualHand* hand = nullptr;
    GestureRunner* runner = nullptr;
};

// A gesture lasts its tweens' time plus at most one frame per tween it waits
// for in turn: a tween made in a frame first runs in the next one, and a task
// waiting on it resumes in the frame after it completes.
void expectDuration(double took, double expected, int chainedWaits) {
    EXPECT_GE(took, expected - 1e-6);
    EXPECT_LE(took, expected + (chainedWaits + 0.5) * kFrame);
}

TEST_F(VirtualHandTest, CreationHidesTheRingAndTheTrail) {
    EXPECT_EQ(tapImage->entity().localScale(), eng::Vec3(0));
    EXPECT_FALSE(tapImage->enabled());
    EXPECT_FALSE(lineImage->enabled());
    EXPECT_TRUE(handImage->enabled());
}

TEST_F(VirtualHandTest, TapTakesAPressAndARelease) {
    expectDuration(run([this] { return hand->Tap(); }), 0.8, 2);
    EXPECT_FALSE(tapImage->enabled());
    EXPECT_NEAR(handImage->entity().localScale().x, 1.0f, 1e-4f);
}

TEST_F(VirtualHandTest, ReleaseAfterADelayShowsTheRingThenFadesIt) {
    runner->gesture = [this] { return hand->Release(0.5f); };
    const double start = eng::Time::time;
    runner->startCoroutine(runner->Run());
    for (int i = 0; i < 20; ++i) frame();  // still within the delay
    EXPECT_TRUE(tapImage->enabled());
    EXPECT_NEAR(tapImage->alpha(), 1.0f, 1e-4f);
    EXPECT_EQ(tapImage->entity().localScale(), eng::Vec3(1));
    for (int i = 0; i < 600 && !runner->done; ++i) frame();
    expectDuration(runner->endedAt - start, 0.8, 1);
    EXPECT_FALSE(tapImage->enabled());
    EXPECT_NEAR(tapImage->alpha(), 0.0f, 1e-4f);
}

TEST_F(VirtualHandTest, DragSlidesTheHandAndTurnsTheTrail) {
    const Vec2 from = hand->AnchoredPosition();
    expectDuration(run([this] { return hand->Drag(-135, 300, 1); }), 1.8, 3);
    const Vec2 moved = hand->AnchoredPosition() - from;
    EXPECT_NEAR(moved.x, -212.13f, 0.01f);
    EXPECT_NEAR(moved.y, -212.13f, 0.01f);
    eng::RectTransform& line = *hand->line;
    EXPECT_NEAR(line.entity().eulerAngles().z, 225.0f, 0.01f);  // -135 degrees
    EXPECT_NEAR(line.sizeDelta().x, 300.0f, 0.01f);
    EXPECT_FALSE(lineImage->enabled());
}

TEST_F(VirtualHandTest, HideStopsEveryTweenWhereItIsAndSwitchesTheImagesOff) {
    runner->gesture = [this] { return hand->Drag(0, 100, 2); };
    runner->startCoroutine(runner->Run());
    for (int i = 0; i < 60; ++i) frame();  // mid-slide
    runner->stopAllCoroutines();
    hand->Hide();
    const Vec2 at = hand->AnchoredPosition();
    const float width = hand->line->sizeDelta().x;
    for (int i = 0; i < 30; ++i) frame();
    gstest::expectVec(hand->AnchoredPosition(), at);
    EXPECT_FLOAT_EQ(hand->line->sizeDelta().x, width);
    EXPECT_FALSE(handImage->enabled());
    EXPECT_FALSE(tapImage->enabled());
    EXPECT_FALSE(lineImage->enabled());
}

}  // namespace
