// A capsule: its pop-in, its colour, and its jump from the tank onto the sell zone.
#include <gtest/gtest.h>

#include <cmath>

#include "catching/catching_rig.h"
#include "common/case_name.h"

namespace {

using gstest::CatchingRig;
using gstest::kFrameTime;

// Follows a capsule from its pop-in in the tank to its landing on the sell zone. The helper
// instantiates the template under the tank without a catch, so the tests control its duration and
// colour and no ghost is involved. Timings are measured by stepping frames and comparing game
// time, so each is accurate to about one frame. The leaving tests then read what the rig's event
// recorder stored while the capsule still existed.
class GhostCapsuleTest : public CatchingRig {
protected:
    // A capsule made in the tank as the vacuum makes one, popped in.
    gs::GhostCapsule& capsule(float animationDuration = 0.25f) {
        eng::Entity& e = world->instantiate(sucker->ghostCapsuleTemplate, tank);
        e.setLocalPosition({0, 0.3f, 0});
        auto& c = *e.getComponent<gs::GhostCapsule>();
        // Duration and data are set before any frame is stepped, so they are in place when the
        // start hook runs.
        c.animationDuration = animationDuration;
        c.data = eng::AssetRef<gs::RarityData>(std::make_shared<gs::RarityData>(rare), "rare");
        return c;
    }
    // Seconds from `since` until the first frame in which `changed` holds.
    template <class Pred>
    double secondsUntil(Pred changed, double since) {
        // After 120 frames this returns anyway, and the time it then reports fails the caller's
        // range check.
        stepUntil(changed, 120);
        return eng::Time::time - since;
    }
};

TEST_F(GhostCapsuleTest, PopsInFromNothingToFullSizeInItsAnimationDuration) {
    build({});
    gs::GhostCapsule& c = capsule();
    step(1);  // start hook
    EXPECT_EQ(c.entity().localScale(), eng::Vec3(0));
    const double start = eng::Time::time;
    const double took = secondsUntil(
        [&] {
            const eng::Vec3 s = c.entity().localScale();
            // The end scale must be exactly 1, not close to it; z may also be -1, a mirrored
            // capsule.
            return s.x == 1 && s.y == 1 && std::fabs(s.z) == 1;
        },
        start);
    EXPECT_NEAR(took, 0.25, kFrameTime * 1.01);
}

TEST_F(GhostCapsuleTest, TakesItsRarityColourOverItsOverridesOnEverySlotOnce) {
    build({});
    gs::GhostCapsule& c = capsule();
    step(1);
    eng::MeshRenderer& r = *c.mesh;
    EXPECT_EQ(r.effectiveBaseColor(0), rare.color);
    EXPECT_EQ(r.effectiveBaseColor(1), rare.color);
    // Swapping the data after the first frame shows whether the colour is read again later.
    c.data = eng::AssetRef<gs::RarityData>(std::make_shared<gs::RarityData>(common), "common");
    step(1);
    EXPECT_EQ(r.effectiveBaseColor(0), rare.color) << "the colour is taken once";
}

TEST_F(GhostCapsuleTest, CapsulesOfOneTankAnimateOutOfStep) {
    build({});
    gs::GhostCapsule& a = capsule();
    gs::GhostCapsule& b = capsule();
    step(1);
    const float ta = a.animator->normalizedTime(), tb = b.animator->normalizedTime();
    EXPECT_NE(ta, tb);
    EXPECT_GT(ta + tb, 2 * kFrameTime) << "restarted at random points, not at the start";
}

struct LeaveCase {
    const char* name;
    float animationDuration;
    double shrinkStarts;  // seconds after Destroy
};

class CapsuleLeaving : public GhostCapsuleTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(CapsuleLeaving, JumpsOntoTheZoneShrinksWithTheJumpAndIsAnnouncedBeforeItGoes) {
    build({});
    gs::GhostCapsule& c = capsule(GetParam().animationDuration);
    step(40);  // popped in
    const eng::Vec3 worldBefore = c.entity().position();
    // The capsule is gone by the end of the test, so its disappearance is checked through a Ref.
    const eng::Ref<eng::Entity> entity = c.entityRef();
    const double destroyedAt = eng::Time::time;
    c.Destroy();
    EXPECT_EQ(tank->childCount(), 0u) << "out of the tank at once";
    EXPECT_EQ(c.entity().parent(), nullptr);
    EXPECT_NEAR(glm::distance(c.entity().position(), worldBefore), 0, 1e-5f);
    const float fullX = c.entity().localScale().x;
    // The event list is tested first, so the scale is no longer read once the capsule has been
    // announced as gone.
    const double shrinkStarts =
        secondsUntil([&] { return events->capsuleGoneAt.size() || entity->localScale().x != fullX; }, destroyedAt);
    EXPECT_NEAR(shrinkStarts, GetParam().shrinkStarts, kFrameTime * 1.01);
    stepUntil([&] { return !events->capsuleGoneAt.empty(); });
    ASSERT_EQ(events->capsuleGoneAt.size(), 1u);
    EXPECT_NEAR(events->capsuleGoneAt[0] - destroyedAt, 0.5, kFrameTime * 1.01);
    EXPECT_TRUE(events->capsuleAliveAtEvent[0]);
    // The zone stands at (40, 3, 40); the capsule lands at its x and z, at -0.5.
    EXPECT_NEAR(glm::distance(events->capsuleAt[0], eng::Vec3(40, -0.5f, 40)), 0, 1e-4f);
    EXPECT_EQ(events->capsuleColor[0], rare.color);
    step(1);
    EXPECT_FALSE(entity) << "destroyed once the listeners returned";
}

// The jump lasts 0.5 s and the shrink ends with it, so it starts at 0.5 minus the duration: 0.5 -
// 0.25 = 0.25 s. A duration of 0.5 starts it at once, which first shows one frame later.
INSTANTIATE_TEST_SUITE_P(Capsule, CapsuleLeaving,
                         ::testing::Values(LeaveCase{"DefaultDuration", 0.25f, 0.25},
                                           LeaveCase{"LongestDuration", 0.5f, kFrameTime}),
                         gstest::CaseName());

TEST_F(GhostCapsuleTest, ADropDuringThePopInStillEndsOnce) {
    build({});
    gs::GhostCapsule& c = capsule();
    step(3);
    c.Destroy();
    c.Destroy();
    stepUntil([&] { return !events->capsuleGoneAt.empty(); });
    // Further frames give a second, later announcement the chance to appear.
    step(30);
    EXPECT_EQ(events->capsuleGoneAt.size(), 1u);
}

}  // namespace
