// Sleeping bodies: a body at rest falls asleep and stays exactly where it is;
// every kind of write wakes it, as do a body running into it and a collider
// under it moving or leaving; triggers keep their contacts with sleeping
// bodies (no exit for falling asleep, an enter when a trigger reaches one).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/physics/physics_test_world.h"

namespace gstest {
namespace {

using eng::Vec3;

// Bullet's deactivation time is 2 s: 100 steps, and a few to spare.
constexpr int kStepsToSleep = 110;

class Sleep : public PhysicsWorld {
protected:
    // A hovering ghost: a ball with mass and drag, no gravity, at rest.
    eng::Rigidbody& ghost(const std::string& name, Vec3 at) {
        eng::Entity& e = entity(name, at);
        sphere(e, 0.5f);
        eng::Rigidbody& rb = body(e);
        rb.drag = 2;
        return rb;
    }
};

TEST_F(Sleep, ABodyAtRestFallsAsleepWhereItIsAndAMovingOneNever) {
    eng::Rigidbody& resting = ghost("Resting", Vec3(1, 2, 3));
    eng::Rigidbody& drifting = ghost("Drifting", Vec3(-5, 0, 0));
    drifting.drag = 0;
    drifting.velocity = Vec3(0.01f, 0, 0);  // slow, but not at rest
    step(90);
    EXPECT_FALSE(resting.IsSleeping());
    step(kStepsToSleep - 90);
    EXPECT_TRUE(resting.IsSleeping());
    EXPECT_FALSE(drifting.IsSleeping());
    step(50);
    EXPECT_EQ(resting.entity().position(), Vec3(1, 2, 3));
    EXPECT_EQ(resting.velocity, Vec3(0));
    EXPECT_NEAR(drifting.entity().position().x, -5 + 0.01f * float(kStepsToSleep + 50) * kPhysicsStep, 1e-4f);
}

// Something game code does to a sleeping ghost at (0, 0, 0), and where that
// leaves the ghost one step later.
struct WakeCase {
    const char* name;
    std::function<void(eng::Rigidbody&)> write;
    std::function<void(Vec3 position)> check;
    friend void PrintTo(const WakeCase& c, std::ostream* os) { *os << c.name; }
};

class SleepWake : public Sleep, public testing::WithParamInterface<WakeCase> {};

TEST_P(SleepWake, AWriteWakesTheBodyAndTakesEffectInTheNextStep) {
    eng::Rigidbody& rb = ghost("Ghost", Vec3(0));
    step(kStepsToSleep);
    ASSERT_TRUE(rb.IsSleeping());
    GetParam().write(rb);
    step();
    EXPECT_FALSE(rb.IsSleeping());
    GetParam().check(rb.entity().position());
}

const auto movedAlongX = [](Vec3 p) {
    EXPECT_GT(p.x, 0.01f);
    EXPECT_EQ(p.y, 0);
};

INSTANTIATE_TEST_SUITE_P(
    Sleep, SleepWake,
    testing::Values(
        WakeCase{"Velocity", [](eng::Rigidbody& rb) { rb.velocity = Vec3(1, 0, 0); }, movedAlongX},
        WakeCase{"AngularVelocity", [](eng::Rigidbody& rb) { rb.angularVelocity = Vec3(0, 1, 0); },
                 [](Vec3 p) { EXPECT_EQ(p, Vec3(0)); }},
        WakeCase{"ContinuousForce", [](eng::Rigidbody& rb) { rb.AddForce(Vec3(100, 0, 0)); }, movedAlongX},
        WakeCase{"Impulse", [](eng::Rigidbody& rb) { rb.AddForce(Vec3(1, 0, 0), eng::ForceMode::Impulse); },
                 movedAlongX},
        WakeCase{"MovePosition", [](eng::Rigidbody& rb) { rb.MovePosition(Vec3(2, 0, 0)); },
                 [](Vec3 p) { EXPECT_EQ(p, Vec3(2, 0, 0)); }},
        WakeCase{"MoveRotation",
                 [](eng::Rigidbody& rb) { rb.MoveRotation(eng::Quat(Vec3(0, 1.0f, 0))); },
                 [](Vec3 p) { EXPECT_EQ(p, Vec3(0)); }},
        WakeCase{"Teleport", [](eng::Rigidbody& rb) { rb.entity().setPosition(Vec3(0, 0, 4)); },
                 [](Vec3 p) { EXPECT_EQ(p, Vec3(0, 0, 4)); }},
        WakeCase{"GravitySwitchedOn", [](eng::Rigidbody& rb) { rb.useGravity = true; },
                 [](Vec3 p) { EXPECT_LT(p.y, 0); }},
        WakeCase{"MassChanged",
                 [](eng::Rigidbody& rb) { rb.mass = 3; },
                 [](Vec3 p) { EXPECT_EQ(p, Vec3(0)); }},
        WakeCase{"ColliderAdded",
                 [](eng::Rigidbody& rb) { rb.entity().addComponent<eng::BoxCollider>().size = Vec3(0.2f); },
                 [](Vec3 p) { EXPECT_EQ(p, Vec3(0)); }}),
    [](const testing::TestParamInfo<WakeCase>& info) { return std::string(info.param.name); });

// A ghost's hover: every step a spring force towards its rest point.
class Spring : public eng::Component {
public:
    Vec3 rest{0};
    float stiffness = 20;
    void FixedUpdate() override {
        auto* rb = getComponent<eng::Rigidbody>();
        rb->AddForce(stiffness * (rest - entity().position()));
    }
};

// Bobs its entity up and down every frame, as a ghost's model does.
class Bob : public eng::Component {
public:
    float t = 0;
    void Update() override {
        t += 0.02f;
        entity().setLocalPosition(Vec3(0, 0.1f * std::sin(t * 6), 0));
    }
};

TEST_F(Sleep, AGhostOnASpringSleepsAtItsRestPointAndANudgeWakesItUntilItIsBack) {
    eng::Rigidbody& rb = ghost("Ghost", Vec3(0.3f, 0, 0));
    auto& spring = rb.entity().addComponent<Spring>();
    step(5 * kStepsToSleep);
    ASSERT_TRUE(rb.IsSleeping());
    const Vec3 rested = rb.entity().position();
    EXPECT_LT(glm::length(rested), 0.01f);
    // Its spring still pulls by a little every step: that keeps it asleep, unmoved.
    step(20);
    EXPECT_TRUE(rb.IsSleeping());
    EXPECT_EQ(rb.entity().position(), rested);

    rb.AddForce(Vec3(2, 0, 0), eng::ForceMode::Impulse);
    step();
    EXPECT_FALSE(rb.IsSleeping());
    EXPECT_GT(rb.entity().position().x, rested.x + 0.01f);
    step(5 * kStepsToSleep);
    EXPECT_TRUE(rb.IsSleeping());
    EXPECT_LT(glm::length(rb.entity().position() - spring.rest), 0.01f);
}

// Forces on a sleeping ghost at the origin, added every step: the weak ones
// (below 1 mm/s of velocity change per step) leave it asleep where it is.
TEST_F(Sleep, AForceBelowTheSleepSpeedLeavesASleepingBodyAloneAndOneAboveWakesIt) {
    struct Case {
        Vec3 force;
        bool wakes;
    };
    // The ghost's mass is 1 and a step 0.02 s: 0.05 units/s^2 is the edge.
    for (const Case& c : {Case{Vec3(0), false}, Case{Vec3(0.01f, 0.02f, 0), false}, Case{Vec3(0, 0, 0.045f), false},
                          Case{Vec3(0, 0.06f, 0), true}, Case{Vec3(100, 0, 0), true}}) {
        SCOPED_TRACE(testing::Message() << "force (" << c.force.x << ", " << c.force.y << ", " << c.force.z << ")");
        TearDown();
        SetUp();
        eng::Rigidbody& rb = ghost("Ghost", Vec3(0));
        step(kStepsToSleep);
        ASSERT_TRUE(rb.IsSleeping());
        for (int i = 0; i < 10; ++i) {
            rb.AddForce(c.force);
            step();
        }
        EXPECT_EQ(!rb.IsSleeping(), c.wakes);
        EXPECT_EQ(rb.entity().position() != Vec3(0), c.wakes);
    }
}

TEST_F(Sleep, AModelBobbingUnderASleepingGhostNeitherWakesNorMovesIt) {
    eng::Rigidbody& rb = ghost("Ghost", Vec3(1, 2, 3));
    eng::Entity& model = entity("Model", Vec3(0), &rb.entity());
    model.addComponent<Bob>();
    step(kStepsToSleep);
    ASSERT_TRUE(rb.IsSleeping());
    step(50);
    EXPECT_TRUE(rb.IsSleeping());
    EXPECT_EQ(rb.entity().position(), Vec3(1, 2, 3));
    EXPECT_NE(model.localPosition(), Vec3(0));
}

TEST_F(Sleep, ABodyRunningIntoASleepingOneWakesAndPushesIt) {
    eng::Rigidbody& sleeper = ghost("Sleeper", Vec3(0));
    eng::Rigidbody& runner = ghost("Runner", Vec3(-20, 0, 0));
    runner.drag = 0;
    step(kStepsToSleep);
    ASSERT_TRUE(sleeper.IsSleeping());
    runner.velocity = Vec3(10, 0, 0);
    step(150);
    EXPECT_GT(sleeper.entity().position().x, 0.1f);
}

TEST_F(Sleep, AKinematicBodySweepingIntoASleepingOneWakesAndPushesIt) {
    eng::Rigidbody& sleeper = ghost("Sleeper", Vec3(0));
    eng::Entity& plow = entity("Plow", Vec3(-3, 0, 0));
    box(plow, Vec3(1));
    eng::Rigidbody& k = body(plow);
    k.isKinematic = true;
    step(kStepsToSleep);
    ASSERT_TRUE(sleeper.IsSleeping());
    EXPECT_FALSE(k.IsSleeping());
    for (int i = 1; i <= 40; ++i) {
        k.MovePosition(Vec3(-3 + 0.1f * float(i), 0, 0));
        step();
    }
    EXPECT_GT(sleeper.entity().position().x, 0.1f);
}

// A ball asleep on a static box; then the box goes away in some manner.
struct SupportCase {
    const char* name;
    std::function<void(eng::BoxCollider& ground)> remove;
    friend void PrintTo(const SupportCase& c, std::ostream* os) { *os << c.name; }
};

class SleepSupport : public Sleep, public testing::WithParamInterface<SupportCase> {};

TEST_P(SleepSupport, ABallAsleepOnAColliderFallsWhenTheColliderGoes) {
    eng::Entity& groundEntity = entity("Ground", Vec3(0, -0.5f, 0));
    eng::BoxCollider& ground = box(groundEntity, Vec3(10, 1, 10));
    eng::Entity& ballEntity = entity("Ball", Vec3(0, 0.5f, 0));
    sphere(ballEntity, 0.5f);
    eng::Rigidbody& ball = body(ballEntity);
    ball.useGravity = true;
    step(kStepsToSleep + 100);
    ASSERT_TRUE(ball.IsSleeping()) << "velocity " << ball.velocity.y;
    const float restY = ballEntity.position().y;
    GetParam().remove(ground);
    step(20);
    EXPECT_LT(ballEntity.position().y, restY - 0.1f);
}

INSTANTIATE_TEST_SUITE_P(
    Sleep, SleepSupport,
    testing::Values(SupportCase{"Moved", [](eng::BoxCollider& g) { g.entity().setPosition(Vec3(30, -0.5f, 0)); }},
                    SupportCase{"Disabled", [](eng::BoxCollider& g) { g.setEnabled(false); }},
                    SupportCase{"Deactivated", [](eng::BoxCollider& g) { g.entity().setActive(false); }},
                    SupportCase{"Destroyed", [](eng::BoxCollider& g) { g.world().destroyImmediate(g); }},
                    SupportCase{"Shrunk", [](eng::BoxCollider& g) { g.size = Vec3(10, 0.2f, 10); }}),
    [](const testing::TestParamInfo<SupportCase>& info) { return std::string(info.param.name); });

// Counts enters and exits on its entity.
class TriggerCounter : public eng::Component {
public:
    int enters = 0, exits = 0;
    void OnTriggerEnter(eng::Collider&) override { ++enters; }
    void OnTriggerExit(eng::Collider&) override { ++exits; }
};

TEST_F(Sleep, AGhostAsleepInATriggerStaysInsideUntilItLeaves) {
    eng::Entity& zone = entity("Zone");
    box(zone, Vec3(4)).isTrigger = true;
    auto& counter = zone.addComponent<TriggerCounter>();
    eng::Rigidbody& rb = ghost("Ghost", Vec3(0.5f, 0, 0));
    step(kStepsToSleep + 50);
    ASSERT_TRUE(rb.IsSleeping());
    EXPECT_EQ(counter.enters, 1);
    EXPECT_EQ(counter.exits, 0);
    rb.velocity = Vec3(10, 0, 0);
    step(30);
    EXPECT_EQ(counter.enters, 1);
    EXPECT_EQ(counter.exits, 1);
}

// A part of a sleeping body moved on it (an arm with its own collider): the
// body wakes, and the part meets what stands where it went.
TEST_F(Sleep, AColliderMovedOnASleepingBodyWakesItAndMeetsWhatIsThere) {
    eng::Entity& zone = entity("Zone", Vec3(3, 0, 0));
    box(zone, Vec3(1)).isTrigger = true;
    auto& counter = zone.addComponent<TriggerCounter>();
    eng::Rigidbody& rb = ghost("Ghost", Vec3(0));
    eng::Entity& arm = entity("Arm", Vec3(0, 0, 0.2f), &rb.entity());
    box(arm, Vec3(0.2f));
    step(kStepsToSleep);
    ASSERT_TRUE(rb.IsSleeping());
    arm.setLocalPosition(Vec3(3, 0, 0));
    step(2);
    EXPECT_FALSE(rb.IsSleeping());
    EXPECT_EQ(counter.enters, 1);
}

TEST_F(Sleep, ATriggerMovingOverSleepingGhostsEntersAndExitsEachOfThem) {
    // The vacuum's mouth: a trigger on a kinematic body sweeping along +x.
    eng::Entity& mouth = entity("Mouth", Vec3(-4, 0, 0));
    eng::Rigidbody& k = body(mouth);
    k.isKinematic = true;
    sphere(mouth, 0.5f).isTrigger = true;
    auto& counter = mouth.addComponent<TriggerCounter>();
    std::vector<eng::Rigidbody*> ghosts;
    for (int i = 0; i < 3; ++i) ghosts.push_back(&ghost("Ghost " + std::to_string(i), Vec3(float(i) * 2, 0, 3)));
    step(kStepsToSleep);
    for (eng::Rigidbody* g : ghosts) ASSERT_TRUE(g->IsSleeping());
    for (int i = 1; i <= 100; ++i) {
        k.MovePosition(Vec3(-4 + 0.1f * float(i), 0, 3));
        step();
    }
    EXPECT_EQ(counter.enters, 3);
    EXPECT_EQ(counter.exits, 3);
}

}  // namespace
}  // namespace gstest
