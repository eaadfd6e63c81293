// Once scene 0 has settled, a frame allocates nothing on the heap.
#include <gtest/gtest.h>

#include "alloc_counter.h"
#include "common/scene_fixture.h"
#include "platform/input/input.h"

namespace {

class SteadyFrame : public gstest::SceneFixture {};

TEST_F(SteadyFrame, SceneZeroFrameMakesNoHeapAllocation) {
    if (!alloc_counter::available()) GTEST_SKIP() << "allocation counting is off in sanitizer builds";
    {  // the counter itself must see an allocation, or a zero below proves nothing
        alloc_counter::start();
        delete new int(1);
        ASSERT_EQ(alloc_counter::stop(), 1u);
    }
    loadScene("scenes/main.json");
    // Start hooks, level spawn, and one whole round of the start screen's drag
    // tutorial (2.3 s), whose gestures and tweens are made for the first time.
    step(150);
    alloc_counter::start();
    step(120);
    const size_t allocations = alloc_counter::stop();
    EXPECT_EQ(allocations, 0u) << "steady-state frames must not allocate";
}

// Walking on the stick until the rope is taut: movement, rope pins pulling the
// body, the joystick's drags and the camera following all run every frame.
TEST_F(SteadyFrame, WalkingOnTheRopeMakesNoHeapAllocation) {
    if (!alloc_counter::available()) GTEST_SKIP() << "allocation counting is off in sanitizer builds";
    loadScene("scenes/main.json");
    step(30);
    eng::Input::pointerDown({270, 400});
    step(1);
    eng::Input::pointerMove({330, 400});
    step(60);  // the level has started and the walk is under way
    alloc_counter::start();
    for (int i = 0; i < 240; ++i) {
        eng::Input::pointerMove({330.0f + static_cast<float>(i % 2), 400});  // a drag every frame
        step(1);
    }
    const size_t allocations = alloc_counter::stop();
    EXPECT_EQ(allocations, 0u) << "walking frames must not allocate";
}

}  // namespace
