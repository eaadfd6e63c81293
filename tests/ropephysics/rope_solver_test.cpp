// The rope solver and its shapes: the circle and box contact rules, what
// kinematic and ignoreCollisions change, the solver's step and floor, and the
// one-solver rule.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/case_name.h"
#include "common/plane_rope_fixture.h"
#include "platform/base/debug_draw.h"
#include "platform/base/time.h"
#include "platform/physics2d/circle_shape2d.h"
#include "platform/physics2d/physics2d.h"
#include "ropephysics/box_collider.h"
#include "ropephysics/circle_collider.h"
#include "ropephysics/rope_solver.h"

namespace {

using gs::RopePhysics::BoxCollider;
using gs::RopePhysics::CircleCollider;
using gs::RopePhysics::RopeCollider;
using gs::RopePhysics::RopeSolver;
using eng::Vec2;
using eng::Vec3;

// Debug shapes live in global storage that outlasts a test, so the fixture clears them on both
// sides. Without this, a test that counts drawn rays could see those of an earlier one.
class RopeSolverTest : public gstest::PlaneRopeFixture {
protected:
    void SetUp() override {
        PlaneRopeFixture::SetUp();
        eng::DebugDraw::clear();
    }
    // Mirrors SetUp: the shapes go first, then the base fixture takes down its own state.
    void TearDown() override {
        eng::DebugDraw::clear();
        PlaneRopeFixture::TearDown();
    }
};

// Compares each component within an absolute tolerance. The label matters because a failure is
// reported at these lines, not at the caller's.
void expectNear(Vec2 got, Vec2 want, const std::string& what, float tol = 1e-5f) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
}

TEST_F(RopeSolverTest, ShapesStartAtTheirEntitysGroundPositionAndPlaceTheirEngineShape) {
    makeSolver();
    CircleCollider& c = circle({2, 3}, 0.75f);
    expectNear(c.position, {2, 3}, "solver position from the entity's (x, z)");
    expectNear(c.prevPosition, {2, 3}, "at rest");
    auto* shape = c.getComponent<eng::CircleShape2D>();
    EXPECT_EQ(c._collider.get(), shape);
    EXPECT_EQ(c._circle.get(), shape);
    EXPECT_FLOAT_EQ(shape->radius, 0.75f);
    // The entity is at 3D (2, 0, 3), which 2D physics reads as (2, 0). Adding the offset (0, 3)
    // puts the shape at (2, 3), where the solver has it.
    expectNear(shape->offset, {0, 3}, "offset (0, y): the 2D world sees it at (x, y)");
    std::array<eng::Ref<eng::Shape2D>, 2> found;
    // Without the offset the circle would reach no higher than y = 0.75 and the query at (2, 3)
    // would miss it. The buffer has room for two, so a duplicate shape would show up in the count.
    EXPECT_EQ(eng::Physics2D::get().OverlapCircle(Vec2(2, 3), 0.1f, eng::Physics2D::kAllLayers, found), 1);

    BoxCollider& b = box({0, 1}, {2, 0.5f}, true);
    expectNear(b.Size(), {2, 0.5f}, "the engine box takes the solver's size");
    EXPECT_FLOAT_EQ(b.CollisionRange(), std::sqrt(4.25f)) << "its diagonal";
}

TEST_F(RopeSolverTest, TwoCirclesPushEachOtherHalfTheOverlapApart) {
    makeSolver();
    struct Case {
        float gap;
        bool contact;
        float leftAfter, rightAfter;
    };
    // At a gap of 0.8 two circles of radius 0.5 overlap by 0.2, so each moves 0.1, to -0.1 and
    // 0.9. A gap of exactly 1.0 is no contact, unlike the box rule, where exactly the radius
    // counts.
    for (Case k : {Case{0.8f, true, -0.1f, 0.9f}, Case{1.0f, false, 0, 1.0f}, Case{1.2f, false, 0, 1.2f}}) {
        SCOPED_TRACE(k.gap);
        CircleCollider& left = circle({0, 5});
        CircleCollider& right = circle({k.gap, 5}, 0.5f, true);  // kinematic or not, circles share
        EXPECT_EQ(right.CheckCollisions(left), k.contact);
        EXPECT_NEAR(left.position.x, k.leftAfter, 1e-6f);
        EXPECT_NEAR(right.position.x, k.rightAfter, 1e-6f);
        // Both are removed so that the next case starts without them registered in the solver.
        world->destroyImmediate(left.entity());
        world->destroyImmediate(right.entity());
    }
}

// One circle-against-box situation with the expected positions of both shapes after a single
// check. The name also becomes part of the test's name.
struct BoxCase {
    const char* name;
    Vec2 circle;
    bool kinematicBox;
    bool contact;
    Vec2 circleAfter;
    Vec2 boxAfter;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class RopeSolverBox : public RopeSolverTest, public ::testing::WithParamInterface<BoxCase> {};

// A 2 x 1 box centred at (0, 0) and a circle of radius 0.5.
TEST_P(RopeSolverBox, CircleIsMeasuredFromTheBoxsReferencePointAndPushedByItsOffset) {
    const BoxCase& k = GetParam();
    makeSolver();
    BoxCollider& b = box({0, 0}, {2, 1}, k.kinematicBox);
    CircleCollider& c = circle(k.circle);
    EXPECT_EQ(c.CheckCollisions(b), k.contact);
    expectNear(c.position, k.circleAfter, "circle");
    expectNear(b.position, k.boxAfter, "box");
    // Contacts are resolved from the circle's side alone. The case with the circle's centre inside
    // still overlaps after its push, so false here does not merely mean that the shapes have
    // separated.
    EXPECT_FALSE(b.CheckCollisions(c)) << "a box resolves nothing itself";
}

// The push equals the offset from the reference point, not the missing depth. In the first case
// the point is (0, 0.5) and the offset (0.3, 0.3), about 0.42 long and so within the radius;
// adding it to (0.3, 0.8) gives (0.6, 1.1). Against a free box each side takes half, 0.15 per
// axis. Beyond a corner the point is (1, 0.5), and for a centre inside it is (0, 0).
INSTANTIATE_TEST_SUITE_P(
    RopeSolver, RopeSolverBox,
    ::testing::Values(
        // Above the box but off its centre line: measured from the top edge
        // point above the centre, so the push has a sideways part.
        BoxCase{"AboveOffCentreGoesSideways", {0.3f, 0.8f}, true, true, {0.6f, 1.1f}, {0, 0}},
        BoxCase{"CentreInsideIsMeasuredFromTheBoxCentre", {0.2f, 0.1f}, true, true, {0.4f, 0.2f}, {0, 0}},
        BoxCase{"BeyondACornerIsMeasuredFromTheCorner", {1.2f, 0.8f}, true, true, {1.4f, 1.1f}, {0, 0}},
        BoxCase{"ExactlyTheRadiusAwayIsAContact", {0, 1}, true, true, {0, 1.5f}, {0, 0}},
        BoxCase{"FarAwayIsNoContact", {0, 1.01f}, true, false, {0, 1.01f}, {0, 0}},
        BoxCase{"FreeBoxTakesHalfTheOtherWay", {0.3f, 0.8f}, false, true, {0.45f, 0.95f}, {-0.15f, -0.15f}}),
    gstest::CaseName{});

TEST_F(RopeSolverTest, BoxContactLogsTheMeasureAndTheReferencePoint) {
    makeSolver();
    BoxCollider& b = box({0, 0}, {2, 1}, true);
    CircleCollider& c = circle({1.25f, 0.75f});
    log.lines.clear();
    ASSERT_TRUE(c.CheckCollisions(b));
    ASSERT_EQ(log.lines.size(), 2u);
    // The corner (1, 0.5) is the reference point, so the offset is (0.25, 0.25) and its length is
    // the square root of 0.125. The line holds the length first, then the two components.
    EXPECT_EQ(log.lines[0].text, "0.3535534 0.25 0.25");
    EXPECT_EQ(log.lines[1].text, "COLL! 1 0.5 (1.25, 0.75)");
    ASSERT_EQ(eng::DebugDraw::shapes().size(), 1u) << "one red ray against a kinematic box";
    // The circle has moved from (1.25, 0.75) to (1.5, 1.0) by the time the ray is drawn, while the
    // COLL! line above still shows the position before the push.
    EXPECT_EQ(eng::DebugDraw::shapes()[0].a, Vec3(1.5f, 0, 1.0f)) << "drawn from the pushed circle on the ground";

    c.position = Vec2(3, 3);
    log.lines.clear();
    EXPECT_FALSE(c.CheckCollisions(b));
    ASSERT_EQ(log.lines.size(), 1u) << "the measure is logged even without contact";
}

TEST_F(RopeSolverTest, IgnoreCollisionsOnEitherSideMeansNoContact) {
    makeSolver();
    // Bit 1 makes a ignore, bit 2 makes b and the box ignore, and 3 sets both sides. Mask 0 is
    // left out because the shapes would then touch.
    for (int mask = 1; mask < 4; ++mask) {
        SCOPED_TRACE(mask);
        CircleCollider& a = circle({0, 5});
        CircleCollider& b = circle({0.5f, 5});
        BoxCollider& x = box({0, 5}, {1, 1}, false);
        a.ignoreCollisions = (mask & 1) != 0;
        b.ignoreCollisions = (mask & 2) != 0;
        x.ignoreCollisions = (mask & 2) != 0;
        EXPECT_FALSE(a.CheckCollisions(b));
        EXPECT_FALSE(b.CheckCollisions(a));
        EXPECT_FALSE(a.CheckCollisions(x)) << "the box overlaps a, but one of them ignores";
        expectNear(a.position, {0, 5}, "a");
        expectNear(b.position, {0.5f, 5}, "b");
        // The casts give the list a single element type, since its three pointers differ in type.
        // Destroying the shapes leaves the next mask a clean plane.
        for (RopeCollider* r : {static_cast<RopeCollider*>(&a), static_cast<RopeCollider*>(&b),
                                static_cast<RopeCollider*>(&x)})
            world->destroyImmediate(r->entity());
    }
    // This circle ignores nothing, so only the check for itself prevents a contact at distance 0.
    CircleCollider& self = circle({0, 5});
    EXPECT_FALSE(self.CheckCollisions(self));
}

TEST_F(RopeSolverTest, KinematicShapesStayPutInTheStepButCirclesStillPushThem) {
    // With zero resolution passes the step integrates and places entities but resolves no
    // contacts, which isolates what isKinematic changes.
    RopeSolver& solver = makeSolver(0);
    CircleCollider& still = circle({0, 5}, 0.5f, true);
    still.prevPosition = Vec2(-1, 5);  // a velocity it must not act on
    CircleCollider& falling = circle({3, 5});
    solver.PhysicsStep(0.02f);
    expectNear(still.position, {0, 5}, "not integrated");
    EXPECT_EQ(still.entity().position(), Vec3(0, 0, 5)) << "and its entity not placed";
    // 0.02 squared times 9.81 is 0.003924, the drop of one Verlet step from rest.
    expectNear(falling.position, {3, 5 - 0.003924f}, "a free one falls dt^2 * g");
    EXPECT_NEAR(falling.entity().position().z, 5 - 0.003924f, 1e-5f) << "its entity follows at (x, 0, y)";

    CircleCollider& pusher = circle({0.8f, 5});
    EXPECT_TRUE(pusher.CheckCollisions(still));
    // The gap of 0.8 leaves an overlap of 0.2, and the kinematic circle takes its half of 0.1 to
    // the left.
    EXPECT_NEAR(still.position.x, -0.1f, 1e-6f) << "circle-circle contacts ignore isKinematic";
}

TEST_F(RopeSolverTest, ShapesBelowTheirRangeAreLiftedAndKeepTheLiftedVelocity) {
    RopeSolver& solver = makeSolver(1, 0);
    CircleCollider& c = circle({0, 0.52f});
    c.prevPosition = Vec2(0, 0.62f);  // falling 0.1 a step
    // The circle moves 0.52 - 0.1 = 0.42 and is lifted to 0.5, while prevPosition becomes the 0.52
    // it started from. The next step therefore sees a velocity of 0.5 - 0.52 = -0.02, not the old
    // -0.1.
    solver.PhysicsStep(0.02f);
    expectNear(c.position, {0, 0.5f}, "lifted to its radius");
    expectNear(c.prevPosition, {0, 0.52f}, "prevPosition untouched");
    solver.PhysicsStep(0.02f);
    expectNear(c.position, {0, 0.5f}, "0.48 by the lifted velocity, lifted again");
    expectNear(c.prevPosition, {0, 0.5f}, "the velocity came from the lifted position");
}

TEST_F(RopeSolverTest, WithoutPassesShapesFallThroughTheFloorAndEachOther) {
    RopeSolver& solver = makeSolver(0);
    CircleCollider& a = circle({0, 0.6f});
    CircleCollider& b = circle({0.2f, 0.6f});
    // Both the floor and the contacts belong to the resolution passes, so with none the circles
    // just fall for two seconds. They fall alike, which keeps the 0.2 between them although they
    // overlap throughout.
    for (int i = 0; i < 100; ++i) solver.PhysicsStep(0.02f);
    EXPECT_LT(a.position.y, 0) << "sank through the floor";
    EXPECT_FLOAT_EQ(b.position.x - a.position.x, 0.2f) << "passed through each other";
}

TEST_F(RopeSolverTest, ResolutionPassesSeparateOverlappingCirclesAboveTheFloor) {
    RopeSolver& solver = makeSolver(5, 0);
    CircleCollider& a = circle({0, 3});
    CircleCollider& b = circle({0.6f, 3});
    solver.PhysicsStep(0.02f);
    // The circles start 0.6 apart and need 1.0, the sum of their radii. At height 3 the floor
    // plays no part in the result.
    EXPECT_NEAR(glm::length(a.position - b.position), 1.0f, 1e-4f) << "found through the 2D overlap query";
}

TEST_F(RopeSolverTest, TheFrameLoopStepsTheSolverAtTheFixedRate) {
    makeSolver(5);
    CircleCollider& c = circle({0, 5});
    step(3);  // three 1/60 s frames: two 0.02 s fixed steps
    const float dt = eng::Time::fixedDeltaTime;
    // Three frames make 0.05 s, enough for two fixed steps with 0.01 s left over. The first drops
    // 0.003924 and the second twice that, 0.011772 in all.
    EXPECT_NEAR(c.position.y, 5 - 3 * dt * dt * 9.81f, 1e-5f) << "two Verlet steps: 1 + 2 times dt^2 * g";
}

TEST_F(RopeSolverTest, ASecondSolverWarnsAndRemovesItselfAndShapesJoinTheFirst) {
    RopeSolver& first = makeSolver();
    eng::Entity& second = world->createEntity("Second");
    second.addComponent<RopeSolver>();
    EXPECT_EQ(log.count("There's already a RopeSolver!"), 1);
    EXPECT_EQ(log.lines.back().channel, eng::LogChannel::Warning);
    // Created while the surplus solver's entity may still exist, since removal is checked only
    // after the next frame. It must join the first solver even so.
    CircleCollider& c = circle({0, 5});
    step();
    // Looked up by name because the reference to the second entity is no longer valid once it has
    // been removed.
    EXPECT_EQ(world->findEntity("Second"), nullptr);
    EXPECT_EQ(RopeSolver::Instance.get(), &first);
    EXPECT_EQ(c.solver().get(), &first);
    ASSERT_EQ(first.colliders().size(), 1u);

    world->destroyImmediate(c.entity());
    EXPECT_TRUE(first.colliders().empty()) << "a destroyed shape unregisters";
}

TEST_F(RopeSolverTest, AShapeWithoutASolverLogsAndStaysUnregistered) {
    CircleCollider& c = circle({4, 4});
    EXPECT_EQ(log.count("RopeSolver not found!"), 1);
    EXPECT_EQ(log.lines.back().channel, eng::LogChannel::Error);
    // The entity stands at (4, 4), so (0, 0) shows that a shape without a solver never takes over
    // its entity's position.
    expectNear(c.position, {0, 0}, "stays at (0, 0)");
    EXPECT_FALSE(c.solver());
    step(3);  // and nothing breaks
}

}  // namespace
