// Rigid bodies: what one step does to velocity (forces, drag, gravity), the
// kinematic switch, constraints, and that bodies and their compound colliders
// really collide with the world.
#include "platform/physics/rigidbody.h"

#include <gtest/gtest.h>

#include <string>

#include "common/case_name.h"
#include "platform/physics/physics_test_world.h"
#include "platform/scene/data_error.h"
#include "platform/scene/scene_loader.h"

namespace gstest {
namespace {

using eng::ForceMode;
using eng::Vec3;

// The fixture hides the component's short name in these tests, so the component has to be written
// eng::Rigidbody.
class Rigidbody : public PhysicsWorld {};

struct DragCase {
    const char* name;
    float drag;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures, where
// it would otherwise dump raw bytes.
void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class RigidbodyDrag : public PhysicsWorld, public testing::WithParamInterface<DragCase> {};

TEST_P(RigidbodyDrag, OneStepScalesVelocityByOneOverOnePlusDragTimesStep) {
    const float d = GetParam().drag;
    auto& e = entity("Body");
    auto& rb = body(e);
    rb.drag = d;
    const Vec3 v0(3, 1, -4);
    rb.velocity = v0;
    step();
    // Damping divides, so a large drag can't reverse the motion: with drag 50 the divisor is 1 +
    // 50 * 0.02 = 2, and (3, 1, -4) becomes (1.5, 0.5, -2).
    const Vec3 expected = v0 / (1 + d * kPhysicsStep);
    expectVecNear(rb.velocity, expected, 1e-5f);
    // The entity moved with the damped velocity over the step.
    expectVecNear(e.position(), expected * kPhysicsStep, 1e-5f);
}

// Zero drag gives a divisor of 1 and must leave the velocity alone. At 50 a damping factor of 1 -
// drag * step would give 0 instead of one half, so that case tells the two formulas apart.
INSTANTIATE_TEST_SUITE_P(Rigidbody, RigidbodyDrag,
                         testing::Values(DragCase{"NoDrag", 0}, DragCase{"DragHalf", 0.5f}, DragCase{"Drag4", 4},
                                         DragCase{"Drag50", 50}),
                         gstest::CaseName{});

struct ForceCase {
    const char* name;
    ForceMode mode;
    float mass;
    Vec3 expectedDeltaV;  // after one AddForce of (6, 0, -3) and one step
};
void PrintTo(const ForceCase& c, std::ostream* os) { *os << c.name; }

class RigidbodyForce : public PhysicsWorld, public testing::WithParamInterface<ForceCase> {};

TEST_P(RigidbodyForce, ModeDecidesTheVelocityChange) {
    const ForceCase& c = GetParam();
    auto& rb = body(entity("Body"), c.mass);
    // A start velocity other than zero shows that the force adds to the motion and doesn't replace
    // it; the check below subtracts it again.
    rb.velocity = Vec3(1, 0, 0);
    rb.AddForce(Vec3(6, 0, -3), c.mode);
    step();
    expectVecNear(rb.velocity - Vec3(1, 0, 0), c.expectedDeltaV, 1e-5f);
}

// Force and Acceleration are scaled by the step, Impulse and VelocityChange are not; Force and
// Impulse are divided by mass. For mass 2 the x change is 6 / 2 * 0.02 = 0.06 for Force, 0.12 for
// Acceleration, 3 for Impulse and 6 for VelocityChange.
INSTANTIATE_TEST_SUITE_P(
    Rigidbody, RigidbodyForce,
    testing::Values(ForceCase{"ForceOnMass2", ForceMode::Force, 2.0f, Vec3(6, 0, -3) / 2.0f * kPhysicsStep},
                    ForceCase{"ForceOnMassHalf", ForceMode::Force, 0.5f, Vec3(6, 0, -3) / 0.5f * kPhysicsStep},
                    ForceCase{"AccelerationIgnoresMass", ForceMode::Acceleration, 2.0f, Vec3(6, 0, -3) * kPhysicsStep},
                    ForceCase{"ImpulseOnMass2", ForceMode::Impulse, 2.0f, Vec3(6, 0, -3) / 2.0f},
                    ForceCase{"VelocityChangeIgnoresMass", ForceMode::VelocityChange, 2.0f, Vec3(6, 0, -3)}),
    gstest::CaseName{});

TEST_F(Rigidbody, ContinuousForceIsSpentInTheStepItWasAddedFor) {
    auto& rb = body(entity("Body"), 4.0f);
    // Each round adds 8 / 4 * 0.02 = 0.04, so three give 0.12. A force still acting in later steps
    // would push the result above that.
    for (int i = 0; i < 3; ++i) {
        rb.AddForce(Vec3(0, 0, 8));
        step();
    }
    step(2);  // nothing added: the velocity holds
    EXPECT_NEAR(rb.velocity.z, 3 * 8 / 4.0f * kPhysicsStep, 1e-5f);
}

TEST_F(Rigidbody, GravityAcceleratesOnlyBodiesThatUseIt) {
    auto& falling = body(entity("Falling"));
    falling.useGravity = true;
    auto& floating = body(entity("Floating", Vec3(5, 0, 0)));
    step();
    // Velocity is read after a single step, so the expected value is -9.81 * 0.02 = -0.1962.
    EXPECT_NEAR(falling.velocity.y, -9.81f * kPhysicsStep, 1e-5f);
    EXPECT_EQ(floating.velocity, Vec3(0));
}

TEST_F(Rigidbody, KinematicBodyIgnoresForcesAndGravityAndFollowsItsEntity) {
    auto& e = entity("Platform", Vec3(1, 2, 3));
    box(e);
    auto& rb = body(e);
    rb.isKinematic = true;
    rb.useGravity = true;
    // Both a continuous force and an impulse are tried, since on a dynamic body of mass 1 the
    // impulse alone would add 50 units/s a step.
    for (int i = 0; i < 10; ++i) {
        rb.AddForce(Vec3(100, 0, 0));
        rb.AddForce(Vec3(0, 50, 0), ForceMode::Impulse);
        step();
    }
    expectVecNear(e.position(), Vec3(1, 2, 3));
    // Moving the entity is how this body gets moved; after the step the entity and the body must
    // agree on the new place.
    e.setPosition(Vec3(4, 2, 3));
    step();
    expectVecNear(e.position(), Vec3(4, 2, 3));
    expectVecNear(rb.position(), Vec3(4, 2, 3));
}

TEST_F(Rigidbody, KinematicBodySweptIntoADynamicOnePushesIt) {
    auto& pusher = entity("Pusher", Vec3(-2, 0, 0));
    box(pusher);
    body(pusher).isKinematic = true;
    auto& ball = entity("Ball");
    sphere(ball, 0.5f);
    body(ball);
    // The pusher's face starts at x = -1.5 and the ball's near side is at -0.5, so contact comes
    // after about 20 of the 40 steps. At 0.05 a step the pusher moves at 2.5 units/s.
    for (int i = 0; i < 40; ++i) {
        pusher.setPosition(pusher.position() + Vec3(0.05f, 0, 0));
        step();
    }
    // The pusher's face ended at x = 0.5; the ball is ahead of it, moving on.
    EXPECT_GT(ball.position().x, 0.9f);
    EXPECT_GT(ball.getComponent<eng::Rigidbody>()->velocity.x, 0.5f);
}

TEST_F(Rigidbody, SwitchingToKinematicStopsForcesFromActing) {
    auto& rb = body(entity("Ghost"));
    rb.velocity = Vec3(0, 0, 1);
    step();
    rb.isKinematic = true;
    // Taken after the switch, while the velocity set earlier was 1 along z: coasting on for five
    // steps would shift the body by 0.1 and fail the check, as would the force.
    const Vec3 at = rb.position();
    rb.AddForce(Vec3(0, 0, 100));
    step(5);
    expectVecNear(rb.position(), at);
}

TEST_F(Rigidbody, FrozenAxesNeitherMoveNorTurn) {
    auto& e = entity("Player");
    capsule(e, 0.5f, 2, 1);
    auto& rb = body(e);
    rb.useGravity = true;
    rb.constraints.freezePositionY = true;
    rb.constraints.freezeRotationX = true;
    rb.constraints.freezeRotationZ = true;
    // Y gets both a velocity and gravity, and all three axes get spin, so each frozen axis has
    // something to suppress while x and the turn about y stay free.
    rb.velocity = Vec3(1, 5, 0);
    rb.angularVelocity = Vec3(2, 3, 4);
    step(5);
    EXPECT_NEAR(e.position().y, 0, 1e-6f);
    EXPECT_NEAR(e.position().x, 5 * kPhysicsStep, 1e-5f);
    EXPECT_EQ(rb.angularVelocity.x, 0);
    EXPECT_EQ(rb.angularVelocity.z, 0);
    // The free spin keeps its value because body() sets angularDrag to 0.
    EXPECT_NEAR(rb.angularVelocity.y, 3, 1e-4f);
}

TEST_F(Rigidbody, FallingBallComesToRestOnAStaticBox) {
    box(entity("Ground", Vec3(0, -0.5f, 0)), Vec3(10, 1, 10));
    auto& ball = entity("Ball", Vec3(0, 3, 0));
    sphere(ball, 0.5f);
    body(ball).useGravity = true;
    // Three seconds: the fall of 2.5 units takes about 0.7 s, and the rest is time to settle. The
    // ground's top is at y = 0, so a ball of radius 0.5 rests with its centre at 0.5.
    step(150);
    EXPECT_NEAR(ball.position().y, 0.5f, 0.05f);
    EXPECT_NEAR(ball.getComponent<eng::Rigidbody>()->velocity.y, 0, 0.05f);
}

// A box pushed once slides on the ground: friction slows it, none lets it glide.
TEST_F(Rigidbody, FrictionDecidesHowFastASlidingBodySlows) {
    box(entity("Ground", Vec3(0, -0.5f, 0)), Vec3(40, 1, 40));
    auto slide = [&](const char* name, float friction, float z) {
        auto& e = entity(name, Vec3(0, 0.5f, z));
        box(e, Vec3(1));
        eng::Rigidbody& rb = body(e);
        rb.friction = friction;
        rb.useGravity = true;
        // Without turning, the boxes can only slide, so tipping or spinning doesn't disturb the
        // measured slowdown.
        rb.constraints.freezeRotationX = rb.constraints.freezeRotationY = rb.constraints.freezeRotationZ = true;
        // A pointer is returned because a lambda with a deduced return type would return the
        // component by value, and the test must change the one in the world.
        return &rb;
    };
    eng::Rigidbody* rough = slide("Rough", 0.5f, -3);
    eng::Rigidbody* smooth = slide("Smooth", 0.0f, 3);
    step(20);  // settle on the ground
    // The push comes after settling, so both boxes start from the same speed in steady contact
    // with the ground.
    rough->velocity = smooth->velocity = Vec3(2, 0, 0);
    step(25);  // half a second
    EXPECT_NEAR(smooth->velocity.x, 2.0f, 0.02f);
    // 0.5 x 0.5 against the ground: about 2.45 units/s^2 of deceleration.
    EXPECT_NEAR(rough->velocity.x, 2.0f - 0.5f * 2.45f, 0.15f);
}

TEST_F(Rigidbody, ColliderOnAChildEntityIsPartOfItsAncestorsBody) {
    box(entity("Ground", Vec3(0, -0.5f, 0)), Vec3(10, 1, 10));
    auto& root = entity("Character", Vec3(0, 3, 0));
    auto& rb = body(root);
    rb.useGravity = true;
    // The sphere hangs off-centre, so a body free to turn could topple; frozen, it keeps the
    // sphere straight below the root, which then rests at 1 + 0.5 = 1.5.
    rb.constraints.freezeRotationX = rb.constraints.freezeRotationY = rb.constraints.freezeRotationZ = true;
    // The only solid collider hangs one unit below the body's origin.
    sphere(entity("Feet", Vec3(0, -1, 0), &root), 0.5f);
    step(150);
    EXPECT_NEAR(root.position().y, 1.5f, 0.05f);
    // A ray finds the child where the body carried it.
    eng::RaycastHit hit;
    // At rest the sphere's centre is at y = 0.5, so the ray at that height passes over the ground
    // and meets the sphere.
    ASSERT_TRUE(eng::Physics::Raycast(Vec3(0, 0.5f, -5), Vec3(0, 0, 1), 10, eng::LayerMask::All(), hit));
    EXPECT_EQ(hit.collider->entity().name(), "Feet");
}

TEST_F(Rigidbody, MovingTheEntityTeleportsADynamicBody) {
    auto& e = entity("Body");
    auto& rb = body(e);
    rb.velocity = Vec3(1, 0, 0);
    step();
    // The jump keeps the velocity: the next step starts from 10 and adds 1 * 0.02. MovePosition
    // below is held to the same rule, ending at -3 + 0.02.
    e.setPosition(Vec3(10, 0, 0));
    step();
    EXPECT_NEAR(e.position().x, 10 + kPhysicsStep, 1e-5f);
    rb.MovePosition(Vec3(-3, 0, 0));
    step();
    EXPECT_NEAR(e.position().x, -3 + kPhysicsStep, 1e-5f);
}

// Forces divide by the mass of a dynamic body; a kinematic one never reads it.
TEST(RigidbodyData, AMassOfZeroIsRefusedOnlyOnADynamicBody) {
    // Wraps the given fields in a scene with one entity and returns the message of the DataError
    // that validation throws, so the test can compare the whole text.
    auto load = [](const std::string& fields) -> std::string {
        try {
            eng::validateSceneText("scenes/body.json",
                                   R"({"entities": [{"name": "Box", "components": [{"type": "Rigidbody", "fields": )" +
                                       fields + "}]}]}");
        } catch (const eng::DataError& e) {
            return e.what();
        }
        return "";
    };
    // The fields leave out isKinematic, so this also shows that a body counts as dynamic unless
    // told otherwise.
    EXPECT_EQ(load(R"({"mass": 0})"), "scenes/body.json: entity \"Box\": component Rigidbody: field \"mass\": "
                                      "a body that is not kinematic needs a mass more than 0");
    EXPECT_EQ(load(R"({"mass": 0, "isKinematic": true})"), "");
    // The limit is strict but sets no larger minimum: a tiny positive mass passes.
    EXPECT_EQ(load(R"({"mass": 0.001})"), "");
}

}  // namespace
}  // namespace gstest
