// The Verlet rope: its step, pins and spacing, node editing, and the two
// collision operations with their different floor rules.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/case_name.h"
#include "common/plane_rope_fixture.h"
#include "platform/physics2d/circle_shape2d.h"
#include "ropephysics/circle_collider.h"
#include "ropephysics/rope.h"
#include "ropephysics/rope_solver.h"

namespace {

using gs::RopePhysics::CircleCollider;
using gs::RopePhysics::Rope;
using gs::RopePhysics::RopeSolver;
using eng::Vec2;
using eng::Vec3;

// Builds ropes directly, with no RopeTester and no frame loop, so each test calls one rope
// operation and sees its effect alone. The two pin entities exist in every test; a solver appears
// only when a test asks for a collider.
class VerletRope : public gstest::PlaneRopeFixture {
protected:
    void SetUp() override {
        PlaneRopeFixture::SetUp();
        startPin = &world->createEntity("Start");
        endPin = &world->createEntity("End");
    }
    // A rope of nodes at the given points, pinned to startPin and endPin.
    Rope rope(std::initializer_list<Vec2> at, float nodeDistance = 0.5f, float nodeRadius = 0.15f) {
        // Nodes are added at z = 42 so that a z leaking into the 2D positions would be noticed.
        Rope r(startPin, endPin, nodeDistance, nodeRadius, 9.81f);
        for (Vec2 p : at) r.AddNode(Vec3(p.x, p.y, 42));
        return r;
    }
    // A solver circle; the solver it registers with is made with the first one.
    CircleCollider& collider(Vec2 at, float radius, bool kinematic) {
        if (!solver) solver = &makeSolver();
        return circle(at, radius, kinematic);
    }

    // The world owns both pin entities; these are plain pointers to them, and a test may destroy
    // one to release that end of the rope.
    eng::Entity* startPin = nullptr;
    eng::Entity* endPin = nullptr;
    // Stays null until collider() is first called, so later colliders in the same test share one
    // solver.
    RopeSolver* solver = nullptr;
};

// Tighter by default than contact results allow; the tests of pushes pass 1e-5 instead.
void expectNear(Vec2 got, Vec2 want, const std::string& what, float tol = 1e-6f) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
}

TEST_F(VerletRope, SimulateMovesOnlyTheInnerNodesUnderGravity) {
    Rope r = rope({{0, 0}, {0.5f, 0}, {1, 0}});
    r.Simulate(0.02f);
    expectNear(r.nodes[0].position, {0, 0}, "first");
    expectNear(r.nodes[1].position, {0.5f, -0.003924f}, "middle falls dt^2 * g");
    expectNear(r.nodes[1].prevPosition, {0.5f, 0}, "middle remembers");
    expectNear(r.nodes[2].position, {1, 0}, "last");
    r.Simulate(0.02f);
    // The second step adds the first step's drop again plus a new one: 1 + 2 = 3 times 0.003924.
    expectNear(r.nodes[1].position, {0.5f, -0.003924f * 3}, "keeps its velocity");

    // With two nodes both are ends, so there is no inner node to integrate.
    Rope two = rope({{0, 0}, {2, 0}});
    two.Simulate(0.02f);
    expectNear(two.nodes[0].position, {0, 0}, "two nodes: nothing moves");
    expectNear(two.nodes[1].position, {2, 0}, "two nodes: nothing moves");
}

TEST_F(VerletRope, ApplyConstraintsPinsBothEndsAndSpacesTheGaps) {
    // The pins have different z values, 7 and -1, and neither may affect the result.
    startPin->setPosition(Vec3(3, 4, 7));
    endPin->setPosition(Vec3(5, 4, -1));
    Rope r = rope({{0, 0}, {1, 0}, {2, 0}});
    r.ApplyConstraints();
    expectNear(r.nodes.front().position, {3, 4}, "pinned to the start's (x, y)");
    expectNear(r.nodes.front().prevPosition, {0, 0}, "a pin leaves prevPosition");
    // Spacing also moves the last node, so its pin has to be applied afterwards for it to end
    // exactly at (5, 4).
    expectNear(r.nodes.back().position, {5, 4}, "pinned to the end after spacing");
}

// With the end pin gone the spacing pass shows itself: the first gap is closed
// by the second node alone, later gaps by both nodes half each.
TEST_F(VerletRope, SpacingGivesTheFirstGapToTheSecondNodeAndSharesTheRest) {
    world->destroyImmediate(*endPin);
    Rope r = rope({{0, 0}, {1, 0}, {2, 0}});
    r.ApplyConstraints();
    expectNear(r.nodes[0].position, {0, 0}, "start");
    // The first gap of 1.0 is 0.5 too long and node 1 alone moves, to 0.5. The second gap is then
    // 1.5, so its excess of 1.0 is split: node 1 goes back to 1.0 and node 2 comes in to 1.5. The
    // gaps are handled in order, each seeing the previous result.
    expectNear(r.nodes[1].position, {1.0f, 0}, "0.5 on its own, then 0.5 back from the next gap");
    expectNear(r.nodes[2].position, {1.5f, 0}, "half the second gap's 1.0 correction");

    Rope two = rope({{0, 0}, {2, 0}});
    two.ApplyConstraints();
    expectNear(two.nodes[1].position, {0.5f, 0}, "two nodes: the whole correction");
}

TEST_F(VerletRope, CoincidentNodesAreSpacedApartInsteadOfTurningIntoNaN) {
    world->destroyImmediate(*endPin);
    // The first two gaps already have the right length of 0.5, so only the last one, of length
    // zero, is corrected. It has no direction to normalise, hence the fixed vertical one.
    Rope r = rope({{0, 0}, {0.5f, 0}, {1, 0}, {1, 0}});  // W adds a node where the last one is
    r.ApplyConstraints();
    expectNear(r.nodes[2].position, {1, 0.25f}, "the earlier node goes up half the spacing");
    expectNear(r.nodes[3].position, {1, -0.25f}, "the later one down, as a hanging rope");

    Rope pinned = rope({{0, 0}, {0, 0}});
    pinned.ApplyConstraints();
    // In the first gap the second node takes the whole 0.5, since the first is held by its pin.
    expectNear(pinned.nodes[1].position, {0, -0.5f}, "below the pinned first node");
}

TEST_F(VerletRope, InsertNodeOnlyBetweenInnerNeighbours) {
    struct Case {
        int index;
        bool inserts;
    };
    // For four nodes only 1 and 2 insert. Index 0 and index 3, the last node, are refused like the
    // out-of-range -1 and 4, so the rope stays unchanged.
    for (Case c : {Case{-1, false}, Case{0, false}, Case{1, true}, Case{2, true}, Case{3, false}, Case{4, false}}) {
        SCOPED_TRACE(c.index);
        Rope r = rope({{0, 0}, {1, 0}, {2, 2}, {3, 2}});
        // An odd prevPosition on a neighbour would show if the new node averaged or copied it; the
        // new node must start with no velocity.
        r.nodes[2].prevPosition = Vec2(9, 9);
        r.InsertNode(c.index);
        ASSERT_EQ(r.NodeCount(), c.inserts ? 5 : 4);
        if (!c.inserts) continue;
        const auto& fresh = r.nodes[static_cast<size_t>(c.index)];
        // The new node takes the given index and pushes later ones back. Index 1 lies between (0,
        // 0) and (1, 0), index 2 between (1, 0) and (2, 2).
        const Vec2 want = c.index == 1 ? Vec2(0.5f, 0) : Vec2(1.5f, 1);
        expectNear(fresh.position, want, "halfway between its neighbours");
        expectNear(fresh.prevPosition, want, "at rest");
    }
}

TEST_F(VerletRope, NodeCountLengthAndRemoval) {
    Rope r = rope({});
    r.RemoveNode();
    EXPECT_EQ(r.NodeCount(), 0) << "removing from an empty rope does nothing";
    for (int i = 0; i < 35; ++i) r.AddNode(Vec3(static_cast<float>(i), 1, 5));
    // 35 nodes times 0.5 is 17.5; counting the 34 gaps would give 17.
    EXPECT_FLOAT_EQ(r.Length(), 17.5f) << "spacing times nodes, not gaps";
    expectNear(r.nodes[3].position, {3, 1}, "z dropped");
    r.RemoveNode();
    EXPECT_EQ(r.NodeCount(), 34);
    expectNear(r.nodes.back().position, {33, 1}, "the last one went");
}

// One node against one circle, with the positions expected for both after a single check.
struct PushCase {
    const char* name;
    bool kinematic;
    Vec2 node;
    Vec2 collider;
    Vec2 nodeAfter;
    Vec2 colliderAfter;
};
void PrintTo(const PushCase& c, std::ostream* os) { *os << c.name; }

class VerletRopePush : public VerletRope, public ::testing::WithParamInterface<PushCase> {};

// Radius 0.5 collider, node radius 0.15: they touch at 0.65.
TEST_P(VerletRopePush, NodeAndColliderShareTheOverlapUnlessTheColliderIsKinematic) {
    const PushCase& c = GetParam();
    CircleCollider& col = collider({0, 5}, 0.5f, c.kinematic);
    // Set after creation, so the check has to work from the collider's solver position.
    col.position = c.collider;
    Rope r = rope({c.node});
    r.CheckCollisions(col, 4);
    expectNear(r.nodes[0].position, c.nodeAfter, "node", 1e-5f);
    expectNear(col.position, c.colliderAfter, "collider", 1e-5f);
}

// A node at 0.4 is 0.25 inside the touching distance of 0.65: a kinematic collider sends it the
// full way to 0.65, a free one shares 0.125 each. In the last case the centres are 0.3 apart, so
// the node moves 0.35 left to -0.55, and its y of 0.05 is then raised to the node radius, 0.15.
INSTANTIATE_TEST_SUITE_P(
    VerletRope, VerletRopePush,
    ::testing::Values(PushCase{"KinematicPushesTheFullOverlap", true, {0.4f, 5}, {0, 5}, {0.65f, 5}, {0, 5}},
                      PushCase{"FreeEachMovesHalf", false, {0.4f, 5}, {0, 5}, {0.525f, 5}, {-0.125f, 5}},
                      PushCase{"TouchingIsNotPushed", false, {0.65f, 5}, {0, 5}, {0.65f, 5}, {0, 5}},
                      PushCase{"NodeOnTheCentreGoesUp", true, {0, 5}, {0, 5}, {0, 5.65f}, {0, 5}},
                      PushCase{"PushedNodeIsLiftedToTheFloor", true, {-0.2f, 0.05f}, {0.1f, 0.05f},
                               {-0.55f, 0.15f}, {0.1f, 0.05f}}),
    gstest::CaseName{});

TEST_F(VerletRope, OnlyTheQueryFormLiftsNodesThatTouchNothing) {
    CircleCollider& far = collider({10, 10}, 0.5f, true);
    Rope one = rope({{0, 0.01f}});
    // The collider is too far away to touch, so any change of y could come only from the floor
    // rule.
    one.CheckCollisions(far, 1);
    EXPECT_FLOAT_EQ(one.nodes[0].position.y, 0.01f) << "one-collider form: an untouched node stays";
    Rope all = rope({{0, 0.01f}});
    all.CheckCollisions();
    EXPECT_FLOAT_EQ(all.nodes[0].position.y, 0.15f) << "query form: every node is lifted";
}

TEST_F(VerletRope, QueryFormFindsCircleCollidersThroughThe2DPhysics) {
    // Solver position (1, 2): entity at 3D (1, 0, 2), its engine shape offset to (1, 2).
    CircleCollider& free = collider({1, 2}, 0.5f, false);
    // It lies exactly on the first node, so the query is bound to meet it; if it pushed, the
    // result below would differ.
    eng::Entity& plain = world->createEntity("PlainShape");  // a shape with no collider is skipped
    plain.setPosition(Vec3(1, 2.5f, 0));
    plain.addComponent<eng::CircleShape2D>().radius = 0.3f;

    Rope r = rope({{1, 2.5f}, {5, 5}});
    r.CheckCollisions();
    // The node is 0.5 from the centre at (1, 2) and they touch at 0.65. Half of the 0.15 overlap
    // lifts the node by 0.075, and the collider goes down by the same amount.
    expectNear(r.nodes[0].position, {1, 2.575f}, "pushed by half the 0.15 overlap", 1e-5f);
    expectNear(free.position, {1, 1.925f}, "the collider took the other half", 1e-5f);
    expectNear(r.nodes[1].position, {5, 5}, "nothing near");
}

}  // namespace
