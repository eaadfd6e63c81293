// The vacuum: which ghosts the cone finds and pulls, catching on contact, the
// tank's count and layout, drops, and its upgrade curves.
#include <gtest/gtest.h>

#include <cmath>

#include "catching/catching_rig.h"
#include "common/case_name.h"
#include "core/save_load_manager.h"

namespace {

using gstest::CatchingRig;

// Checks the vacuum from search to drop. Cone tests place ghosts ahead of the nozzle, step frames
// and read visibleTargets and the ghosts' pull state. Most tank tests place ghosts behind it at
// negative z, where the cone cannot pull them, and call touch() to deliver the contact directly. A
// catch then has two stages: the contact counts at once, while the capsule and the backpack count
// follow when the ghost has finished shrinking, so tests call finishCatch() before they look at
// either. Upgrade tests write a level to the save and then notify the vacuum.
class GhostSuckerTest : public CatchingRig {
protected:
    // The nozzle's cone at the origin, facing +z, with this full angle.
    void buildCone(float angle, Options o = {}, uint32_t obstacleLayers = 0) {
        build(o, [=](gs::GhostSucker& s) {
            // Equal ends keep the angle the same at whatever upgrade level the radius table gives.
            s.suckAngleRange = {angle, angle};
            s.obstacleMask = eng::LayerMask(obstacleLayers);
        });
    }
    bool targeted(const gs::Ghost& g) const {
        for (const auto& t : sucker->visibleTargets)
            if (t.get() == &g) return true;
        return false;
    }
    // Lets the ghost finish its catch.
    void finishCatch(const gs::Ghost& g) {
        // Stepping stops at the frame limit, so the assertion is what reports a catch that never
        // ends. It leaves only this helper; the calling test goes on.
        stepUntil([&] { return g.catched; });
        ASSERT_TRUE(g.catched);
    }
};

// ---- search and pull --------------------------------------------------------

struct SuckedCase {
    const char* name;
    float distance;
    bool sucked;
};

class SuckedDistance : public GhostSuckerTest, public ::testing::WithParamInterface<SuckedCase> {};

// The limit is a distance of about 3.464: 3.4 squared is 11.56, below 12, and 3.5 squared is
// 12.25, above it. Both ghosts are pulled; only the mark differs.
TEST_P(SuckedDistance, MarksOnlyGhostsNearerThanRootTwelve) {
    buildCone(90);
    gs::Ghost& g = ghost({0, 0, GetParam().distance});
    step(1);
    EXPECT_TRUE(targeted(g)) << "in the cone: pulled either way";
    EXPECT_LT(g.rb->velocity.z, 0) << "pulled towards the nozzle";
    EXPECT_EQ(g.beingSucked, GetParam().sucked);
}

INSTANTIATE_TEST_SUITE_P(Vacuum, SuckedDistance,
                         ::testing::Values(SuckedCase{"At3_4", 3.4f, true}, SuckedCase{"At3_5", 3.5f, false}),
                         gstest::CaseName());

struct ConeCase {
    const char* name;
    float coneAngle;
    float offsetDegrees;  // of the ghost from the nozzle's forward axis
    bool target;
};

class ConeEdge : public GhostSuckerTest, public ::testing::WithParamInterface<ConeCase> {};

// The offset is compared with half the full angle: a 60 degree cone takes 29.5 and refuses 30.5.
// At 180 the limit is 90, and a ghost at exactly 90 is refused.
TEST_P(ConeEdge, TakesOnlyAnglesStrictlyInsideHalfTheCone) {
    buildCone(GetParam().coneAngle);
    const float a = glm::radians(GetParam().offsetDegrees);
    // Exact zeros where the sine or cosine is one, so that 90 degrees is exactly 90.
    const auto exact = [](float v) { return std::fabs(v) < 1e-6f ? 0.0f : v; };
    // In floats the cosine of 90 degrees is a tiny non-zero number, which could tip the edge case
    // to either side. The distance of 2 is well within the radius, so the angle alone decides.
    gs::Ghost& g = ghost(eng::Vec3(exact(std::sin(a)), 0, exact(std::cos(a))) * 2.0f);
    step(1);
    EXPECT_EQ(targeted(g), GetParam().target);
}

INSTANTIATE_TEST_SUITE_P(Vacuum, ConeEdge,
                         ::testing::Values(ConeCase{"ExactlyOnTheEdge", 180, 90, false},
                                           ConeCase{"JustInside", 60, 29.5f, true},
                                           ConeCase{"JustOutside", 60, 30.5f, false},
                                           ConeCase{"Behind", 180, 180, false}),
                         gstest::CaseName());

TEST_F(GhostSuckerTest, AnObstacleHidesAGhostFromThePullButNotFromAContact) {
    buildCone(90, {}, 1u << 3);
    gs::Ghost& hidden = ghost({0, 0, 3});
    gs::Ghost& seen = ghost({1.5f, 0, 3});
    // A wall on the obstacle layer between the nozzle and the first ghost only,
    // and one off the mask in front of the second.
    eng::Entity& wall = world->createEntity("Wall");
    wall.setPosition({0, 0, 1.5f});
    wall.setLayer(3);
    // The wall covers x from -0.25 to 0.25. The line to the second ghost crosses z = 1.5 at x =
    // 0.75, so it misses the wall and passes through the glass.
    wall.addComponent<eng::BoxCollider>().size = {0.5f, 2, 0.2f};
    eng::Entity& glass = world->createEntity("Glass");
    glass.setPosition({0.75f, 0, 1.5f});
    glass.addComponent<eng::BoxCollider>().size = {0.3f, 2, 0.2f};
    step(1);
    EXPECT_FALSE(targeted(hidden));
    EXPECT_TRUE(targeted(seen)) << "a collider off obstacleMask hides nothing";
    step(2);
    EXPECT_FALSE(hidden.beingSucked);
    touch(hidden);
    EXPECT_TRUE(hidden.caught) << "a contact catches whatever the cone sees";
}

// The nearest point of the collider counts, not the ghost's origin. The first reaches in to 6.4 -
// 0.6 = 5.8, inside 6. The second is about 6.71 away, so its 0.3 leaves it near 6.41, outside,
// though its angle is well within the cone.
TEST_F(GhostSuckerTest, CountsAColliderReachingIntoTheSphereWhateverItsOrigin) {
    buildCone(90);  // suckRadius 6
    gs::Ghost& reaching = ghost({0, 0, 6.4f}, nullptr, 0.6f);
    gs::Ghost& short_ = ghost({2, 0, 6.4f}, nullptr, 0.3f);
    step(1);
    EXPECT_TRUE(targeted(reaching));
    EXPECT_FALSE(targeted(short_));
}

// The target list holds one entry per collider found, so a ghost with two colliders appears twice,
// and code that walks the list must accept duplicates. The second ghost stands inside the cone,
// but its only enabled collider is on a child, which does not lead back to the ghost.
TEST_F(GhostSuckerTest, CountsColliderOnTheGhostRootOncePerColliderAndNoneOnItsChildren) {
    buildCone(90);
    gs::Ghost& twice = ghost({0, 0, 2});
    twice.entity().addComponent<eng::SphereCollider>().radius = 0.2f;
    gs::Ghost& viaChild = ghost({1, 0, 3});
    viaChild.entity().getComponent<eng::SphereCollider>()->setEnabled(false);
    eng::Entity& part = child(viaChild.entity(), "Part");
    part.addComponent<eng::SphereCollider>();
    step(1);
    int twiceCount = 0;
    for (const auto& t : sucker->visibleTargets) twiceCount += t.get() == &twice;
    EXPECT_EQ(twiceCount, 2);
    EXPECT_FALSE(targeted(viaChild));
}

// At zero distance there is no direction to pull in, and normalising a zero vector would give NaN
// that spreads into the position. The ghost must still be listed and marked as sucked.
TEST_F(GhostSuckerTest, AGhostExactlyOnTheNozzleGetsNoForceAndNoNaN) {
    buildCone(90);
    gs::Ghost& g = ghost({0, 0, 0});
    g.entity().getComponent<gs::Hitbox>()->setEnabled(false);  // stays free on the nozzle
    step(3);
    EXPECT_TRUE(targeted(g));
    EXPECT_TRUE(g.beingSucked);
    const eng::Vec3 v = g.rb->velocity;
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    EXPECT_EQ(g.entity().position(), eng::Vec3(0));
}

// ---- catching and the tank --------------------------------------------------

TEST_F(GhostSuckerTest, ACatchThroughThePhysicsContactReachesTheVacuum) {
    // The radii 0.3 and 0.5 add up to 0.8, more than the 0.6 between the centres, so the colliders
    // overlap from the start and the engine itself reports the contact.
    buildCone(90);
    gs::Ghost& g = ghost({0, 0, 0.6f});
    step(2);
    EXPECT_TRUE(g.caught);
    EXPECT_EQ(sucker->GhostsCaught(), 1);
    EXPECT_EQ(g.entity().parent(), suckPoint);
}

// Two counts are kept apart here. The third contact makes the tank full at 3 of 3, which hides the
// effect and blocks further catches, while the reported backpack count stays at 2 until that ghost
// has shrunk.
TEST_F(GhostSuckerTest, AShrinkingCatchFillsTheTankButTheGaugeWaitsForItsEnd) {
    buildCone(90, {.tankCapacity = {3}});
    gs::Ghost& a = ghost({3, 0, -3});
    gs::Ghost& b = ghost({-3, 0, -3});
    gs::Ghost& c = ghost({0, 0, -3});
    touch(a);
    touch(b);
    finishCatch(a);
    finishCatch(b);
    touch(c);
    step(1);
    EXPECT_TRUE(sucker->Full());
    EXPECT_FALSE(effect->activeSelf()) << "the effect hides while full";
    ASSERT_FALSE(events->backpack.empty());
    EXPECT_EQ(events->backpack.back().count, 2);
    EXPECT_EQ(events->backpack.back().capacity, 3);
    finishCatch(c);
    EXPECT_EQ(events->backpack.back().count, 3);
    EXPECT_EQ(sucker->ghostsInBackpack, 3);
}

TEST_F(GhostSuckerTest, AContactWhileFullLeavesTheGhostFree) {
    buildCone(90, {.tankCapacity = {1}});
    gs::Ghost& first = ghost({3, 0, -3});
    gs::Ghost& second = ghost({-3, 0, -3});
    touch(first);
    // No frame passes between the two contacts, so the first must take the only place at the
    // moment it touches.
    touch(second);
    EXPECT_FALSE(second.caught);
    EXPECT_EQ(second.entity().parent(), nullptr);
    EXPECT_EQ(sucker->GhostsCaught(), 1);
}

// A full vacuum stops searching, so it must clear its old targets and their beingSucked marks;
// otherwise the ghost would stay marked with nothing pulling it.
TEST_F(GhostSuckerTest, WhenFullTheLastTargetsAreReleased) {
    buildCone(90, {.tankCapacity = {1}});
    gs::Ghost& pulled = ghost({0, 0, 3});
    step(2);
    ASSERT_TRUE(pulled.beingSucked);
    touch(ghost({-3, 0, -3}));
    step(2);
    EXPECT_TRUE(sucker->visibleTargets.empty());
    EXPECT_FALSE(pulled.beingSucked);
}

TEST_F(GhostSuckerTest, StacksCapsulesInColumnsAndADropFreesTheTopSlot) {
    buildCone(90, {.maxVertical = 3});
    std::vector<gs::Ghost*> ghosts;
    for (int i = 0; i < 5; ++i) {
        ghosts.push_back(&ghost({float(i) * 2 - 4, 0, -4}, i % 2 ? &rare : &common));
        touch(*ghosts.back());
        finishCatch(*ghosts.back());
    }
    // With three to a column, capsule i sits at x = -0.3 * (i / 3) and y = 0.3 * (i % 3), in whole
    // numbers. Capsule 4 is in column 1, row 1: (-0.3, 0.3, 0).
    const eng::Vec3 slots[] = {{0, 0, 0}, {0, 0.3f, 0}, {0, 0.6f, 0}, {-0.3f, 0, 0}, {-0.3f, 0.3f, 0}};
    auto capsules = capsulesInTank();
    ASSERT_EQ(capsules.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        const eng::Vec3 p = capsules[i]->entity().localPosition();
        EXPECT_NEAR(glm::distance(p, slots[i]), 0, 1e-6f) << "capsule " << i;
        EXPECT_EQ(capsules[i]->data->color, (i % 2 ? rare : common).color) << "capsule " << i;
    }
    sucker->DropGhost();
    EXPECT_EQ(tank->childCount(), 4u) << "the capsule leaves the tank at once";
    ASSERT_EQ(events->dropped.size(), 1u);
    // Compares which ghost the Ref was made for, which does not depend on the ghost still being
    // alive.
    EXPECT_TRUE(events->dropped[0].sameTarget(eng::Ref<gs::Ghost>(ghosts[4])));
    gs::Ghost& next = ghost({0, 0, -5});
    touch(next);
    finishCatch(next);
    // The drop left four capsules, so the next catch takes index 4 again, without a gap or an
    // overlap.
    EXPECT_NEAR(glm::distance(capsulesInTank().back()->entity().localPosition(), slots[4]), 0, 1e-6f);
}

TEST_F(GhostSuckerTest, DropsComeOutLastCaughtFirst) {
    buildCone(90);
    std::vector<eng::Ref<gs::Ghost>> order;
    for (int i = 0; i < 3; ++i) {
        gs::Ghost& g = ghost({float(i) * 2 - 2, 0, -4});
        order.push_back(&g);
        touch(g);
        finishCatch(g);
    }
    for (int i = 0; i < 4; ++i) sucker->DropGhost();  // the fourth finds the tank empty
    ASSERT_EQ(events->dropped.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(events->dropped[i].sameTarget(order[2 - i])) << "drop " << i;
    EXPECT_EQ(sucker->ghostsInBackpack, 0);
    EXPECT_EQ(events->backpack.back().count, 0);
    // A dropped ghost's Ref is checked only after a frame has been stepped, so that the
    // destruction has been carried out.
    step(1);
    for (const auto& g : order) EXPECT_FALSE(g) << "the dropped ghost's component is destroyed";
}

// The latest catch has no capsule yet. If a drop went ahead now, the only capsule to remove would
// be the earlier ghost's, so the call must change nothing until the shrinking ends.
TEST_F(GhostSuckerTest, ADropWaitsWhileTheLatestCatchIsStillShrinking) {
    buildCone(90);
    gs::Ghost& done = ghost({2, 0, -4}, &common);
    touch(done);
    finishCatch(done);
    gs::Ghost& shrinking = ghost({-2, 0, -4}, &rare);
    touch(shrinking);
    step(1);
    EXPECT_FALSE(sucker->CanDropGhost());
    sucker->DropGhost();
    EXPECT_EQ(sucker->GhostsCaught(), 2) << "nothing dropped";
    EXPECT_EQ(tank->childCount(), 1u) << "the finished ghost's capsule stays";
    EXPECT_FALSE(capsulesInTank()[0]->IsLeaving());
    finishCatch(shrinking);
    EXPECT_TRUE(sucker->CanDropGhost());
    sucker->DropGhost();
    ASSERT_EQ(capsulesInTank().size(), 1u);
    EXPECT_EQ(capsulesInTank()[0]->data->color, common.color) << "the rare ghost's own capsule left";
}

// Capsules enter the tank in the order catches end, but drops follow the order of contact. Here
// the last ghost touched owns the first capsule, so taking the newest capsule would remove the
// wrong one; each ghost has to lead to its own.
TEST_F(GhostSuckerTest, CatchesEndingOutOfOrderDropTheirOwnCapsules) {
    buildCone(90);
    // Touched first but never sucked: it waits 0.2 s before shrinking. The
    // second was sucked long enough to shrink at once, so it ends first.
    gs::Ghost& slow = ghost({2, 0, -4}, &common);
    gs::Ghost& fast = ghost({-2, 0, -4}, &rare);
    touch(slow);
    // The pull state is set by hand, because a ghost behind the nozzle is never sucked by the
    // cone.
    fast.beingSucked = true;
    fast.beingSuckedTimer = 1;
    touch(fast);
    finishCatch(slow);
    ASSERT_TRUE(fast.catched);
    ASSERT_EQ(capsulesInTank()[0]->data->color, rare.color) << "the fast catch's capsule came first";
    sucker->DropGhost();  // the fast one, caught last
    ASSERT_EQ(capsulesInTank().size(), 1u);
    EXPECT_EQ(capsulesInTank()[0]->data->color, common.color);
}

// ---- upgrades -----------------------------------------------------------------

TEST_F(GhostSuckerTest, FollowsTheSuckRadiusTableAcrossItsLevels) {
    build({.suckRadius = {4, 5, 6, 7}});
    auto& save = world->createEntity("Save").addComponent<gs::SaveLoadManager>();
    const float angles[] = {30, 50, 70, 90};
    const float scales[] = {1, 4.0f / 3, 5.0f / 3, 2};
    for (int level = 0; level < 4; ++level) {
        // Saving the level does not by itself tell the vacuum; the OnUpgrade call that follows
        // makes it read the level again.
        save.SetUpgrade(gs::UpgradeType::SuckRadius, level);
        sucker->OnUpgrade(gs::UpgradeType::SuckRadius);
        EXPECT_FLOAT_EQ(sucker->suckRadius, 4.0f + float(level)) << "level " << level;
        EXPECT_NEAR(sucker->suckAngle, angles[level], 1e-4f) << "level " << level;
        EXPECT_NEAR(sucker->mouthScale, scales[level], 1e-5f) << "level " << level;
        EXPECT_FLOAT_EQ(effect->localScale().z, (4.0f + float(level)) * 0.5f);
    }
    // The target scale changes at once, but the mouth grows towards it over several frames.
    step(30);
    EXPECT_NEAR(mouth->localScale().x, 2, 1e-5f) << "the nozzle grows to the last scale";
}

// A single row leaves no steps to spread the range over: rows minus one is zero, and dividing
// level 0 by it would give NaN. The low ends, 30 degrees and scale 1, must come out instead.
TEST_F(GhostSuckerTest, ASuckTableOfOneRowKeepsTheLevelZeroConeAndNozzle) {
    build({.suckRadius = {5}});
    EXPECT_EQ(sucker->suckUpgradeCount, 1);
    EXPECT_FLOAT_EQ(sucker->suckAngle, 30);
    EXPECT_FLOAT_EQ(sucker->mouthScale, 1);
    EXPECT_FLOAT_EQ(sucker->suckRadius, 5);
}

TEST_F(GhostSuckerTest, ATankUpgradeReportsTheNewCapacityAtOnce) {
    build({.tankCapacity = {2, 4}});
    ASSERT_EQ(events->backpack.back().capacity, 2) << "reported at start";
    auto& save = world->createEntity("Save").addComponent<gs::SaveLoadManager>();
    save.SetUpgrade(gs::UpgradeType::TankCapacity, 1);
    // The number of reports is compared, because a needless report with unchanged values would not
    // show in the last entry.
    const size_t before = events->backpack.size();
    sucker->OnUpgrade(gs::UpgradeType::RopeLength);
    EXPECT_EQ(events->backpack.size(), before) << "the rope's upgrade is not the vacuum's";
    sucker->OnUpgrade(gs::UpgradeType::TankCapacity);
    EXPECT_EQ(sucker->tankCapacity, 4);
    EXPECT_EQ(events->backpack.back().capacity, 4);
}

// No frame is stepped, so the start task has not read the capacity yet. Zero ghosts in a tank of
// zero already counts as full, and that is what refuses early contacts.
TEST_F(GhostSuckerTest, BeforeItsStartTaskTheVacuumCatchesNothing) {
    eng::World& w = newWorld();
    eng::Entity& e = w.createEntity("Vacuum");
    auto& s = e.addComponent<gs::GhostSucker>();
    EXPECT_EQ(s.tankCapacity, 0);
    EXPECT_TRUE(s.Full());
}

}  // namespace
