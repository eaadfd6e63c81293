// The sell zone's drop task: its timings, leaving and coming back, two
// entries, and drops that wait for a catch still shrinking.
#include <gtest/gtest.h>

#include "catching/catching_rig.h"

namespace {

using gstest::CatchingRig;
using gstest::kFrameTime;

// Drives the sell zone by calling its enter and exit handlers with the player's hitbox, then
// compares the drop times in the rig's event log with the moment of entry. buildHolding comes
// first: it builds the world, fills the tank and sets the drop time to one second. enter starts a
// drop task at once, and stepping the world carries it on. The zone keeps the id of the latest
// task only, so a test that follows an earlier one copies its id.
class SellZoneTest : public CatchingRig {
protected:
    // Builds the rig with `held` finished catches in the tank.
    void buildHolding(int held) {
        build({});
        for (int i = 0; i < held; ++i) {
            gs::Ghost& g = ghost({float(i) * 2 - 2, 0, -4}, &common);
            touch(g);
            // Each catch is finished before the next begins: a ghost counts as held once its
            // shrink is over, not at the contact.
            stepUntil([&] { return g.catched; });
        }
        // A failed ASSERT leaves this helper only; the calling test runs on.
        ASSERT_EQ(sucker->ghostsInBackpack, held);
        zone->dropTime = 1;
    }
    void enter() {
        enteredAt = eng::Time::time;
        zone->OnHitboxEnter(*playerHitbox);
    }
    void leave() { zone->OnHitboxExit(*playerHitbox); }
    // Rounded, not cut: a quotient just below a whole number would otherwise lose a frame.
    void stepSeconds(float s) { step(static_cast<int>(std::lround(s / kFrameTime))); }
    // Drop times after the latest entry.
    std::vector<double> dropsSinceEntry() const {
        std::vector<double> out;
        for (double t : events->dropAt)
            if (t >= enteredAt) out.push_back(t - enteredAt);
        return out;
    }
    double enteredAt = 0;
};

void ExpectTimes(const std::vector<double>& got, const std::vector<double>& want) {
    // Stops here on a different count, which keeps the loop below from indexing past the end of
    // want.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], kFrameTime * 1.01) << "drop " << i;
}

TEST_F(SellZoneTest, DropsOneGhostPerDropTimeAndEndsWithTheLast) {
    buildHolding(3);
    enter();
    EXPECT_EQ(zone->ghostSucker.get(), sucker);
    EXPECT_TRUE(world->tasks().running(zone->dropGhostsRoutine));
    stepSeconds(3.1f);
    ExpectTimes(dropsSinceEntry(), {1, 2, 3});
    EXPECT_FALSE(world->tasks().running(zone->dropGhostsRoutine)) << "no wait after the last drop";
    EXPECT_EQ(sucker->GhostsCaught(), 0);
}

TEST_F(SellZoneTest, AnEmptyTankEndsTheTaskAtOnce) {
    buildHolding(0);
    enter();
    // No step in between: with nothing to drop, the task ends inside the enter call.
    EXPECT_FALSE(world->tasks().running(zone->dropGhostsRoutine));
}

TEST_F(SellZoneTest, LeavingStopsTheDropsAndComingBackStartsOverWithAFullWait) {
    buildHolding(3);
    enter();
    // One drop at 1 s, then half of the next wait. Were that half kept, the first drop after
    // coming back would be at 0.5 instead of 1.
    stepSeconds(1.5f);
    leave();
    EXPECT_EQ(events->dropAt.size(), 1u);
    EXPECT_FALSE(zone->ghostSucker);
    EXPECT_FALSE(world->tasks().running(zone->dropGhostsRoutine));
    stepSeconds(2);
    EXPECT_EQ(events->dropAt.size(), 1u);
    enter();
    stepSeconds(2.1f);
    ExpectTimes(dropsSinceEntry(), {1, 2});
}

TEST_F(SellZoneTest, TwoEntriesRunTwoTasksAndLeavingStopsTheLaterWhileTheEarlierEndsByItself) {
    buildHolding(3);
    enter();
    const eng::TaskId first = zone->dropGhostsRoutine;
    stepSeconds(0.5f);
    enter();
    const eng::TaskId second = zone->dropGhostsRoutine;
    ASSERT_NE(first, second);
    // Now at 1.1 s: the first task dropped at 1, the second, begun at 0.5, is due at 1.5.
    stepSeconds(0.6f);  // the first task has dropped once
    EXPECT_EQ(events->dropAt.size(), 1u);
    leave();
    EXPECT_FALSE(world->tasks().running(second));
    // Goes on to 2.3 s, past the first task's next step at 2, where it ends without a drop.
    stepSeconds(1.2f);
    EXPECT_FALSE(world->tasks().running(first)) << "it found no vacuum at its next step";
    EXPECT_EQ(events->dropAt.size(), 1u);
}

TEST_F(SellZoneTest, AGhostCaughtAfterTheTaskEndedWaitsForTheNextEntry) {
    buildHolding(1);
    enter();
    stepSeconds(1.1f);
    ASSERT_EQ(events->dropAt.size(), 1u);
    gs::Ghost& late = ghost({-4, 0, -4});
    touch(late);
    // Ample time for the catch to finish and for a drop to follow, if a task were still running.
    stepSeconds(2);
    EXPECT_EQ(events->dropAt.size(), 1u) << "the task does not restart by itself";
    leave();
    enter();
    stepSeconds(1.1f);
    EXPECT_EQ(events->dropAt.size(), 2u);
}

TEST_F(SellZoneTest, AContactThatIsNotThePlayersIsIgnored) {
    buildHolding(1);
    gs::Ghost& g = ghost({5, 0, 5});
    zone->OnHitboxEnter(*g.entity().getComponent<gs::Hitbox>());
    EXPECT_FALSE(zone->ghostSucker);
    EXPECT_FALSE(zone->dropGhostsRoutine);
}

TEST_F(SellZoneTest, ADropWaitsForTheLatestCatchToEnd) {
    buildHolding(1);
    // Shorter than the shrink, so a drop falls due while the latest catch is unfinished.
    zone->dropTime = 0.1f;
    gs::Ghost& late = ghost({-4, 0, -4}, &rare);
    touch(late);  // shrinking for half a second
    enter();
    // Two drop times pass, but the drop is held back although the earlier catch already has its
    // capsule in the tank.
    stepSeconds(0.2f);
    EXPECT_TRUE(events->dropAt.empty()) << "the latest catch has no capsule yet";
    EXPECT_EQ(tank->childCount(), 1u);
    const eng::Ref<gs::Ghost> lateRef(&late);  // the drop destroys its component
    stepUntil([&] { return events->dropAt.size() == 1; });
    EXPECT_FALSE(lateRef) << "the latest ghost was the one dropped, once its catch had ended";
    ASSERT_EQ(capsulesInTank().size(), 1u);
    // The late ghost was rare, so a common capsule left behind proves that the rare one went.
    EXPECT_EQ(capsulesInTank()[0]->data->color, common.color) << "its own capsule left, not the other";
    stepSeconds(0.2f);
    EXPECT_EQ(events->dropAt.size(), 2u);
}

}  // namespace
