// The two test rigs, and the three rig scenes as a person opens them: each
// loads, runs, and shows what it is for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "common/plane_rope_fixture.h"
#include "platform/base/debug_draw.h"
#include "platform/base/log.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/line_renderer.h"
#include "platform/scene/field_io.h"
#include "platform/scene/type_registry.h"
#include "raycastrope/raycast_rope.h"
#include "ropephysics/box_collider.h"
#include "ropephysics/circle_collider.h"
#include "ropephysics/rope.h"
#include "ropephysics/rope_solver.h"
#include "ropephysics/rope_tester.h"

namespace {

using gs::RopePhysics::RopeTester;
using eng::Vec2;
using eng::Vec3;

// Adds two helpers to the shared plane fixture: rig() assembles a RopeTester in code, and press()
// plays a one-frame key press. The scene tests load JSON instead and look up the components they
// need, so they also cover how the scenes are wired.
class RopeRigs : public gstest::PlaneRopeFixture {
protected:
    // The rig entity is inactive while its components are added and its fields filled, because the
    // tester builds its rope on activation: callers find t.rope() ready before any frame has run.
    // Setting start, end or nodeCount after setActive(true) would be too late for that build. A
    // solver must exist beforehand if a rope is wanted.
    RopeTester& rig(Vec3 from, Vec3 to, int nodeCount) {
        eng::Entity& start = world->createEntity("Start");
        start.setPosition(from);
        eng::Entity& end = world->createEntity("End");
        end.setPosition(to);
        eng::Entity& e = world->createEntity("Rig");
        e.setActive(false);
        e.addComponent<eng::LineRenderer>();
        auto& t = e.addComponent<RopeTester>();
        t.start = &start;
        t.end = &end;
        t.nodeCount = nodeCount;
        t.segmentLength = 1.0f;
        t.ropeWidth = 0.25f;
        e.setActive(true);
        return t;
    }
    // The key goes up after the step, so exactly one frame sees it down and the next press of the
    // same key counts as new. Two calls in a row therefore act twice, with no idle frame needed
    // between them.
    void press(eng::KeyCode k) {
        eng::Input::keyDown(k);
        step();
        eng::Input::keyUp(k);
    }
};

TEST_F(RopeRigs, RopeTesterLaysNodesAStepShortOfTheEndAndDrawsThem) {
    // The solver has to come before the rig, since the tester looks for it while being activated.
    auto& solver = makeSolver();
    RopeTester& t = rig(Vec3(0, 0, 5), Vec3(35, 0, 5), 35);
    ASSERT_TRUE(t.rope());
    EXPECT_EQ(solver.rope(), t.rope()) << "handed to the solver";
    ASSERT_EQ(t.rope()->NodeCount(), 35);
    // The spacing is the distance divided by the node count, not by the gaps: 35 units over 35
    // nodes gives 1, so the last node is at x = 34 and the end at 35 stays free. The y of 0 shows
    // that nodes take the ends' (x, y) and drop the z of 5.
    for (int i = 0; i < 35; ++i) {
        EXPECT_FLOAT_EQ(t.rope()->nodes[static_cast<size_t>(i)].position.x, static_cast<float>(i));
        EXPECT_FLOAT_EQ(t.rope()->nodes[static_cast<size_t>(i)].position.y, 0.0f);
    }
    step();
    const auto* line = t.getComponent<eng::LineRenderer>();
    ASSERT_EQ(line->positionCount(), 35);
    EXPECT_EQ(line->GetPosition(34), Vec3(34, 0, 0)) << "each node at (x, y, 0)";
    EXPECT_FLOAT_EQ(line->width, 0.25f);
    // One frame of gravity would have moved an inner node off y = 0, so an exact match shows that
    // nothing simulated the rope.
    EXPECT_EQ(t.rope()->nodes[10].position, Vec2(10, 0)) << "held, not stepped, by the solver";
}

TEST_F(RopeRigs, RopeTesterWAddsAtTheLastNodeAndSRemoves) {
    makeSolver();
    RopeTester& t = rig(Vec3(0, 2, 0), Vec3(4, 2, 0), 4);
    const auto* line = t.getComponent<eng::LineRenderer>();
    press(eng::KeyCode::W);
    ASSERT_EQ(t.rope()->NodeCount(), 5);
    // Four nodes over 4 units lie at x = 0, 1, 2 and 3, so the added fifth node shares (3, 2) with
    // the fourth.
    EXPECT_EQ(t.rope()->nodes[4].position, Vec2(3, 2)) << "on top of the old last node";
    EXPECT_EQ(line->positionCount(), 5) << "and drawn the same frame";
    step();
    EXPECT_EQ(t.rope()->NodeCount(), 5) << "a held key adds once";
    press(eng::KeyCode::S);
    press(eng::KeyCode::S);
    EXPECT_EQ(t.rope()->NodeCount(), 3);
    // Both keys go down before the same step. From 3 nodes, 4 means only W acted; handling both
    // would leave 3, and S alone would give 2.
    eng::Input::keyDown(eng::KeyCode::W);
    eng::Input::keyDown(eng::KeyCode::S);
    step();
    EXPECT_EQ(t.rope()->NodeCount(), 4) << "W wins when both go down";
}

// Activation fails at the solver lookup and leaves the rope null. The key press afterwards checks
// that the per-frame code copes with a null rope.
TEST_F(RopeRigs, RopeTesterWithoutASolverLogsAndBuildsNothing) {
    RopeTester& t = rig(Vec3(0), Vec3(1, 0, 0), 3);
    EXPECT_EQ(log.count("RopeSolver not found!"), 1);
    EXPECT_FALSE(t.rope());
    press(eng::KeyCode::W);  // and frames go on quietly
}

TEST_F(RopeRigs, RopeTestSceneRunsWithItsLineAndKeys) {
    loadScene("scenes/rope_test.json");
    step(60);
    auto* tester = world->findObjectOfType<RopeTester>();
    ASSERT_TRUE(tester && tester->rope());
    EXPECT_EQ(tester->rope()->NodeCount(), 35);
    // 17.5 over 35 nodes is a segment length of 0.5, yet the last node checked below is at x = 34.
    // The layout comes from the distance between the ends, and after 60 frames no spacing pass has
    // pulled the nodes together.
    EXPECT_FLOAT_EQ(tester->rope()->Length(), 17.5f);
    const auto* line = tester->getComponent<eng::LineRenderer>();
    ASSERT_EQ(line->positionCount(), 35);
    EXPECT_NEAR(line->GetPosition(34).x, 34.0f, 1e-4f);
    press(eng::KeyCode::W);
    EXPECT_EQ(line->positionCount(), 36);
    press(eng::KeyCode::S);
    press(eng::KeyCode::S);
    EXPECT_EQ(line->positionCount(), 34);
    EXPECT_EQ(log.countChannel(eng::LogChannel::Error), 0);
    EXPECT_EQ(log.countChannel(eng::LogChannel::Warning), 0);
}

TEST_F(RopeRigs, CollisionTestSceneLogsTheTestEveryFrameAndBallsLandOnTheFloor) {
    loadScene("scenes/collision_test.json");
    const int frames = 240;
    step(frames);
    // Each frame logs either True or False, so the sum counts frames tested, whatever the outcome.
    // A second tested pair or a skipped frame would break the equality.
    const int results = log.count("True") + log.count("False");
    EXPECT_EQ(results, frames) << "one circle-box result per frame";
    const auto first = std::find_if(log.lines.begin(), log.lines.end(),
                                    [](const auto& l) { return l.text == "True" || l.text == "False"; });
    ASSERT_NE(first, log.lines.end());
    EXPECT_EQ(first->text, "True") << "Ball 1 starts resting into the floor box";
    // The measure is logged directly before its result, so the line in front of the first result
    // belongs to it. It names the reference point (0, 7), half a unit above the floor's centre at
    // 6.5, and then the ball's position before the push.
    EXPECT_EQ(std::prev(first)->text, "COLL! 0 7 (0.30, 7.30)") << "measured from the top edge above the centre";
    EXPECT_EQ(log.countChannel(eng::LogChannel::Error), 0);

    std::vector<gs::RopePhysics::CircleCollider*> balls;
    world->findObjectsOfType(balls);
    ASSERT_EQ(balls.size(), 4u);
    for (auto* b : balls) {
        SCOPED_TRACE(b->entity().name());
        ASSERT_TRUE(std::isfinite(b->position.x) && std::isfinite(b->position.y));
        // The solver lifts a shape whose centre is lower than its radius; the 0.05 leaves room for
        // motion not yet corrected when the last frame ends.
        EXPECT_GE(b->position.y, b->radius - 0.05f) << "never far below the solver's floor";
        EXPECT_LT(b->position.y, 13.0f) << "they fell";
    }
    const auto* floor = world->findObjectOfType<gs::RopePhysics::BoxCollider>();
    ASSERT_TRUE(floor);
    EXPECT_EQ(floor->position, Vec2(0, 6.5f)) << "the kinematic floor stays put";
}

// Both shapes take their shared fields from RopeCollider's table: the floor's
// come from the scene, and the dump lists them first, as it always has.
TEST_F(RopeRigs, ShapesReadTheSharedFieldsAndDumpThemFirst) {
    loadScene("scenes/collision_test.json");
    const auto* floor = world->findObjectOfType<gs::RopePhysics::BoxCollider>();
    const auto* ball = world->findObjectOfType<gs::RopePhysics::CircleCollider>();
    ASSERT_TRUE(floor && ball);
    EXPECT_TRUE(floor->isKinematic);
    EXPECT_FALSE(floor->useGravity);
    // Collects keys in iteration order, and the vectors are compared element by element. The
    // expected order is not alphabetical, so this holds only while the JSON object keeps insertion
    // order.
    const auto keysOf = [](const eng::json& o) {
        std::vector<std::string> keys;
        for (auto it = o.begin(); it != o.end(); ++it) keys.push_back(it.key());
        return keys;
    };
    using Keys = std::vector<std::string>;
    // A field added to or moved in the shared table must be changed here too, as both shapes are
    // checked against this one list.
    const Keys shared{"position", "prevPosition", "isKinematic", "ignoreCollisions", "useGravity", "_collider"};
    const auto with = [&](Keys own) {
        Keys all = shared;
        all.insert(all.end(), own.begin(), own.end());
        return all;
    };
    EXPECT_EQ(keysOf(eng::TypeRegistry::componentType<gs::RopePhysics::BoxCollider>().write(*floor, {})),
              with({"_width", "_height", "_box"}));
    EXPECT_EQ(keysOf(eng::TypeRegistry::componentType<gs::RopePhysics::CircleCollider>().write(*ball, {})),
              with({"radius", "_circle"}));
}

TEST_F(RopeRigs, RaycastRopeTestSceneFollowsThePointerRoundTheBox) {
    loadScene("scenes/raycast_rope_test.json");
    auto* rope = world->findObjectOfType<gs::RaycastRope>();
    ASSERT_TRUE(rope);
    const eng::Camera* cam = eng::Camera::main();
    ASSERT_TRUE(cam);
    // Takes a world point on the z = 0 plane, turns it into screen coordinates as a real pointer
    // would supply, and runs one frame so the rope reacts to each position before the next.
    const auto pointAt = [&](Vec2 p) {
        const Vec3 s = cam->WorldToScreenPoint(Vec3(p.x, p.y, 0));
        eng::Input::pointerMove(Vec2(s.x, s.y));
        step();
    };
    pointAt(Vec2(2, -3));
    ASSERT_EQ(rope->points.size(), 2u);
    size_t most = 0;
    // Sweeps the pointer up along x = 2 from y = -3 to 3 in steps of 0.25, a frame each. The peak
    // count is kept because a surplus bend might appear and vanish midway.
    for (int i = 0; i <= 24; ++i) {
        pointAt(Vec2(2, -3 + 0.25f * static_cast<float>(i)));
        most = std::max(most, rope->points.size());
    }
    EXPECT_EQ(most, 3u) << "one bend, at box A's lower right corner";
    // Reads the bend after the sweep has ended at y = 3, so it must still be there. The exact
    // corner is not required, only a point within 0.3 of it.
    EXPECT_LE(glm::length(rope->points[1] - Vec2(0.75f, -0.75f)), 0.3f);
    // The same path backwards has to undo the bend and leave just the two ends.
    for (int i = 24; i >= 0; --i) pointAt(Vec2(2, -3 + 0.25f * static_cast<float>(i)));
    EXPECT_EQ(rope->points.size(), 2u);
    EXPECT_EQ(log.countChannel(eng::LogChannel::Error), 0);
}

TEST_F(RopeRigs, SteadyFramesOfTheRigScenesAllocateNothing) {
    if (!alloc_counter::available()) GTEST_SKIP() << "allocation counting is off in sanitizer builds";
    for (const char* scene : {"scenes/rope_test.json", "scenes/collision_test.json", "scenes/raycast_rope_test.json"}) {
        SCOPED_TRACE(scene);
        loadScene(scene);
        eng::Input::pointerMove(Vec2(462, 192));
        // These frames also serve as warm-up: buffers that grow on first use reach their size
        // before counting starts.
        step(300);  // the collision rig's balls have long left the floor box
        eng::DebugDraw::clear();
        // The test's own log capture stores lines; the game's logging does not allocate.
        eng::Debug::SetCapture({});
        alloc_counter::start();
        for (int i = 0; i < 120; ++i) {
            step();
            eng::DebugDraw::endFrame(gstest::kFrameTime);
        }
        // Counting stops before the capture is put back, so the test's own bookkeeping stays out
        // of the total. The capture is restored inside the loop because the next scene load should
        // be logged again.
        const size_t allocations = alloc_counter::stop();
        eng::Debug::SetCapture([this](eng::LogChannel c, std::string_view t) { log.lines.push_back({c, std::string(t)}); });
        EXPECT_EQ(allocations, 0u);
    }
}

}  // namespace
