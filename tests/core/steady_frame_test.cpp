// Once scene 0 has settled, a frame allocates nothing on the heap.
#include <gtest/gtest.h>

#include "alloc_counter.h"
#include "common/scene_fixture.h"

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
    step(30);  // start hooks, level spawn, first reload-free frames
    alloc_counter::start();
    step(120);
    const size_t allocations = alloc_counter::stop();
    EXPECT_EQ(allocations, 0u) << "steady-state frames must not allocate";
}

}  // namespace
