// The rope simulation: pins, the pull on a tied body, collisions with the 3D
// colliders, and a rope hanging under its own weight.
#include "platform/rope/rope_solver.h"

#include <gtest/gtest.h>

#include <limits>

#include "common/case_name.h"
#include "platform/rope/rope_test_world.h"

namespace gstest {
namespace {

using eng::Vec3;

TEST_F(RopeWorld, RopePinHoldsAParticleAtAnOffsetInTheCollidersFrame) {
    auto& post = entity("Post", Vec3(1, 2, 3));
    post.setEulerAngles(Vec3(0, 90, 0));
    post.setLocalScale(Vec3(2));
    auto& postCollider = box(post, Vec3(0.2f));
    eng::RopeActor& r = rope(Vec3(-1, 3, 0), Vec3(1, 3, 0));
    const Vec3 offset(0.5f, 1, 0);
    pinEnds(r, nullptr, Vec3(0), &postCollider, offset);
    step(30);
    const Vec3 expected = post.transformPoint(offset);  // (1, 4, 2): +x turned to -z, doubled
    expectVecNear(expected, Vec3(1, 4, 2));
    expectVecNear(particle(r, r.activeParticleCount() - 1), expected, 1e-5f);
    // The pin follows its collider.
    post.setPosition(Vec3(0, 5, 0));
    step();
    expectVecNear(particle(r, r.activeParticleCount() - 1), post.transformPoint(offset), 1e-5f);
}

TEST_F(RopeWorld, RopePinSetAppliesOnlyOnceMarkedDirtyAndClearingItLetsGo) {
    auto& hook = entity("Hook", Vec3(0, 3, 0));
    auto& hookCollider = sphere(hook, 0.1f);
    eng::RopeActor& r = rope(Vec3(0, 3, 0), Vec3(1, 3, 0));
    step();  // the solver has taken the (empty) set the rope was loaded with
    eng::RopePinConstraintBatch batch;
    batch.AddConstraint(first(r), &hookCollider, Vec3(0), eng::identityQuat(), 0, 0);
    batch.activeConstraintCount = 1;
    r.GetPinConstraints().AddBatch(batch);
    step(10);  // not marked dirty: the rope falls whole
    EXPECT_LT(particle(r, 0).y, 2.9f);
    r.SetPinConstraintsDirty();
    step(10);
    expectVecNear(particle(r, 0), Vec3(0, 3, 0), 1e-5f);
    r.GetPinConstraints().Clear();
    r.SetPinConstraintsDirty();
    step(10);
    EXPECT_LT(particle(r, 0).y, 2.9f);
}

TEST_F(RopeWorld, RopeHangsFromItsPinsWithoutStretching) {
    auto& left = entity("Left", Vec3(-1.5f, 3, 0));
    auto& right = entity("Right", Vec3(1.5f, 3, 0));
    eng::RopeActor& r = rope(Vec3(-2, 3, 0), Vec3(2, 3, 0));  // 4 long across a 3 gap
    pinEnds(r, &sphere(left, 0.05f), Vec3(0), &sphere(right, 0.05f));
    step(250);  // dropped from straight, it has swung down and is settling
    float lowest = 3, worst = 0;
    for (int i = 0; i < 50; ++i) {
        step();
        for (size_t k = 0; k < r.elements().size(); ++k) {
            const Vec3 a = particle(r, static_cast<int>(k)), b = particle(r, static_cast<int>(k) + 1);
            worst = std::max(worst, glm::length(b - a) / r.elements()[k].restLength - 1);
            lowest = std::min(lowest, a.y);
        }
    }
    EXPECT_LT(lowest, 2.4f);  // a slack rope of 4 over 3 sags well below its ends
    EXPECT_LT(worst, 0.02f);  // and its elements keep within 2% of their rest length
}

// Both ends pinned by pins that break at the first pull, and the start pinned
// a second time by one that never breaks: the breakable pins are taken out of
// the set, the start stays held, and the freed end swings down on the rope.
TEST_F(RopeWorld, RopePinsPastTheirBreakThresholdLetGo) {
    auto& hook = entity("Hook", Vec3(0, 3, 0));
    auto& hookCollider = sphere(hook, 0.05f);
    auto& post = entity("Post", Vec3(2, 3, 0));
    auto& postCollider = sphere(post, 0.05f);
    eng::RopeActor& r = rope(Vec3(0, 3, 0), Vec3(2, 3, 0));
    const float kNever = std::numeric_limits<float>::infinity();
    eng::RopePinConstraintBatch batch;
    // The breakable pin on the start comes first, so that it feels the pull
    // before the other one has put the particle back.
    batch.AddConstraint(first(r), &hookCollider, Vec3(0), eng::identityQuat(), 0, 0, 0.1f);
    batch.AddConstraint(last(r), &postCollider, Vec3(0), eng::identityQuat(), 0, 0, 0.1f);
    batch.AddConstraint(first(r), &hookCollider, Vec3(0), eng::identityQuat(), 0, 0, kNever);
    batch.activeConstraintCount = batch.constraintCount();
    r.GetPinConstraints().AddBatch(batch);
    r.SetPinConstraintsDirty();

    step();
    const eng::RopePinConstraintBatch& left = r.GetPinConstraints().batch(0);
    ASSERT_EQ(left.activeConstraintCount, 1);
    EXPECT_EQ(left.breakThresholds[0], kNever);
    for (int i = 0; i < 300; ++i) {
        step();
        ASSERT_LE(glm::length(particle(r, r.activeParticleCount() - 1) - hook.position()), r.restLength() + 1e-3f)
            << "step " << i;
    }
    expectVecNear(particle(r, 0), hook.position(), 1e-5f);
    EXPECT_LT(particle(r, r.activeParticleCount() - 1).y, 3 - 0.5f * r.restLength());  // swinging below the hook
}

TEST_F(RopeWorld, RopeParticlesTheGameHoldsFixedKeepTheirWrittenPositions) {
    eng::RopeActor& r = rope(Vec3(0, 2, 0), Vec3(1, 2, 0));
    for (int k = 0; k < r.activeParticleCount(); ++k) {
        const auto i = static_cast<size_t>(r.solverIndices()[static_cast<size_t>(k)]);
        solver->invMasses[i] = 0;
        solver->positions[i] = eng::Vec4(0, 5, float(k), 0);
    }
    step(5);
    for (int k = 0; k < r.activeParticleCount(); ++k) expectVecNear(particle(r, k), Vec3(0, 5, float(k)));
}

TEST_F(RopeWorld, RopeParticlesDoNotPassThroughABox) {
    auto& table = entity("Table", Vec3(0, 0.5f, 0));
    auto& top = box(table, Vec3(4, 0.1f, 1));  // top face at y = 0.55
    eng::RopeActor& r = rope(Vec3(-1, 3, 0), Vec3(1, 3, 0));
    for (int i = 0; i < 150; ++i) {
        step();
        for (int k = 0; k < r.activeParticleCount(); ++k)
            ASSERT_GT(top.worldGeometry().closestSurface(particle(r, k)).signedDistance, 0.04f)
                << "step " << i << " particle " << k;
    }
    for (int k = 0; k < r.activeParticleCount(); ++k) EXPECT_NEAR(particle(r, k).y, 0.55f + 0.05f, 0.01f) << k;
}

TEST_F(RopeWorld, RopeParticlesIgnoreCollidersOutsideTheirFilter) {
    auto& table = entity("Table", Vec3(0, 0.5f, 0));
    table.setLayer(4);
    box(table, Vec3(4, 0.1f, 1));
    eng::RopeActor& r = rope(Vec3(-1, 1, 0), Vec3(1, 1, 0));
    for (int k = 0; k < r.particleCount(); ++k)
        solver->filters[static_cast<size_t>(r.solverIndices()[static_cast<size_t>(k)])].mask = ~(1u << 4);
    step(50);
    EXPECT_LT(particle(r, 3).y, 0.3f);
}

// Pushes its body every physics step, by force or (as the player controller
// does) by writing its velocity.
class Pusher : public eng::Component {
public:
    Vec3 force{0}, velocity{0};
    void FixedUpdate() override {
        auto* rb = getComponent<eng::Rigidbody>();
        if (force != Vec3(0)) rb->AddForce(force);
        if (velocity != Vec3(0)) rb->velocity = velocity;
    }
};

struct PushCase {
    const char* name;
    Vec3 force, velocity;
};
void PrintTo(const PushCase& c, std::ostream* os) { *os << c.name; }

class RopeTether : public RopeWorld, public testing::WithParamInterface<PushCase> {};

// A character tied to a hook by a slack rope of 4 is pushed away for 8
// seconds along the ground: it reaches the rope's length and stays within it, and lengthening
// the rope lets it go further.
TEST_P(RopeTether, TautRopeHoldsTheBodyWithinItsLengthOfTheHook) {
    const PushCase& c = GetParam();
    // The rope lies on the ground, as in a level.
    box(entity("Ground", Vec3(0, -1.1f, 0)), Vec3(40, 1, 40));
    auto& hook = entity("Hook");
    auto& hookCollider = sphere(hook, 0.2f);
    auto& character = entity("Character", Vec3(3, 0, 0));
    auto& rb = body(character, 1.0f);
    rb.constraints.freezeRotationX = rb.constraints.freezeRotationZ = true;
    auto& characterCollider = capsule(character, 0.3f, 1.2f, 1);
    auto& pusher = character.addComponent<Pusher>();
    pusher.force = c.force;
    pusher.velocity = c.velocity;

    const Vec3 rear(0, 0.5f, 0);  // where the rope leaves the character
    eng::RopeActor& r = rope(Vec3(3, 0.5f, 0), Vec3(0));
    r.getComponent<eng::RopeCursor>()->ChangeLength(4.0f);
    pinEnds(r, &characterCollider, rear, &hookCollider);

    auto distance = [&] { return glm::length(character.transformPoint(rear) - hook.position()); };
    // Taut by step 300 at the latest, then held still at the rope's length.
    for (int i = 0; i < 400; ++i) {
        step();
        ASSERT_LE(distance(), 4.0f + 1e-3f) << c.name << " step " << i;
        if (i >= 300) {
            ASSERT_GT(distance(), 3.98f) << c.name << " step " << i;
        }
    }
    // The body has not kept speed outward against the rope.
    const Vec3 out = glm::normalize(character.transformPoint(rear) - hook.position());
    EXPECT_LT(glm::dot(rb.velocity, out), 0.5f) << c.name;

    r.getComponent<eng::RopeCursor>()->ChangeLength(6.0f);
    for (int i = 0; i < 300; ++i) {
        step();
        ASSERT_LE(distance(), 6.0f + 1e-3f) << c.name << " step " << i;
        if (i >= 200) {
            ASSERT_GT(distance(), 5.98f) << c.name << " step " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rope, RopeTether,
                         testing::Values(PushCase{"Force", Vec3(30, 0, 0), Vec3(0)},
                                         PushCase{"DiagonalForce", Vec3(20, 0, -20), Vec3(0)},
                                         PushCase{"ControllerVelocity", Vec3(0), Vec3(2, 0, 0)}),
                         gstest::CaseName{});

}  // namespace
}  // namespace gstest
