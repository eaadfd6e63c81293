#include "platform/anim/animator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "alloc_counter.h"
#include "common/log_capture.h"
#include "common/temp_dir.h"
#include "common/test_components.h"
#include "platform/anim/animation_types.h"
#include "platform/scene/data_error.h"

namespace gstest {
namespace {

using eng::Animator;
using eng::AnimatorController;
using eng::Entity;
using eng::LocalPose;
using eng::Quat;
using eng::Vec3;

// A power of two, so that state time adds up exactly and exit times land on
// known frames: the 0.5 s "Hit" clip lasts 8 frames, the 2 s "Idle" loop 32.
constexpr float kDt = 1.0f / 16.0f;

void expectNear(Vec3 actual, Vec3 expected, const char* what = "") {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// Same rotation, whichever sign the quaternion has.
void expectSameRotation(Quat actual, Quat expected, const char* what = "") {
    EXPECT_NEAR(std::fabs(glm::dot(actual, expected)), 1.0f, 1e-5f) << what;
}

Quat degreesAbout(float degrees, Vec3 axis) { return glm::angleAxis(degrees * eng::kDeg2Rad, axis); }

class AnimatorTest : public testing::Test {
protected:
    void SetUp() override {
        eng::registerAnimationTypes();
        resetTestState();
    }
    void TearDown() override { resetTestState(); }

    // The ghost of tests/fixtures/platform/animation: Ghost > Body > Head, its
    // animator playing animation/ghost.json. Started by one frame.
    Animator& spawnGhost() {
        Entity& root = world.instantiate(eng::AssetStore::instance().loadTemplate("animation/ghost_model.json"));
        ghost = &root;
        body = root.find("Body");
        head = root.find("Body/Head");
        Animator* a = root.getComponent<Animator>();
        EXPECT_NE(a, nullptr);
        step();
        return *a;
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.runFrame(kDt);
    }

    FixtureAssets assets;
    LogCapture log;
    eng::World world;
    Entity* ghost = nullptr;
    Entity* body = nullptr;
    Entity* head = nullptr;
};

// ---- transitions ------------------------------------------------------------------

TEST_F(AnimatorTest, TriggerTakesItsTransitionOnceAndIsConsumed) {
    Animator& a = spawnGhost();
    EXPECT_EQ(a.currentStateName(), "Idle");
    a.SetTrigger("Hit");
    EXPECT_TRUE(a.GetBool("Hit"));
    step();
    EXPECT_EQ(a.currentStateName(), "Hit");
    EXPECT_FLOAT_EQ(a.normalizedTime(), 0.0f);
    EXPECT_FALSE(a.GetBool("Hit")) << "taking the transition resets its trigger";
    step();
    EXPECT_FLOAT_EQ(a.normalizedTime(), 0.125f) << "a consumed trigger must not restart the state";
    // The any-state "Hit" transition may restart its own state, but only when set again.
    a.SetTrigger("Hit");
    step();
    EXPECT_EQ(a.currentStateName(), "Hit");
    EXPECT_FLOAT_EQ(a.normalizedTime(), 0.0f);
}

TEST_F(AnimatorTest, TriggerNoTransitionTakesWaitsUntilOneDoes) {
    Animator& a = spawnGhost();
    a.SetTrigger("Pop");  // only Move -> Pop uses it
    step(3);
    EXPECT_EQ(a.currentStateName(), "Idle");
    EXPECT_TRUE(a.GetBool("Pop"));
    a.SetBool("Moving", true);
    step();
    EXPECT_EQ(a.currentStateName(), "Move");
    step();
    EXPECT_EQ(a.currentStateName(), "Pop");
    EXPECT_FALSE(a.GetBool("Pop"));

    // A reset trigger is gone before anything can take it.
    a.Play("Move");
    a.SetTrigger("Pop");
    a.ResetTrigger("Pop");
    step();
    EXPECT_EQ(a.currentStateName(), "Move");
}

TEST_F(AnimatorTest, BoolAndFloatConditionsFollowTheirValues) {
    Animator& a = spawnGhost();
    a.SetBool("Moving", true);
    EXPECT_TRUE(a.GetBool("Moving"));
    step();
    EXPECT_EQ(a.currentStateName(), "Move");
    a.SetFloat("Speed", 3.0f);  // "greater": 3 is strict
    step();
    EXPECT_EQ(a.currentStateName(), "Move");
    a.SetFloat("Speed", 5.0f);
    step();
    EXPECT_EQ(a.currentStateName(), "Run");
    a.SetFloat("Speed", 1.0f);
    step();
    EXPECT_EQ(a.currentStateName(), "Move");
    a.SetBool("Moving", false);  // Move -> Idle wants the value false
    step();
    EXPECT_EQ(a.currentStateName(), "Idle");
}

TEST_F(AnimatorTest, AnyStateTransitionsLeaveEveryStateAndComeFirst) {
    Animator& a = spawnGhost();
    for (const char* from : {"Idle", "Move", "Run", "Pop", "Fidget"}) {
        a.Play(from, 0.5f);
        a.SetBool("Moving", true);  // keeps Move where it is
        a.SetTrigger("Hit");
        step();
        EXPECT_EQ(a.currentStateName(), "Hit") << "from " << from;
    }
    // Both set in Move: the any-state one wins and the other trigger waits.
    a.Play("Move");
    a.SetTrigger("Pop");
    a.SetTrigger("Hit");
    step();
    EXPECT_EQ(a.currentStateName(), "Hit");
    EXPECT_TRUE(a.GetBool("Pop"));
}

TEST_F(AnimatorTest, AnyStateTransitionOnABoolDoesNotRestartItsStateEveryFrame) {
    Animator& a = spawnGhost();
    a.SetBool("Caught", true);
    step();
    EXPECT_EQ(a.currentStateName(), "Sucked");
    step(4);
    EXPECT_EQ(a.currentStateName(), "Sucked");
    EXPECT_FLOAT_EQ(a.normalizedTime(), 4 * kDt);
    a.SetBool("Caught", false);
    step();
    EXPECT_EQ(a.currentStateName(), "Idle");
}

TEST_F(AnimatorTest, ExitTimeOfAStateThatDoesNotLoop) {
    Animator& a = spawnGhost();
    a.SetTrigger("Hit");
    step();
    step(7);
    EXPECT_EQ(a.currentStateName(), "Hit");
    EXPECT_FLOAT_EQ(a.normalizedTime(), 0.875f);
    step();
    EXPECT_EQ(a.currentStateName(), "Idle");
}

TEST_F(AnimatorTest, ExitTimeOfALoopingStateWaitsForTheNextPass) {
    Animator& a = spawnGhost();
    // Idle -> Fidget: exit time 0.5 and Bored. Past 0.5 already, so the next
    // chance is at 1.5: 29 frames of 1/32 loop each from 0.6.
    a.Play("Idle", 0.6f);
    a.SetBool("Bored", true);
    step(28);
    EXPECT_EQ(a.currentStateName(), "Idle");
    step();
    EXPECT_EQ(a.currentStateName(), "Fidget");
}

TEST_F(AnimatorTest, PlayJumpsOrRestartsAtANormalizedTime) {
    Animator& a = spawnGhost();
    a.Play("Hit", 0.5f);
    EXPECT_EQ(a.currentStateName(), "Hit");
    EXPECT_FLOAT_EQ(a.normalizedTime(), 0.5f);
    step();
    EXPECT_FLOAT_EQ(a.normalizedTime(), 0.625f);
    // Shake peaks at 0.2 along x at half time and falls back linearly.
    expectNear(body->localPosition(), {0.15f, 1, 0});

    a.Play(a.currentStateName(), 0);
    EXPECT_FLOAT_EQ(a.normalizedTime(), 0.0f);
    step();
    EXPECT_FLOAT_EQ(a.normalizedTime(), 0.125f);
    expectNear(body->localPosition(), {0.05f, 1, 0});

    a.Play("Nowhere");
    a.Play("Nowhere", 0.5f);
    EXPECT_EQ(a.currentStateName(), "Hit");
    EXPECT_EQ(log.countChannel(eng::LogChannel::Warning), 1);
    EXPECT_TRUE(log.contains("no state \"Nowhere\" in animation/ghost.json"));
}

TEST_F(AnimatorTest, CrossFadeBlendsFromThePoseOnScreen) {
    Animator& a = spawnGhost();
    a.SetBool("Moving", true);
    a.Play("Move", 0.1875f);
    step();  // squash at its peak: scale 2 * (1/sqrt(1.2), 1.2, 1/sqrt(1.2))
    const Vec3 squashed = body->localScale();
    a.SetFloat("Speed", 5);
    step();  // Move -> Run, fading over 0.25 s = 4 frames
    EXPECT_EQ(a.currentStateName(), "Run");
    EXPECT_TRUE(a.isInTransition());
    expectNear(body->localScale(), squashed, "no pop at the transition");
    step(2);  // halfway: Run bobs +0.5 at 0.125 s, the old pose had no bob
    expectNear(body->localPosition(), {0, 1.25f, 0});
    expectNear(body->localScale(), glm::mix(squashed, Vec3(2), 0.5f));
    step(2);
    EXPECT_FALSE(a.isInTransition());
    expectNear(body->localPosition(), {0, 1, 0});
    expectNear(body->localScale(), Vec3(2));
}

// A cross-fade's first frame shows exactly the pose written before it, however
// that pose came about: the rest pose before any frame, a blend cut short by
// another transition, or a blend that Play cancelled.
TEST_F(AnimatorTest, CrossFadeStartsFromThePoseLastWritten) {
    Animator& a = spawnGhost();
    auto fading = std::make_shared<AnimatorController>(*a.controller);
    eng::AnimatorTransition& runToMove = fading->transitions[7];
    ASSERT_EQ(runToMove.from + ">" + runToMove.to, "Run>Move");
    runToMove.duration = 0.25f;
    a.controller = eng::AssetRef<AnimatorController>(fading, "fading.json");
    struct Shown {
        Vec3 position, scale;
        Quat rotation;
    };
    auto shown = [&] { return Shown{body->localPosition(), body->localScale(), body->localRotation()}; };
    auto expectShown = [&](const Shown& s, const char* what) {
        expectNear(body->localPosition(), s.position, what);
        expectNear(body->localScale(), s.scale, what);
        expectSameRotation(body->localRotation(), s.rotation, what);
    };
    a.Play("Move", 0.25f);  // squash at its peak, but nothing written yet
    const Shown rest = shown();  // the new controller put the old one's parts back
    a.SetBool("Moving", true);
    a.SetFloat("Speed", 5);
    step();  // Move -> Run at once
    ASSERT_EQ(a.currentStateName(), "Run");
    ASSERT_TRUE(a.isInTransition());
    expectShown(rest, "before any frame");

    step(2);  // halfway to Run
    const Shown halfway = shown();
    a.SetFloat("Speed", 0);
    step();  // Run -> Move, cutting the first fade short
    ASSERT_EQ(a.currentStateName(), "Move");
    ASSERT_TRUE(a.isInTransition());
    expectShown(halfway, "a blend cut short");

    step(2);
    const Shown blended = shown();
    EXPECT_NE(blended.scale, rest.scale);
    a.Play("Run", 0.5f);
    EXPECT_FALSE(a.isInTransition());
    step();  // Run -> Move again
    ASSERT_EQ(a.currentStateName(), "Move");
    ASSERT_TRUE(a.isInTransition());
    expectShown(blended, "a blend Play cancelled");
}

// ---- clips --------------------------------------------------------------------------

struct TrackCase {
    const char* name;
    eng::AnimationTrack track;
    double seconds;
    float normalized;
    LocalPose expected;  // on top of kRest below
};

const LocalPose kRest{{1, 2, 3}, degreesAbout(30, {0, 1, 0}), {2, 2, 2}};

eng::AnimationTrack makeTrack(eng::TrackKind kind, float amplitude, float frequency, Vec3 axis = {0, 1, 0}) {
    eng::AnimationTrack t;
    t.kind = kind;
    t.amplitude = amplitude;
    t.frequency = frequency;
    t.axis = axis;
    return t;
}

eng::AnimationTrack makeKeys(eng::TrackChannel channel, std::vector<eng::Keyframe> keys) {
    eng::AnimationTrack t;
    t.kind = eng::TrackKind::Keys;
    t.channel = channel;
    t.keys = std::move(keys);
    return t;
}

eng::AnimationTrack makeSpin(float degreesPerSecond) {
    eng::AnimationTrack t;
    t.kind = eng::TrackKind::Spin;
    t.degreesPerSecond = degreesPerSecond;
    return t;
}

eng::AnimationTrack withPhase(eng::AnimationTrack t, float phase) {
    t.phase = phase;
    return t;
}

LocalPose rest() { return kRest; }
LocalPose moved(Vec3 by) { return {kRest.position + by, kRest.rotation, kRest.scale}; }
LocalPose turned(Quat by) { return {kRest.position, kRest.rotation * by, kRest.scale}; }
LocalPose scaled(Vec3 by) { return {kRest.position, kRest.rotation, kRest.scale * by}; }

TEST(AnimationTrackTest, ValuesAtChosenTimesOnTopOfTheRestPose) {
    using eng::TrackChannel;
    using eng::TrackKind;
    const float side = 1.0f / std::sqrt(1.2f);
    const std::vector<eng::Keyframe> shake{{0, {0, 0, 0}}, {0.5f, {0.2f, 0, 0}}, {1, {0, 0, 0}}};
    const TrackCase cases[] = {
        // bob 0.25 at 0.5 Hz: a period of 2 s
        {"bob at a quarter period", makeTrack(TrackKind::Bob, 0.25f, 0.5f), 0.5, 0, moved({0, 0.25f, 0})},
        {"bob at half a period", makeTrack(TrackKind::Bob, 0.25f, 0.5f), 1.0, 0, rest()},
        {"bob at three quarters", makeTrack(TrackKind::Bob, 0.25f, 0.5f), 1.5, 0, moved({0, -0.25f, 0})},
        {"bob many periods on", makeTrack(TrackKind::Bob, 0.25f, 0.5f), 2000.5, 0, moved({0, 0.25f, 0})},
        {"bob a quarter cycle ahead", withPhase(makeTrack(TrackKind::Bob, 0.25f, 0.5f), 0.25f), 0, 0,
         moved({0, 0.25f, 0})},
        {"bob along another axis", makeTrack(TrackKind::Bob, 0.25f, 0.5f, {1, 0, 0}), 0.5, 0, moved({0.25f, 0, 0})},
        {"sway at a quarter period", makeTrack(TrackKind::Sway, 10, 0.5f, {0, 0, 1}), 0.5, 0,
         turned(degreesAbout(10, {0, 0, 1}))},
        {"sway at three quarters", makeTrack(TrackKind::Sway, 10, 0.5f, {0, 0, 1}), 1.5, 0,
         turned(degreesAbout(-10, {0, 0, 1}))},
        {"squash stretched", makeTrack(TrackKind::Squash, 0.2f, 1), 0.25, 0, scaled({side, 1.2f, side})},
        {"squash at rest", makeTrack(TrackKind::Squash, 0.2f, 1), 0.5, 0, rest()},
        {"spin after a second", makeSpin(90), 1.0, 0, turned(degreesAbout(90, {0, 1, 0}))},
        {"spin past a turn", makeSpin(90), 4.5, 0, turned(degreesAbout(45, {0, 1, 0}))},
        {"keys between two keys", makeKeys(TrackChannel::Position, shake), 0, 0.25f, moved({0.1f, 0, 0})},
        {"keys on a key", makeKeys(TrackChannel::Position, shake), 0, 0.5f, moved({0.2f, 0, 0})},
        {"keys falling back", makeKeys(TrackChannel::Position, shake), 0, 0.75f, moved({0.1f, 0, 0})},
        {"keys before the first key", makeKeys(TrackChannel::Position, {{0.5f, {0, 1, 0}}, {1, {0, 2, 0}}}), 0, 0.2f,
         moved({0, 1, 0})},
        {"keys of Euler rotation", makeKeys(TrackChannel::Rotation, {{0, {0, 0, 0}}, {1, {0, 90, 0}}}), 0, 0.5f,
         turned(degreesAbout(45, {0, 1, 0}))},
        {"keys of scale", makeKeys(TrackChannel::Scale, {{0, {1, 1, 1}}, {1, {0, 0, 0}}}), 0, 0.5f,
         scaled({0.5f, 0.5f, 0.5f})},
    };
    for (const TrackCase& c : cases) {
        LocalPose pose = kRest;
        c.track.apply(c.seconds, c.normalized, pose);
        expectNear(pose.position, c.expected.position, c.name);
        expectSameRotation(pose.rotation, c.expected.rotation, c.name);
        expectNear(pose.scale, c.expected.scale, c.name);
    }
}

TEST(AnimationTrackTest, SquashKeepsTheVolume) {
    const auto squash = makeTrack(eng::TrackKind::Squash, 0.3f, 1);
    for (double t : {0.1, 0.25, 0.6, 0.75}) {
        LocalPose pose;
        squash.apply(t, 0, pose);
        EXPECT_NEAR(pose.scale.x * pose.scale.y * pose.scale.z, 1.0f, 1e-5f) << "at " << t << " s";
    }
}

// Many models share a track and ask it for the same time each frame; what it
// gives back must follow the time and its settings, whichever asked before.
TEST(AnimationTrackTest, ATrackAskedAgainGivesTheValueOfTheTimeAndSettingsItIsAskedWith) {
    auto bob = makeTrack(eng::TrackKind::Bob, 0.25f, 0.5f);
    LocalPose first = kRest, second = kRest;
    bob.apply(0.5, 0, first);
    bob.apply(0.5, 0, second);
    expectNear(second.position, first.position, "the same time twice");
    LocalPose later = kRest;
    bob.apply(1.5, 0, later);
    expectNear(later.position, moved({0, -0.25f, 0}).position, "a later time");
    for (auto change : {+[](eng::AnimationTrack& t) { t.amplitude = 0.5f; },
                        +[](eng::AnimationTrack& t) { t.phase = 0.5f; },
                        +[](eng::AnimationTrack& t) { t.frequency = 1.5f; },
                        +[](eng::AnimationTrack& t) { t.axis = {1, 0, 0}; }}) {
        auto changed = bob;
        LocalPose primed = kRest, pose = kRest, fresh = kRest;
        changed.apply(1.5, 0, primed);  // its last value is the one at 1.5 s as it was
        change(changed);
        changed.apply(1.5, 0, pose);
        eng::AnimationTrack worked = makeTrack(eng::TrackKind::Bob, changed.amplitude, changed.frequency, changed.axis);
        worked.phase = changed.phase;
        worked.apply(1.5, 0, fresh);
        expectNear(pose.position, fresh.position, "a setting changed since the last time asked");
    }
}

TEST(AnimationClipTest, KeysLoopOverNormalizedTimeOrHoldTheirEnd) {
    eng::AnimationClip clip;
    clip.duration = 0.5f;
    clip.tracks.push_back(makeKeys(eng::TrackChannel::Position, {{0, {0, 0, 0}}, {1, {1, 0, 0}}}));
    clip.tracks.back().targetIndex = 0;
    LocalPose pose[1];
    clip.apply(0.625, true, pose);  // a loop and a quarter
    expectNear(pose[0].position, {0.25f, 0, 0}, "looping");
    pose[0] = {};
    clip.apply(0.5, false, pose);
    expectNear(pose[0].position, {1, 0, 0}, "held at the end");
}

// ---- the animator on a model ---------------------------------------------------------

TEST_F(AnimatorTest, AnimatesOnTopOfTheRestPoseWithoutDrift) {
    Animator& a = spawnGhost();
    ASSERT_EQ(a.currentStateName(), "Idle");
    step(7);  // 8 frames in: a quarter of Idle's 2 s period
    const Quat headRest = eng::quatFromEuler({0, 90, 0});
    for (int loop = 0; loop < 3; ++loop) {
        expectNear(body->localPosition(), {0, 1.25f, 0}, "body bob");
        expectNear(body->localScale(), Vec3(2), "body scale is not animated by Idle");
        expectSameRotation(head->localRotation(), headRest * degreesAbout(10, {0, 0, 1}), "head sway");
        step(32);
    }
    // Only what the controller animates belongs to the animator: the head's
    // position and the ghost itself stay where game code puts them.
    head->setLocalPosition({0, 0.7f, 0});
    ghost->setLocalPosition({-3, 0, 0});
    step(5);
    expectNear(head->localPosition(), {0, 0.7f, 0});
    expectNear(ghost->localPosition(), {-3, 0, 0});
}

// Models that play one clip in step share its effect, and each still moves
// from its own rest pose, whatever rest poses come between them in the walk.
// Move waits for parameters only, so the models settle in it and idle there.
TEST_F(AnimatorTest, ModelsInStepEachMoveFromTheirOwnRestPose) {
    const eng::Template model = eng::AssetStore::instance().loadTemplate("animation/ghost_model.json");
    // Powers of two, so that a body's scale over its rest scale is exact.
    const float restScales[] = {2, 4, 2, 2, 0.5f};
    std::vector<Entity*> bodies;
    std::vector<Animator*> animators;
    for (const float rest : restScales) {
        Entity& root = world.instantiate(model);
        root.find("Body")->setLocalScale(Vec3(rest));  // before the animator starts and takes its rest pose
        bodies.push_back(root.find("Body"));
        animators.push_back(root.getComponent<Animator>());
    }
    step();
    for (Animator* a : animators) a->SetBool("Moving", true);
    for (int frame = 0; frame < 6; ++frame) {
        step();
        const float factor = bodies[0]->localScale().y / restScales[0];
        for (size_t i = 0; i < bodies.size(); ++i) {
            ASSERT_EQ(animators[i]->currentStateName(), "Move");
            EXPECT_EQ(bodies[i]->localScale().y / restScales[i], factor) << "model " << i << ", frame " << frame;
        }
        if (frame > 0) {
            EXPECT_NE(factor, 1.0f) << "squashing";
        }
    }
}

// A part the current state does not move is back at its rest value to the bit
// once the state (or the blend) that moved it is over, and is then left alone
// until a state moves it again.
TEST_F(AnimatorTest, PartsTheStateDoesNotMoveGoBackToRestExactly) {
    Entity& root = world.instantiate(eng::AssetStore::instance().loadTemplate("animation/ghost_model.json"));
    body = root.find("Body");
    head = root.find("Body/Head");
    const Vec3 bodyPosition = body->localPosition(), bodyScale = body->localScale();
    const Quat headRotation = head->localRotation();
    Animator& a = *root.getComponent<Animator>();
    step(5);  // Idle: the body bobs, the head sways
    EXPECT_NE(body->localPosition(), bodyPosition);
    EXPECT_NE(head->localRotation(), headRotation);

    a.SetBool("Moving", true);
    step(3);  // Move squashes the body and nothing else
    ASSERT_EQ(a.currentStateName(), "Move");
    EXPECT_EQ(body->localPosition(), bodyPosition);
    EXPECT_EQ(head->localRotation(), headRotation);
    EXPECT_NE(body->localScale(), bodyScale);
    const Quat tilted = degreesAbout(20, {1, 0, 0});
    head->setLocalRotation(tilted);
    step(2);
    EXPECT_EQ(head->localRotation(), tilted) << "no state of the moment moves the head";

    a.SetFloat("Speed", 5);
    step(6);  // Move -> Run, blended over 4 frames; Run bobs the body
    ASSERT_EQ(a.currentStateName(), "Run");
    EXPECT_FALSE(a.isInTransition());
    EXPECT_EQ(body->localScale(), bodyScale) << "the squash blended out";
    EXPECT_EQ(head->localRotation(), headRotation) << "a blend moves every part the animator owns";
    EXPECT_NE(body->localPosition(), bodyPosition);

    a.Play("Fidget");  // a state without a clip
    step();
    EXPECT_EQ(body->localPosition(), bodyPosition);
    EXPECT_EQ(body->localScale(), bodyScale);
    EXPECT_EQ(head->localRotation(), headRotation);
}

TEST_F(AnimatorTest, MissingTargetWarnsOnceAndTheOthersStillMove) {
    Entity& root = world.createEntity("Headless");
    Entity& bodyOnly = world.createEntity("Body");
    bodyOnly.setParent(&root, false);
    Animator& a = root.addComponent<Animator>();
    a.controller = eng::AssetStore::instance().loadAsset<AnimatorController>("animation/ghost.json");
    step(8);
    EXPECT_EQ(log.countChannel(eng::LogChannel::Warning), 1);
    EXPECT_TRUE(log.contains("Animator on \"Headless\": no entity at \"Body/Head\""));
    expectNear(bodyOnly.localPosition(), {0, 0.25f, 0});
}

TEST_F(AnimatorTest, DestroyedAndDeactivatedTargetsAreLeftAlone) {
    Animator& a = spawnGhost();
    world.destroy(*head);
    step(2);
    ghost->setActive(false);
    step(3);
    world.destroy(*body);
    step();
    ghost->setActive(true);
    step(3);
    EXPECT_EQ(a.currentStateName(), "Idle");
    EXPECT_EQ(log.countChannel(eng::LogChannel::Warning), 0);
}

TEST_F(AnimatorTest, UnknownOrMistypedNamesWarnOncePerName) {
    Animator& a = spawnGhost();
    for (int i = 0; i < 3; ++i) {
        a.SetTrigger("Sneeze");
        a.SetBool("Sneeze", true);
        a.SetBool("Hit", true);  // a trigger, not a bool
        EXPECT_FALSE(a.GetBool("Nothing"));
        EXPECT_EQ(a.GetFloat("Moving"), 0.0f);  // a bool, not a float
    }
    step();
    EXPECT_EQ(a.currentStateName(), "Idle");
    EXPECT_FALSE(a.GetBool("Hit"));
    EXPECT_EQ(log.countChannel(eng::LogChannel::Warning), 4);
    EXPECT_TRUE(log.contains("no trigger \"Sneeze\" in animation/ghost.json"));
    EXPECT_TRUE(log.contains("\"Hit\" is a trigger, not a bool"));
    EXPECT_TRUE(log.contains("\"Moving\" is a bool, not a float"));
}

TEST_F(AnimatorTest, SteadyStateUpdateMakesNoHeapAllocation) {
    if (!alloc_counter::available()) GTEST_SKIP() << "allocation counting is off in sanitizer builds";
    Animator& a = spawnGhost();
    a.SetTrigger("Sneeze");  // its one warning is given before counting
    step(3);
    // Where each step of the loop ended up, kept without allocating and
    // checked afterwards, so the count is known to cover every transition.
    std::string_view seen[5];
    alloc_counter::start();
    for (int i = 0; i < 10; ++i) {
        a.Play("Idle");
        a.SetBool("Moving", true);
        step(2);
        seen[0] = a.currentStateName();
        a.SetFloat("Speed", 5);
        step(6);  // through the cross-fade
        seen[1] = a.currentStateName();
        a.SetFloat("Speed", 0);
        a.SetTrigger("Pop");
        step(2);
        seen[2] = a.currentStateName();
        a.SetTrigger("Hit");
        a.SetTrigger("Sneeze");  // warned about already
        step(9);
        seen[3] = a.currentStateName();
        a.SetBool("Moving", false);
        a.Play("Idle", 0.4f);
        a.SetBool("Bored", true);
        step(4);
        seen[4] = a.currentStateName();
        a.SetBool("Bored", false);
    }
    const size_t allocations = alloc_counter::stop();
    EXPECT_EQ(allocations, 0u);
    const std::string_view expected[5] = {"Move", "Run", "Pop", "Idle", "Fidget"};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(seen[k], expected[k]) << "checkpoint " << k;
}

// ---- data ----------------------------------------------------------------------------

TEST_F(AnimatorTest, ExampleControllerLoadsAndBobs) {
    eng::AssetStore::instance().setRoot(GS_ASSETS_DIR);
    Entity& root = world.createEntity("Example");
    Entity& b = world.createEntity("Body");
    b.setParent(&root, false);
    world.createEntity("Head").setParent(&b, false);
    Animator& a = root.addComponent<Animator>();
    a.controller = eng::AssetStore::instance().loadAsset<AnimatorController>("design/animation/example_bob.json");
    step(8);  // a quarter of the 2 s float
    EXPECT_EQ(a.currentStateName(), "Idle");
    EXPECT_NEAR(b.localPosition().y, 0.08f, 1e-4f);
    a.SetTrigger("Pop");
    step(6);
    EXPECT_EQ(a.currentStateName(), "Pop");
    EXPECT_EQ(log.countChannel(eng::LogChannel::Warning), 0);
}

struct BadData {
    const char* name;
    const char* pointer;  // JSON pointer into ghost.json's "fields"
    eng::json value;
    const char* field;    // as the error names it
    const char* problem;
};

TEST_F(AnimatorTest, BadControllerDataIsAnErrorNamingFileAndField) {
    const eng::json base = eng::AssetStore::instance().readJson("animation/ghost.json");
    const BadData cases[] = {
        {"unknown_to", "/transitions/2/to", "Nowhere", "transitions[2].to", "unknown state \"Nowhere\""},
        {"unknown_from", "/transitions/3/from", "Idel", "transitions[3].from", "unknown state \"Idel\""},
        {"duplicate_state", "/states/2/name", "Idle", "states[2].name", "duplicate state \"Idle\""},
        {"unknown_parameter", "/transitions/0/conditions/0/parameter", "Hitt", "transitions[0].conditions[0].parameter",
         "unknown parameter \"Hitt\""},
        {"unknown_kind", "/clips/1/tracks/0/kind", "wobble", "clips[1].tracks[0].kind", "unknown value \"wobble\""},
        {"unknown_clip", "/states/1/clip", "Mvoe", "states[1].clip", "unknown clip \"Mvoe\""},
        {"unknown_default", "/defaultState", "Sleep", "defaultState", "unknown state \"Sleep\""},
        {"duplicate_parameter", "/parameters/1/name", "Hit", "parameters[1].name", "duplicate parameter \"Hit\""},
        {"float_without_bound", "/transitions/6/conditions/0",
         eng::json{{"parameter", "Speed"}}, "transitions[6].conditions[0]", "give \"greater\", \"less\" or both"},
        {"range_on_a_bool", "/transitions/2/conditions/0",
         eng::json{{"parameter", "Moving"}, {"greater", 1}}, "transitions[2].conditions[0]", "for float parameters"},
        {"keys_out_of_order", "/clips/3/tracks/0/keys/2/time", 0.25, "clips[3].tracks[0].keys[2].time",
         "rising time order"},
        {"never_ending_exit", "/transitions/8/exitTime", 1.5, "transitions[8].exitTime", "does not loop"},
        {"nothing_to_wait_for", "/transitions/10/conditions", eng::json::array(), "transitions[10]",
         "needs conditions, an exit time, or both"},
    };
    TempDir dir;
    std::filesystem::create_directories(dir.file("animation"));
    eng::AssetStore::instance().setRoot(dir.path());
    for (const BadData& c : cases) {
        eng::json j = base;
        j["fields"][eng::json::json_pointer(c.pointer)] = c.value;
        const std::string file = std::string("animation/") + c.name + ".json";
        std::ofstream(dir.file(file)) << j.dump(2);
        try {
            eng::AssetStore::instance().loadAsset<AnimatorController>(file);
            ADD_FAILURE() << c.name << ": loaded";
        } catch (const eng::DataError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(file), std::string::npos) << what;
            EXPECT_NE(what.find(std::string("field \"") + c.field + "\""), std::string::npos) << what;
            EXPECT_NE(what.find(c.problem), std::string::npos) << what;
        }
    }
}

}  // namespace
}  // namespace gstest
