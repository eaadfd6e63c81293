// Touches as the one pointer: the first finger drives it; with multi-touch the
// newest finger takes over and the last one up releases it.
#include "platform/backend/touch_pointer.h"

#include <gtest/gtest.h>

#include "platform/input/input.h"

namespace {

using eng::Input;
using eng::Vec2;

class TouchPointerTest : public testing::Test {
protected:
    void SetUp() override { Input::reset(); }
    void TearDown() override {
        Input::multiTouchEnabled = false;
        Input::reset();
    }
    // The frame after the events so far.
    void frame() { Input::beginFrame(); }
    eng::TouchPointer touch;
};

TEST_F(TouchPointerTest, TheFirstFingerDrivesThePointerAndLaterOnesAreIgnored) {
    touch.fingerDown(7, {10, 20});
    frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), Vec2(10, 20));

    touch.fingerDown(8, {300, 400});  // a palm: neither a press nor a move
    touch.fingerMove(8, {310, 410});
    touch.fingerMove(7, {15, 25});
    frame();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), Vec2(15, 25));

    touch.fingerUp(8);  // the ignored finger lifts: the drag goes on
    frame();
    EXPECT_TRUE(Input::GetMouseButton(0));
    touch.fingerUp(7);
    frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(touch.fingers(), 0);

    touch.fingerDown(8, {50, 60});  // the pointer is free again
    frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), Vec2(50, 60));
}

TEST_F(TouchPointerTest, WithMultiTouchTheNewestFingerTakesOverAndTheLastUpReleases) {
    Input::multiTouchEnabled = true;
    touch.fingerDown(1, {10, 10});
    touch.fingerDown(2, {200, 200});
    frame();
    EXPECT_EQ(Input::mousePosition(), Vec2(200, 200));
    touch.fingerMove(1, {20, 20});  // no longer the pointer
    frame();
    EXPECT_EQ(Input::mousePosition(), Vec2(200, 200));

    touch.fingerUp(2);  // the pointer goes back to the finger still down
    touch.fingerMove(1, {30, 30});
    frame();
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::mousePosition(), Vec2(30, 30));
    touch.fingerUp(1);
    frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
}

TEST_F(TouchPointerTest, AFingerNeverFollowedChangesNothing) {
    touch.fingerUp(5);
    touch.fingerMove(5, {1, 1});
    frame();
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(touch.fingers(), 0);
}

}  // namespace
