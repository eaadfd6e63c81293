// Re-parenting bodies and colliders: a collider moves with the nearest
// Rigidbody above it as the hierarchy is now, so a ghost put under another
// body stays its own body, and a collider moved from one body to another
// becomes part of the second one's shape at the next step.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/physics/physics_test_world.h"

namespace gstest {
namespace {

using eng::Vec3;
using Lines = std::vector<std::string>;

// Writes "enter Other" / "exit Other" (Other: the other collider's entity).
class Probe : public eng::Component {
public:
    Lines log;
    void OnTriggerEnter(eng::Collider& other) override { log.push_back("enter " + other.entity().name()); }
    void OnTriggerExit(eng::Collider& other) override { log.push_back("exit " + other.entity().name()); }
};

long count(const Lines& lines, const std::string& line) { return std::count(lines.begin(), lines.end(), line); }

class Reparent : public PhysicsWorld {};

// A carrier (a kinematic body with a box) moves +x by 0.05 a step; a ghost
// hovering above it (its own dynamic body, a ball, and a catch zone trigger
// on a child) is put under it, keeping its place. A sell zone trigger stands
// in the carrier's way at x = 3.
TEST_F(Reparent, AGhostPutUnderAMovingBodyStaysItsOwnBodyAndFollowsItOnceKinematic) {
    eng::Entity& carrier = entity("Carrier");
    eng::Rigidbody& carrierBody = body(carrier);
    carrierBody.isKinematic = true;
    box(carrier);
    auto& carrierProbe = carrier.addComponent<Probe>();
    eng::Entity& ghost = entity("Ghost", Vec3(0, 3, 0));
    eng::Rigidbody& ghostBody = body(ghost);
    eng::SphereCollider& ball = sphere(ghost, 0.4f);
    auto& ghostProbe = ghost.addComponent<Probe>();
    eng::Entity& zone = entity("Zone", Vec3(0), &ghost);
    sphere(zone, 0.6f).isTrigger = true;
    eng::Entity& sell = entity("Sell", Vec3(3, 3, 0));
    box(sell, Vec3(1, 2, 2)).isTrigger = true;
    auto& sellProbe = sell.addComponent<Probe>();
    auto carry = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            carrierBody.MovePosition(carrier.position() + Vec3(0.05f, 0, 0));
            step();
        }
    };
    step(5);

    ghost.setParent(&carrier, true);
    expectVecNear(ghost.position(), Vec3(0, 3, 0));
    EXPECT_EQ(ball.attachedRigidbody(), &ghostBody);
    // Dynamic under the carrier: its own forces still move it.
    for (int i = 0; i < 10; ++i) {
        ghostBody.AddForce(Vec3(0, 0, 5));
        carry(1);
    }
    EXPECT_NEAR(ghostBody.velocity.z, 1.0f, 1e-3f);
    EXPECT_GT(ghost.position().z, 0.05f);
    EXPECT_NEAR(ghost.position().y, 3, 1e-4f);

    // Kinematic: it keeps its place on the carrier as the carrier moves on,
    // through the sell zone and out of it.
    ghostBody.velocity = Vec3(0);
    ghostBody.isKinematic = true;
    carry(1);
    const Vec3 offset = ghost.position() - carrier.position();
    carry(80);
    EXPECT_GT(carrier.position().x, 4.5f);
    expectVecNear(ghost.position() - carrier.position(), offset);

    // The zone's contacts went to the ghost's body, not to the carrier.
    EXPECT_EQ(count(sellProbe.log, "enter Ghost"), 1);
    EXPECT_EQ(count(sellProbe.log, "exit Ghost"), 1);
    EXPECT_GE(count(ghostProbe.log, "enter Sell"), 1);
    EXPECT_EQ(count(ghostProbe.log, "enter Sell"), count(ghostProbe.log, "exit Sell"));
    EXPECT_TRUE(carrierProbe.log.empty()) << carrierProbe.log.front();
}

// A plate on body A is put under body B, where it stays; then a ball falls on
// it: B takes the blow, and A, left without a shape, is touched by nothing.
TEST_F(Reparent, AColliderMovedUnderAnotherBodyBecomesPartOfThatBody) {
    eng::Entity& a = entity("A", Vec3(-3, 0, 0));
    eng::Rigidbody& bodyA = body(a);
    eng::Entity& b = entity("B", Vec3(3, 0, 0));
    eng::Rigidbody& bodyB = body(b);
    sphere(b, 0.2f);
    eng::Entity& plate = entity("Plate", Vec3(3, 0, 0), &a);
    eng::BoxCollider& plateBox = box(plate, Vec3(2, 0.2f, 2));
    step(2);
    ASSERT_EQ(plateBox.attachedRigidbody(), &bodyA);

    plate.setParent(&b, true);
    EXPECT_EQ(plateBox.attachedRigidbody(), &bodyB);
    step();
    expectVecNear(plate.position(), Vec3(0));
    eng::Entity& ball = entity("Ball", Vec3(0, 1.5f, 0));
    body(ball).velocity = Vec3(0, -10, 0);
    sphere(ball, 0.3f);
    step(20);
    EXPECT_LT(bodyB.velocity.y, -0.5f);
    EXPECT_EQ(bodyA.velocity, Vec3(0));
    EXPECT_EQ(a.position(), Vec3(-3, 0, 0));
    EXPECT_GT(ball.position().y, plate.position().y) << "the ball fell through the plate";
}

// The same move for a trigger: a zone taken from body A to body B reports its
// contacts to B's entity from the next step on.
TEST_F(Reparent, ATriggerMovedUnderAnotherBodyReportsToThatBody) {
    eng::Entity& a = entity("A", Vec3(-10, 0, 0));
    body(a);
    auto& probeA = a.addComponent<Probe>();
    eng::Entity& b = entity("B", Vec3(10, 0, 0));
    body(b);
    auto& probeB = b.addComponent<Probe>();
    eng::Entity& zone = entity("Zone", Vec3(10, 0, 0), &a);  // at (0, 0, 0)
    sphere(zone, 1).isTrigger = true;
    eng::Entity& crate = entity("Crate", Vec3(0, 0, 0));
    box(crate, Vec3(0.5f));
    step();
    ASSERT_EQ(probeA.log, Lines{"enter Crate"});

    zone.setParent(&b, true);
    step();
    zone.setLocalPosition(Vec3(0, 5, 0));  // away from the crate
    step();
    EXPECT_EQ(probeA.log, Lines{"enter Crate"});
    EXPECT_EQ(count(probeB.log, "exit Crate"), 1) << testing::PrintToString(probeB.log);
}

}  // namespace
}  // namespace gstest
