// The tether's hook task in a small world: a still character with the rope's
// origin 1 unit above it, and a hook straight ahead along +x.
#include "player/rope_new.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "common/scene_fixture.h"
#include "platform/input/input.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/scene/entity.h"
#include "platform/scene/world.h"

namespace {

// 1/16 s frames: 30 u/s x 1/16 s = 1.875 units per frame, exactly, so sums of
// frame times and lengths carry no rounding.
constexpr float kDt = 1.0f / 16.0f;

class RopeNewTest : public gstest::SceneFixture {
protected:
    // `byTag`: leave hookAttachment unset and tag the hook instead, as the
    // level templates do.
    void build(float hookDistance, bool byTag) {
        eng::World& w = newWorld();
        solver = &w.createEntity("Solver").addComponent<eng::RopeSolver>();
        eng::Entity& character = w.createEntity("Character");
        auto& body = character.addComponent<eng::Rigidbody>();
        body.isKinematic = true;  // stands still: the test is about the rope
        collider = &character.addComponent<eng::CapsuleCollider>();
        hook = &w.createEntity("Hook");
        hook->setPosition(eng::Vec3(hookDistance, 1, 0));
        hookCollider = &hook->addComponent<eng::SphereCollider>();
        hookCollider->radius = 0.2f;
        if (byTag) hook->setTag("Hook");

        eng::Entity& origin = w.createEntity("RopeNew");
        origin.setParent(&character, false);
        origin.setLocalPosition(eng::Vec3(0, 1, 0));
        tether = &origin.addComponent<gs::RopeNew>();
        tether->solver = solver;
        tether->character = collider;
        if (!byTag) tether->hookAttachment = hook;
        // The creation hook ran as the component was added; the references
        // above are read only later, by the hook task.
        ASSERT_NE(tether->rope.get(), nullptr);
    }
    void frame() {
        eng::Input::beginFrame();
        world->runFrame(kDt);
    }
    bool pinned() { return tether->rope->GetPinConstraints().batchCount() > 0; }
    eng::Vec3 particle(int solverIndex) const {
        const eng::Vec4& p = solver->positions[static_cast<size_t>(solverIndex)];
        return eng::Vec3(p.x, p.y, p.z);
    }

    eng::RopeSolver* solver = nullptr;
    eng::Collider* collider = nullptr;
    eng::Entity* hook = nullptr;
    eng::SphereCollider* hookCollider = nullptr;
    gs::RopeNew* tether = nullptr;
};

struct ShotCase {
    const char* name;
    float distance;
    bool byTag;
    int shootingFrames;  // extension steps before the one that reaches the hook
};
void PrintTo(const ShotCase& c, std::ostream* os) { *os << c.name; }

class HookShot : public RopeNewTest, public ::testing::WithParamInterface<ShotCase> {};

TEST_P(HookShot, ShootsAlongTheLineAtShootSpeedThenPinsBothEnds) {
    const ShotCase c = GetParam();
    build(c.distance, c.byTag);
    eng::RopeActor& rope = *tether->rope;
    const eng::Vec3 o(0, 1, 0);
    const eng::Vec3 u(1, 0, 0);

    int framesToLoad = 0;
    while (!rope.isLoaded() && framesToLoad < 10) {
        frame();
        ++framesToLoad;
    }
    ASSERT_TRUE(rope.isLoaded());
    // The frame after loading is the first extension step.
    int shooting = 0;
    for (;;) {
        frame();
        if (pinned()) break;
        ++shooting;
        ASSERT_LE(shooting, c.shootingFrames) << "the hook should have been reached";
        EXPECT_NEAR(rope.restLength(), 1.875f * static_cast<float>(shooting), 1e-4f);
        // Laid out on the straight line toward the hook, and held there.
        float s = 0;
        for (const eng::RopeElement& e : rope.elements()) {
            EXPECT_NEAR(glm::length(particle(e.particle1) - (o + u * s)), 0, 1e-4f);
            s += e.restLength;
            EXPECT_NEAR(glm::length(particle(e.particle2) - (o + u * s)), 0, 1e-4f);
        }
        EXPECT_EQ(solver->invMasses[static_cast<size_t>(rope.elements().front().particle1)], 0);
    }
    EXPECT_EQ(shooting, c.shootingFrames);
    EXPECT_NEAR(rope.restLength(), c.distance, 1e-4f);
    EXPECT_EQ(log.count(std::to_string(rope.elements().size())), 1) << "the element count is logged";

    const eng::RopePinConstraintBatch& pins = rope.GetPinConstraints().batch(0);
    ASSERT_EQ(pins.activeConstraintCount, 2);
    EXPECT_EQ(pins.particleIndices[0], rope.elements().front().particle1);
    EXPECT_EQ(pins.pinBodies[0].get(), collider);
    EXPECT_EQ(pins.offsets[0], o);
    EXPECT_EQ(pins.particleIndices[1], rope.elements().back().particle2);
    EXPECT_EQ(pins.pinBodies[1].get(), hookCollider);
    EXPECT_EQ(pins.offsets[1], eng::Vec3(0));
    for (float t : pins.breakThresholds) EXPECT_EQ(t, std::numeric_limits<float>::infinity());
    EXPECT_EQ(solver->invMasses[static_cast<size_t>(rope.elements()[1].particle1)], 10) << "the rope hangs free";

    // The simulation never changes the rest length; only a length change does.
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_NEAR(rope.restLength(), c.distance, 1e-4f);
    tether->cursor->ChangeLength(c.distance - 1);
    EXPECT_NEAR(rope.restLength(), c.distance - 1, 1e-4f);
}

// 15 units at 1.875 per 1/16 s frame: reached in the 8th step, when the summed
// frame times reach 0.5 s. 1.5 units lie within the first frame's reach.
INSTANTIATE_TEST_SUITE_P(Distances, HookShot,
                         ::testing::Values(ShotCase{"FifteenUnits", 15, false, 7},
                                           ShotCase{"FifteenUnitsFoundByTag", 15, true, 7},
                                           ShotCase{"WithinFirstFrame", 1.5f, false, 0},
                                           ShotCase{"ExactlyTwoFrames", 3.75f, false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RopeNewTest, WShortensAndSLengthensByExtendRetractSpeedOnceLoaded) {
    build(6, false);
    for (int i = 0; i < 20 && !pinned(); ++i) frame();
    ASSERT_TRUE(pinned());
    const float start = tether->rope->restLength();
    eng::Input::keyDown(eng::KeyCode::W);
    frame();
    eng::Input::keyUp(eng::KeyCode::W);
    EXPECT_NEAR(tether->rope->restLength(), start - 2 * kDt, 1e-4f);
    eng::Input::keyDown(eng::KeyCode::S);
    frame();
    frame();
    eng::Input::keyUp(eng::KeyCode::S);
    EXPECT_NEAR(tether->rope->restLength(), start + 2 * kDt, 1e-4f);
}

}  // namespace
