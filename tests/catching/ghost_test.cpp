// A ghost: its catch timing, its sucked state, its colour, its facing and its
// rest at the spot where it was placed.
#include <gtest/gtest.h>

#include "catching/catching_rig.h"
#include "common/case_name.h"
#include "platform/anim/animator_controller.h"
#include "platform/physics/motion_math.h"

namespace {

using gstest::CatchingRig;
using gstest::kFrameTime;

// Places ghosts in a test world, pulls them with SetSucked or catches them with touch, steps
// frames and reads back their state, pose, colour and paused hooks. Each test calls build first,
// because the ghosts and the player are placed in the world it sets up. A request made through
// SetSucked is taken in the late hook, so a step lies between asking and checking. A touch marks
// the ghost caught at once, while the shrinking and its announcement need further frames. Ghosts
// placed 30 units out are beyond the vacuum's cone, which leaves the test in charge of their
// sucked state.
class GhostTest : public CatchingRig {};

struct CatchTimingCase {
    const char* name;
    bool sucked;
    float suckedFor;  // seconds in the sucked state when the contact comes
    // What is left of the first 0.2 s in the sucked state, if anything, plus 0.3 s of shrinking.
    float expected;   // seconds from the contact to OnCaughtGhost
};

class CatchTiming : public GhostTest, public ::testing::WithParamInterface<CatchTimingCase> {};

TEST_P(CatchTiming, ShrinksOnlyAfterAtLeastAFifthOfASecondSucked) {
    build({});
    gs::Ghost& g = ghost({3, 0, -3});
    // Both flags get the same value so that no change is pending; a pending one would restart the
    // timer set below.
    g.beingSucked = g.newBeingSuckedState = GetParam().sucked;
    g.beingSuckedTimer = GetParam().suckedFor;
    const double contact = eng::Time::time;
    touch(g);
    EXPECT_TRUE(g.caught);
    stepUntil([&] { return !events->caughtAt.empty(); });
    ASSERT_EQ(events->caughtAt.size(), 1u);
    // The catch can end only on a frame, so it may be one frame late; the extra hundredth absorbs
    // rounding.
    EXPECT_NEAR(events->caughtAt[0] - contact, GetParam().expected, kFrameTime * 1.01);
    EXPECT_TRUE(g.catched);
    EXPECT_FALSE(g.entity().activeSelf());
    EXPECT_TRUE(g.rb->isKinematic);
    EXPECT_EQ(g.entity().localPosition(), eng::Vec3(0)) << "on the suck point";
}

// A ghost sucked for 0.05 s still owes 0.15 s, and with 0.3 s of shrinking that makes 0.45. One
// never sucked starts counting at the contact: 0.2 + 0.3 = 0.5. From 0.2 s on nothing is owed, so
// a full second gives 0.3 as well.
INSTANTIATE_TEST_SUITE_P(Ghost, CatchTiming,
                         ::testing::Values(CatchTimingCase{"NeverSucked", false, 0, 0.5f},
                                           CatchTimingCase{"SuckedBriefly", true, 0.05f, 0.45f},
                                           CatchTimingCase{"SuckedLongEnough", true, 0.2f, 0.3f},
                                           CatchTimingCase{"SuckedLonger", true, 1.0f, 0.3f}),
                         gstest::CaseName());

// Listeners of OnCaughtGhost see the ghost still active.
class ActiveAtCatch : public eng::Component {
public:
    // One entry for each announcement, so comparing the whole list also checks how often the event
    // came.
    std::vector<bool> seen;
    void Awake() override { gs::GameEvents::OnCaughtGhost.add<&ActiveAtCatch::On>(this); }
    // The event keeps a handler bound to this component, so it has to be taken off before the
    // component goes.
    void OnDestroy() override { gs::GameEvents::OnCaughtGhost.remove<&ActiveAtCatch::On>(this); }
    void On(eng::Ref<gs::Ghost> g) { seen.push_back(g && g->entity().activeInHierarchy()); }
};

TEST_F(GhostTest, ACatchKeepsTheWorldPoseAndIsAnnouncedWhileStillActive) {
    build({});
    auto& listener = world->createEntity("Listener").addComponent<ActiveAtCatch>();
    player->setPosition({1, 0, 1});
    gs::Ghost& g = ghost({3, 2, -3});
    // World position, taken before the contact: the parent changes to the suck point, yet the
    // ghost must not jump.
    const eng::Vec3 before = g.entity().position();
    touch(g);
    EXPECT_EQ(g.entity().parent(), suckPoint);
    EXPECT_NEAR(glm::distance(g.entity().position(), before), 0, 1e-5f);
    EXPECT_FLOAT_EQ(g.rb->drag, 10);
    touch(g);  // a second contact does not restart anything
    // The count rises at the contact, not at the end of the shrink, so a repeated contact would
    // show here as 2.
    EXPECT_EQ(sucker->GhostsCaught(), 1);
    stepUntil([&] { return g.catched; });
    EXPECT_EQ(listener.seen, std::vector<bool>{true});
}

TEST_F(GhostTest, TheSuckedStateChangesInTheLateHookAndFreezesOnceCaught) {
    build({});
    gs::Ghost& g = ghost({30, 0, 30});  // out of the cone's reach
    // Only records the request; beingSucked stays as it was until the late hook of the next frame.
    g.SetSucked(true);
    EXPECT_FALSE(g.beingSucked);
    step(1);
    EXPECT_TRUE(g.beingSucked);
    // The step before took the change with the timer at zero, so these six frames are exactly what
    // it has counted.
    step(6);
    EXPECT_NEAR(g.beingSuckedTimer, 6 * kFrameTime, 1e-4f);
    g.SetSucked(false);
    step(1);
    EXPECT_FALSE(g.beingSucked);
    EXPECT_EQ(g.beingSuckedTimer, 0) << "restarts on every change and stands still while not sucked";
    step(3);
    EXPECT_EQ(g.beingSuckedTimer, 0);
    // Caught while free: the catch's own request turns it sucked; later ones are ignored.
    touch(g);
    g.SetSucked(false);
    step(1);
    EXPECT_TRUE(g.beingSucked);
}

TEST_F(GhostTest, TheAnimationFollowsTheSuckedStateAndStaysOnWhileCaught) {
    build({});
    eng::Entity& e = world->createEntity("Animated");
    e.setPosition({30, 0, 30});
    e.addComponent<eng::Rigidbody>().useGravity = false;
    eng::Entity& model = child(e, "Model");
    auto& animator = model.addComponent<eng::Animator>();
    animator.controller = eng::AssetStore::instance().loadAsset<eng::AnimatorController>("catching/design/hover.json");
    e.addComponent<eng::SphereCollider>();
    e.addComponent<gs::Hitbox>();
    // Added last: the Ghost has already picked up the animator on its child when addComponent
    // returns, as the next check shows.
    auto& g = e.addComponent<gs::Ghost>();
    ASSERT_EQ(g.anim.get(), &animator);
    g.SetSucked(true);
    step(1);
    EXPECT_TRUE(animator.GetBool("Sucked"));
    g.SetSucked(false);
    step(1);
    EXPECT_FALSE(animator.GetBool("Sucked"));
    touch(g);
    g.SetSucked(false);
    // Three frames are well inside the half second that a ghost not sucked before needs, so it is
    // still shrinking here.
    step(3);
    EXPECT_TRUE(animator.GetBool("Sucked")) << "on while it shrinks";
}

TEST_F(GhostTest, TheColourOverridesSlotZeroOnly) {
    build({});
    struct Case {
        const char* name;
        bool rarity, useAlt;
        eng::Color expected;
    } cases[] = {{"rarity", true, false, common.color},
                 {"alt wins over the rarity", true, true, {1, 0, 1, 1}},
                 {"neither: opaque black", false, false, {0, 0, 0, 1}}};
    for (const Case& c : cases) {
        eng::Entity& e = world->createEntity("Painted");
        auto& body = e.addComponent<eng::Rigidbody>();
        body.useGravity = false;
        eng::Entity& model = child(e, "Model");
        auto& renderer = model.addComponent<eng::MeshRenderer>();
        renderer.materials.resize(2);
        // Read before the ghost exists, to have the untouched colour of slot 1 for comparison.
        const eng::Color second = renderer.effectiveBaseColor(1);
        auto& g = world->addComponent<gs::Ghost>(e);
        g.AltColor = {1, 0, 1, 1};
        g.UseAltColor = c.useAlt;
        // SetRarity paints as well, so the alternative colour and its switch are set before it.
        // Without a rarity the painting is asked for directly.
        if (c.rarity) g.SetRarity(eng::AssetRef<gs::RarityData>(std::make_shared<gs::RarityData>(common), "r"));
        else g.SetGhostColor();
        EXPECT_EQ(renderer.effectiveBaseColor(0), c.expected) << c.name;
        EXPECT_EQ(renderer.effectiveBaseColor(1), second) << c.name << ": slot 1 keeps its own";
    }
}

TEST_F(GhostTest, TurnsBackToItsStartRotationAtFiveHundredDegreesASecond) {
    build({});
    gs::Ghost& g = ghost({30, 0, 30});
    g.entity().setRotation(eng::quatFromEuler({0, 90, 0}));
    step(6);  // 0.1 s: 50 degrees
    EXPECT_NEAR(eng::QuatAngle(g.entity().rotation(), g.startRotation), 40, 0.5f);
    // Twelve more frames allow 100 degrees while only 40 are left, so a turn that did not stop at
    // its target would show.
    step(12);
    EXPECT_NEAR(eng::QuatAngle(g.entity().rotation(), g.startRotation), 0, 1e-3f) << "and stops there";
}

TEST_F(GhostTest, ASuckedGhostTurnsItsBackOnThePlayerUnlessRightAboveThem) {
    build({});
    player->addComponent<gs::PlayerController>();
    gs::Ghost& away = ghost({30, 0, 30});
    gs::Ghost& above = ghost({0, 5, 0});
    // Turned away from its start first; otherwise a ghost that did not turn at all would pass the
    // last check.
    above.entity().setRotation(eng::quatFromEuler({0, 90, 0}));
    away.SetSucked(true);
    above.SetSucked(true);
    // Half a second at 500 degrees a second is 250 degrees, enough for the longest possible turn
    // of 180.
    step(30);
    EXPECT_EQ(away.player.get(), gs::PlayerController::instance.get());
    // The facing is the horizontal direction from the player to the ghost: from the origin to (30,
    // 0, 30), normalised.
    EXPECT_NEAR(glm::distance(away.entity().forward(), glm::normalize(eng::Vec3(1, 0, 1))), 0, 1e-4f);
    EXPECT_NEAR(eng::QuatAngle(above.entity().rotation(), above.startRotation), 0, 1e-3f)
        << "no horizontal offset: no direction, back to the start rotation";
}

TEST_F(GhostTest, AFreeGhostFacingItsPlaceLeavesTheFrameWalkUntilPulledAndComesBackAfter) {
    build({});
    player->addComponent<gs::PlayerController>();
    gs::Ghost& g = ghost({30, 0, 30});
    // The first frame finds no request and no rotation to undo, and both hooks pause.
    step(1);
    EXPECT_TRUE(g.hooksPaused(eng::kHookUpdate | eng::kHookLateUpdate));
    // Must wake the paused late hook, or the request would never be taken.
    g.SetSucked(true);
    step(30);
    EXPECT_FALSE(g.hooksPaused(eng::kHookUpdate)) << "turning its back on the player";
    EXPECT_TRUE(g.hooksPaused(eng::kHookLateUpdate)) << "the request was taken";
    EXPECT_GT(g.beingSuckedTimer, 0.4f);
    // Its back to the player means facing along the diagonal, 45 degrees from the z axis; 30
    // leaves a margin.
    EXPECT_GT(eng::QuatAngle(g.entity().rotation(), g.startRotation), 30.0f);
    g.SetSucked(false);
    step(60);  // 500 degrees a second: home well within a second
    EXPECT_NEAR(eng::QuatAngle(g.entity().rotation(), g.startRotation), 0, 1e-3f);
    EXPECT_TRUE(g.hooksPaused(eng::kHookUpdate | eng::kHookLateUpdate));
    // A catch wakes the frame hook even with no pull before it.
    gs::Ghost& other = ghost({-30, 0, 30});
    // Lets the ghost settle and pause its hooks, so that the contact has something to wake.
    step(1);
    touch(other);
    step(1);
    EXPECT_TRUE(other.beingSucked);
    EXPECT_GT(eng::QuatAngle(other.entity().rotation(), other.startRotation), 0.0f);
}

TEST_F(GhostTest, AGhostAtRestLetsItsBodySleep) {
    build({});
    gs::Ghost& g = ghost({30, 0, 30});
    step(200);  // over three seconds with no force and no rotation written
    EXPECT_TRUE(g.rb->IsSleeping());
    EXPECT_EQ(g.entity().position(), g.startingPosition);
}

TEST_F(GhostTest, ADisplacedGhostSpringsBackTowardsItsPlace) {
    build({});
    gs::Ghost& g = ghost({30, 0, 30});
    g.entity().setPosition({31, 0, 30});
    // Two frames let the spring act; the ghost was moved towards +x, so its pull shows as a
    // negative x velocity.
    step(2);
    EXPECT_LT(g.rb->velocity.x, 0);
    step(600);
    EXPECT_NEAR(glm::distance(g.entity().position(), g.startingPosition), 0, 0.05f);
}

TEST_F(GhostTest, AGhostMovedWhileAsleepSpringsBackToo) {
    build({});
    gs::Ghost& g = ghost({30, 0, 30});
    step(200);
    ASSERT_TRUE(g.rb->IsSleeping());
    EXPECT_TRUE(g.hooksPaused(eng::kHookFixedUpdate)) << "at rest, the spring has nothing to do";
    // Moves the entity without touching the body, so the move itself has to end both the sleep and
    // the pause of the fixed hook.
    g.entity().setPosition({30, 0, 31});
    step(2);
    EXPECT_LT(g.rb->velocity.z, 0);
    step(600);
    EXPECT_NEAR(glm::distance(g.entity().position(), g.startingPosition), 0, 0.05f);
}

TEST_F(GhostTest, CoinValueComesFromTheRarityAndIsZeroWithoutOne) {
    build({});
    gs::RarityData rich = common;
    // Both numbers differ from zero and from each other, so the result tells which one was paid:
    // 5, not 6.
    rich.money = {5, 6};
    EXPECT_EQ(ghost({30, 0, 30}, &rich).GetCoinValue(), 5);
    EXPECT_EQ(ghost({30, 0, 31}).GetCoinValue(), 0);
}

}  // namespace
