// A step looks only at the bodies and colliders that are awake or were
// changed; these are the changes to sleeping ones that it must not miss:
// a write among a sleeping crowd (after slots were freed and taken again),
// a collider's fields (each shape's), activation, and moves that a query heard of first or
// that overflow the world's list of moves.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/physics/physics_test_world.h"

namespace gstest {
namespace {

using eng::Vec3;

constexpr int kStepsToSleep = 110;  // Bullet's 2 s, and a few to spare

// Whether a small ball at `at` finds `c`.
bool finds(Vec3 at, const eng::Collider& c) {
    std::vector<eng::Collider*> out;
    eng::Physics::OverlapSphere(at, 0.05f, eng::LayerMask::All(), out);
    for (const eng::Collider* x : out)
        if (x == &c) return true;
    return false;
}

class TriggerCount : public eng::Component {
public:
    int enters = 0, exits = 0;
    void OnTriggerEnter(eng::Collider&) override { ++enters; }
    void OnTriggerExit(eng::Collider&) override { ++exits; }
};

class StepVisits : public PhysicsWorld {
protected:
    // A ghost as a level has them: a body without gravity, with drag, its
    // trigger sphere on its own entity.
    eng::Rigidbody& ghost(const std::string& name, Vec3 at, eng::Entity* parent = nullptr) {
        eng::Entity& e = entity(name, at, parent);
        eng::Rigidbody& rb = body(e, 0.1f);
        rb.drag = 4.5f;
        sphere(e, 0.3f).isTrigger = true;
        return rb;
    }
    // A static solid box of 0.4 units; what meets it is counted.
    TriggerCount& post(Vec3 at) {
        eng::Entity& e = entity("Post", at);
        box(e, Vec3(0.4f));
        return e.addComponent<TriggerCount>();
    }
    static eng::Collider& triggerOf(eng::Rigidbody& rb) { return *rb.entity().getComponent<eng::SphereCollider>(); }
};

TEST_F(StepVisits, AWriteToOneOfASleepingCrowdWakesThatOneAlone) {
    std::vector<eng::Rigidbody*> crowd;
    for (int i = 0; i < 6; ++i) crowd.push_back(&ghost("Ghost " + std::to_string(i), Vec3(float(i) * 2, 0, 0)));
    step();
    // Two leave and two join in their slots: the table is out of creation order.
    world->destroyImmediate(crowd[1]->entity());
    world->destroyImmediate(crowd[4]->entity());
    crowd[1] = &ghost("Late 1", Vec3(2, 0, 0));
    crowd[4] = &ghost("Late 4", Vec3(8, 0, 0));
    step(kStepsToSleep);
    for (eng::Rigidbody* rb : crowd) ASSERT_TRUE(rb->IsSleeping());
    for (size_t k = 0; k < crowd.size(); ++k) {
        SCOPED_TRACE(crowd[k]->entity().name());
        const Vec3 before = crowd[k]->entity().position();
        crowd[k]->velocity = Vec3(0, 0, 1);
        step();
        for (size_t j = 0; j < crowd.size(); ++j) EXPECT_EQ(crowd[j]->IsSleeping(), j != k) << "ghost " << j;
        EXPECT_GT(crowd[k]->entity().position().z, before.z);
        // It comes to rest again; the next one is written once all sleep.
        step(kStepsToSleep + 100);
        ASSERT_TRUE(crowd[k]->IsSleeping());
    }
}

TEST_F(StepVisits, KindAndConstraintsWrittenOnASleepingBodyTakeEffect) {
    eng::Rigidbody& rb = ghost("Ghost", Vec3(0));
    step(kStepsToSleep);
    ASSERT_TRUE(rb.IsSleeping());
    rb.constraints.freezePositionX = true;
    step();
    rb.velocity = Vec3(1, 0, 1);
    step();
    EXPECT_EQ(rb.entity().position().x, 0);
    EXPECT_GT(rb.entity().position().z, 0);
    step(kStepsToSleep + 100);
    ASSERT_TRUE(rb.IsSleeping());
    rb.isKinematic = true;
    step();
    EXPECT_FALSE(rb.IsSleeping());  // kinematic bodies never sleep
}

// A collider of a sleeping ghost changed by its fields alone: the next step
// sees it, in the dynamics and in the queries.
struct ColliderChange {
    const char* name;
    void (*change)(eng::SphereCollider&);
    int enters;
    bool foundNearPost;  // a query between the ghost and the post finds the ghost's trigger
    friend void PrintTo(const ColliderChange& c, std::ostream* os) { *os << c.name; }
};

class StepVisitsCollider : public StepVisits, public testing::WithParamInterface<ColliderChange> {};

TEST_P(StepVisitsCollider, IsSeenAtTheNextStep) {
    TriggerCount& counter = post(Vec3(1, 0, 0));
    eng::Rigidbody& rb = ghost("Ghost", Vec3(0));
    auto& trigger = *rb.entity().getComponent<eng::SphereCollider>();
    step(kStepsToSleep);
    ASSERT_TRUE(rb.IsSleeping());
    GetParam().change(trigger);
    step();
    EXPECT_EQ(counter.enters, GetParam().enters);
    EXPECT_EQ(finds(Vec3(0.75f, 0, 0), trigger), GetParam().foundNearPost);
}

INSTANTIATE_TEST_SUITE_P(
    StepVisits, StepVisitsCollider,
    testing::Values(ColliderChange{"Grown", [](eng::SphereCollider& c) { c.radius = 1; }, 1, true},
                    ColliderChange{"Shifted", [](eng::SphereCollider& c) { c.center = Vec3(0.7f, 0, 0); }, 1, true},
                    ColliderChange{"GrownButSwitchedOff",
                                   [](eng::SphereCollider& c) {
                                       c.radius = 1;
                                       c.setEnabled(false);
                                   },
                                   0, false},
                    ColliderChange{"Untouched", [](eng::SphereCollider&) {}, 0, false}),
    [](const testing::TestParamInfo<ColliderChange>& info) { return std::string(info.param.name); });

// Each size field of the other shapes, written on a sleeping ghost whose
// trigger (clear of the post until then) it makes reach the post.
struct ShapeChange {
    const char* name;
    void (*make)(eng::Entity&);
    void (*change)(eng::Entity&);
    friend void PrintTo(const ShapeChange& c, std::ostream* os) { *os << c.name; }
};

class StepVisitsShape : public StepVisits, public testing::WithParamInterface<ShapeChange> {};

TEST_P(StepVisitsShape, ASizeWrittenOnASleepingGhostIsSeenAtTheNextStep) {
    TriggerCount& counter = post(Vec3(1, 0, 0));
    eng::Entity& e = entity("Ghost", Vec3(0));
    eng::Rigidbody& rb = body(e, 0.1f);
    rb.drag = 4.5f;
    GetParam().make(e);
    step(kStepsToSleep);
    ASSERT_TRUE(rb.IsSleeping());
    ASSERT_EQ(counter.enters, 0);
    GetParam().change(e);
    step();
    EXPECT_EQ(counter.enters, 1);
}

template <class T>
T& triggerOn(eng::Entity& e) {
    return *e.getComponent<T>();
}

void boxTrigger(eng::Entity& e) {
    auto& c = e.addComponent<eng::BoxCollider>();
    c.size = Vec3(0.4f);
    c.isTrigger = true;
}

// A capsule of radius 0.2, `height` long along `direction`.
template <int kHeightTenths, int kDirection>
void capsuleTrigger(eng::Entity& e) {
    auto& c = e.addComponent<eng::CapsuleCollider>();
    c.radius = 0.2f;
    c.height = float(kHeightTenths) / 10;
    c.direction = kDirection;
    c.isTrigger = true;
}

INSTANTIATE_TEST_SUITE_P(
    StepVisits, StepVisitsShape,
    testing::Values(
        ShapeChange{"BoxSize", boxTrigger, [](eng::Entity& e) { triggerOn<eng::BoxCollider>(e).size.x = 2; }},
        ShapeChange{"CapsuleRadius", capsuleTrigger<4, 1>,
                    [](eng::Entity& e) { triggerOn<eng::CapsuleCollider>(e).radius = 0.9f; }},
        ShapeChange{"CapsuleHeight", capsuleTrigger<4, 0>,
                    [](eng::Entity& e) { triggerOn<eng::CapsuleCollider>(e).height = 2; }},
        ShapeChange{"CapsuleDirection", capsuleTrigger<20, 1>,
                    [](eng::Entity& e) { triggerOn<eng::CapsuleCollider>(e).direction = 0; }}),
    [](const testing::TestParamInfo<ShapeChange>& info) { return std::string(info.param.name); });

TEST_F(StepVisits, ATriggerSwitchedOffOnASleepingGhostExitsAndBackOnEntersAgain) {
    TriggerCount& counter = post(Vec3(0.5f, 0, 0));
    eng::Rigidbody& rb = ghost("Ghost", Vec3(0));
    auto& trigger = *rb.entity().getComponent<eng::SphereCollider>();
    step(kStepsToSleep);
    ASSERT_TRUE(rb.IsSleeping());
    ASSERT_EQ(counter.enters, 1);
    trigger.setEnabled(false);
    step();
    EXPECT_EQ(counter.exits, 1);
    trigger.setEnabled(true);
    step();
    EXPECT_EQ(counter.enters, 2);
}

// A sleeping ghost in contact with a post, switched off (itself or the
// entity above it) and on again, with steps between or none.
struct Switch {
    const char* name;
    bool parent;
    int stepsOff;
    friend void PrintTo(const Switch& c, std::ostream* os) { *os << c.name; }
};

class StepVisitsActivation : public StepVisits, public testing::WithParamInterface<Switch> {};

TEST_P(StepVisitsActivation, LeavesAndRejoinsWhereItWas) {
    TriggerCount& counter = post(Vec3(0.5f, 0, 0));
    eng::Entity& group = entity("Group");
    eng::Rigidbody& rb = ghost("Ghost", Vec3(0), &group);
    step(kStepsToSleep);
    ASSERT_TRUE(rb.IsSleeping());
    ASSERT_EQ(counter.enters, 1);
    eng::Entity& off = GetParam().parent ? group : rb.entity();
    off.setActive(false);
    step(GetParam().stepsOff);
    const bool left = GetParam().stepsOff > 0;
    EXPECT_EQ(counter.exits, left ? 1 : 0);
    if (left) {
        EXPECT_FALSE(rb.IsSleeping());  // not in a step
    }
    EXPECT_FALSE(finds(Vec3(0), triggerOf(rb)));
    off.setActive(true);
    EXPECT_TRUE(finds(Vec3(0), triggerOf(rb)));
    step();
    EXPECT_EQ(counter.enters, left ? 2 : 1);
    EXPECT_EQ(rb.entity().position(), Vec3(0));
    // In the dynamics again: a push moves it.
    rb.AddForce(Vec3(0, 0, 1), eng::ForceMode::VelocityChange);
    step();
    EXPECT_GT(rb.entity().position().z, 0);
}

INSTANTIATE_TEST_SUITE_P(StepVisits, StepVisitsActivation,
                         testing::Values(Switch{"ItselfForAStep", false, 1}, Switch{"ItselfForNoStep", false, 0},
                                         Switch{"ItsParentForAStep", true, 1},
                                         Switch{"ItsParentForTwoSteps", true, 2}),
                         [](const testing::TestParamInfo<Switch>& info) { return std::string(info.param.name); });

// Game code in a physics-step hook moves an entity of a sleeping ghost and at
// once asks a query, as the vacuum does: the query takes the world's list of
// moves first, and the step must still hear of the move.
class MoveThenAsk : public eng::Component {
public:
    eng::Entity* target = nullptr;
    const eng::Collider* watched = nullptr;
    Vec3 to{0};
    bool foundThere = false, foundBefore = true;
    void FixedUpdate() override {
        if (!target) return;
        const Vec3 from = target->position();
        target->setPosition(to);
        foundThere = finds(to, *watched);
        foundBefore = finds(from, *watched);
        target = nullptr;
    }
};

class StepVisitsMove : public StepVisits, public testing::WithParamInterface<bool> {};

TEST_P(StepVisitsMove, AMoveAQueryHeardOfFirstReachesTheStep) {
    const bool moveChild = GetParam();
    TriggerCount& counter = post(Vec3(5, 0, 0));
    eng::Rigidbody& rb = body(entity("Ghost", Vec3(0)), 0.1f);
    rb.drag = 4.5f;
    // The crowd's kind: the trigger on a child of the body's entity.
    eng::Entity& zone = entity("Zone", Vec3(0), &rb.entity());
    eng::SphereCollider& trigger = sphere(zone, 0.3f);
    trigger.isTrigger = true;
    auto& mover = entity("Mover").addComponent<MoveThenAsk>();
    mover.watched = &trigger;
    step(kStepsToSleep);
    ASSERT_TRUE(rb.IsSleeping());
    mover.target = moveChild ? &zone : &rb.entity();
    mover.to = Vec3(5, 0, 0);
    step();
    EXPECT_TRUE(mover.foundThere);
    EXPECT_FALSE(mover.foundBefore);
    EXPECT_EQ(counter.enters, 1);
    if (!moveChild) {
        EXPECT_FALSE(rb.IsSleeping());  // a teleport is a write
    }
    EXPECT_EQ(zone.position(), Vec3(5, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(StepVisits, StepVisitsMove, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "ItsCollider" : "ItsBody");
                         });

// More entities move in one frame than the world's list of moves keeps: the
// queries and the step then look at everything, and miss nothing.
TEST_F(StepVisits, MovesBeyondWhatTheWorldListsAreAllSeen) {
    TriggerCount& counter = post(Vec3(0, 0, 5));
    eng::Rigidbody& rb = ghost("Ghost", Vec3(0));
    eng::Rigidbody& bare = body(entity("Bare", Vec3(3, 0, 0)));  // no collider to tell of its move
    std::vector<eng::Entity*> crates;
    for (int i = 0; i < 4200; ++i) {
        crates.push_back(&entity("Crate", Vec3(float(i % 70) * 2, 100, float(i / 70) * 2)));
        box(*crates.back(), Vec3(0.5f));
    }
    step(kStepsToSleep);
    ASSERT_TRUE(rb.IsSleeping());
    ASSERT_TRUE(bare.IsSleeping());
    for (eng::Entity* c : crates) c->setPosition(c->position() + Vec3(0, 10, 0));
    rb.entity().setPosition(Vec3(0, 0, 5));
    bare.entity().setPosition(Vec3(3, 0, 5));
    EXPECT_TRUE(finds(Vec3(0, 110, 0), *crates[0]->getComponent<eng::BoxCollider>()));
    EXPECT_FALSE(finds(Vec3(0, 100, 0), *crates[0]->getComponent<eng::BoxCollider>()));
    EXPECT_TRUE(finds(Vec3(0, 0, 5), triggerOf(rb)));
    for (eng::Entity* c : crates) c->setPosition(c->position() + Vec3(0, 10, 0));
    step();
    EXPECT_EQ(counter.enters, 1);
    EXPECT_FALSE(rb.IsSleeping());
    EXPECT_FALSE(bare.IsSleeping());  // a teleport is a write
    EXPECT_TRUE(finds(Vec3(0, 120, 0), *crates[0]->getComponent<eng::BoxCollider>()));
    EXPECT_FALSE(finds(Vec3(0, 110, 0), *crates[0]->getComponent<eng::BoxCollider>()));
}

}  // namespace
}  // namespace gstest
