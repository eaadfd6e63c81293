/*
 * Animates UI components with tweens and checks the layout that results after whole frames. The
 * fixture builds a canvas, a panel on it and a small child anchored to the panel's corner, so a
 * change to the panel must also show in the child's world position. Tweens are created between
 * frames, and one frame must pass before the timed run. The last test counts active tweens to tie
 * their life to their target.
 */
#include "platform/ui/ui_tweens.h"

#include <gtest/gtest.h>

#include "platform/ui/text.h"
#include "ui_fixture.h"

namespace gstest {
namespace {

using eng::Ease;
using eng::UiTweens;
using eng::Vec2;

class UiTweensTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        tweens = &eng::Tweens::get();
        canvas = &makeCanvas("Canvas");  // 540×960: scale 0.5
        image = &makeImage(canvas->entity(), "Panel", {0, 0}, {400, 200});
        child = &makeElement(image->entity(), "Corner", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {10, 10});
    }
    // 30 frames of 1/60 s: half of a one-second tween.
    void halfASecond() {
        for (int i = 0; i < 30; ++i) frame();
    }

    eng::TweenSystem* tweens = nullptr;
    eng::Canvas* canvas = nullptr;
    eng::Image* image = nullptr;
    eng::RectTransform* child = nullptr;
};

TEST_F(UiTweensTest, ShortcutsAnimateThroughTheSettersSoLayoutAndClampingHold) {
    auto& label = makeBox(canvas->entity(), "Label", {0, 0}, {100, 50}).entity().addComponent<eng::Text>();
    eng::RectTransform& rt = *image->rectTransform();
    UiTweens::fade(label, 0, 1).setEase(Ease::Linear);
    UiTweens::fillAmount(*image, 3, 1).setEase(Ease::Linear);
    UiTweens::sizeDelta(rt, {800, 200}, 1).setEase(Ease::Linear);
    UiTweens::anchoredPosition(rt, {200, 0}, 1).setEase(Ease::Linear);
    frame();  // tweens made between frames start with the next one
    halfASecond();
    EXPECT_NEAR(label.alpha(), 0.5f, 0.02f);
    // Half-way to 3 from a start of 0 or more is about 1.5 or beyond, so exactly 1 shows the
    // clamp.
    EXPECT_FLOAT_EQ(image->fillAmount(), 1.0f) << "clamped on the way to 3";
    // The tolerances allow one frame of error: the width changes by 400 / 60, about 6.7 a frame,
    // and the position by 200 / 60, about 3.3.
    expectVec(rt.sizeDelta(), {600, 200}, 8);
    expectVec(rt.anchoredPosition(), {100, 0}, 4);
    // The child hangs on the panel's top-right corner, which moved with both.
    expectVec(child->entity().position(), eng::Vec3(270 + 0.5f * (rt.anchoredPosition().x + rt.sizeDelta().x / 2),
                                                     480 + 50, 0));
}

TEST_F(UiTweensTest, MoveTakesTheElementToAScreenPointAndLayoutKeepsItThere) {
    UiTweens::move(*child, {100, 100, 0}, 0.5f);
    frame();
    halfASecond();
    expectVec(child->position(), {100, 100, 0});
    frame();  // a layout pass and a draw later it is still there
    expectVec(child->entity().position(), {100, 100, 0});
}

TEST_F(UiTweensTest, TweensDieWithTheirComponentAndAreKilledByIt) {
    eng::RectTransform& rt = *image->rectTransform();
    UiTweens::anchoredPosition(rt, {100, 0}, 1);
    UiTweens::sizeDelta(rt, {10, 10}, 1);
    UiTweens::fade(*image, 0, 1);
    frame();
    // The kill matches the target component: the two tweens on the RectTransform go, and the fade,
    // which targets the Image, stays.
    EXPECT_EQ(tweens->kill(eng::TweenTarget(rt)), 2);
    EXPECT_EQ(tweens->activeCount(), 1u);
    world.destroyImmediate(image->entity());
    frame();
    EXPECT_EQ(tweens->activeCount(), 0u);
}

}  // namespace
}  // namespace gstest
