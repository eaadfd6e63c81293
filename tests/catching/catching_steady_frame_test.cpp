// Frames of a level at work allocate nothing: many ghosts hovering, some
// pulled and sucked, capsules being dropped and jumping to the sell zone.
#include <gtest/gtest.h>

#include "alloc_counter.h"
#include "catching/catching_rig.h"

namespace {

class CatchingSteadyFrame : public gstest::CatchingRig {};

TEST_F(CatchingSteadyFrame, HoveringSuckedAndDroppingFramesMakeNoHeapAllocation) {
    if (!alloc_counter::available()) GTEST_SKIP() << "allocation counting is off in sanitizer builds";
    // A gentle pull, so that the five in the cone stay in it for the whole test.
    build({}, [](gs::GhostSucker& s) {
        s.suckForce = 0.05f;
        s.suckAngleRange = {90, 90};
    });
    // A crowd out of reach, hovering at their places.
    for (int i = 0; i < 200; ++i) ghost({float(i % 20) * 2 + 20, 0, float(i / 20) * 2 + 20}, &common);
    // Five in the cone, pulled and sucked, too far to reach the nozzle while measured.
    for (int i = 0; i < 5; ++i) ghost({float(i - 2) * 0.7f, 0, 3}, &common);
    // Three held, to be dropped.
    for (int i = 0; i < 3; ++i) {
        gs::Ghost& g = ghost({float(i) * 2 - 2, 0, -4}, &rare);
        touch(g);
        stepUntil([&] { return g.catched; });
    }
    zone->dropTime = 1;
    zone->OnHitboxEnter(*playerHitbox);
    // The first drop (at 1 s) and its capsule's burst (at 1.5 s) warm up what a drop reuses.
    stepUntil([&] { return !events->capsuleGoneAt.empty(); });
    step(2);
    ASSERT_EQ(sucker->GhostsCaught(), 2);
    ASSERT_FALSE(sucker->visibleTargets.empty());

    // From the second drop (at 2 s) through its capsule's burst (at 2.5 s) to
    // the third drop (at 3 s): the drop frames destroy the dropped ghost's
    // component and the burst its capsule, and a destroy must not allocate either.
    stepUntil([&] { return events->dropAt.size() == 2; });
    alloc_counter::start();
    stepUntil([&] { return events->dropAt.size() == 3; });
    const size_t allocations = alloc_counter::stop();
    EXPECT_EQ(events->capsuleGoneAt.size(), 2u) << "the second capsule's burst is among the measured frames";
    EXPECT_EQ(sucker->visibleTargets.size(), 5u) << "the five were pulled all along";
    for (const auto& g : sucker->visibleTargets) EXPECT_TRUE(g->beingSucked);
    EXPECT_EQ(allocations, 0u) << "steady-state frames must not allocate";
}

}  // namespace
