// The raycast rope driven as a player drives it: the pointer moves (through
// the main camera), frames run, and the polyline bends round a box's corners
// and straightens again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/plane_rope_fixture.h"
#include "platform/input/input.h"
#include "platform/physics2d/box_shape2d.h"
#include "platform/render/camera.h"
#include "raycastrope/raycast_rope.h"

namespace {

using eng::Vec2;
using eng::Vec3;
using gs::RaycastRope;

constexpr int kObstacleLayer = 3;
constexpr float kRopeRadius = 0.1f;
const Vec2 kStart(-4, -2);

// A 2 x 2 box over [-1, 1] x [0, 2]; the rope starts below-left of it.
class RaycastRopeTest : public gstest::PlaneRopeFixture {
protected:
    void SetUp() override {
        PlaneRopeFixture::SetUp();
        eng::Entity& camera = world->createEntity("Main Camera");
        camera.setTag("MainCamera");
        camera.setPosition(Vec3(0, 0, -10));
        camera.setActive(false);
        auto& cam = camera.addComponent<eng::Camera>();
        cam.orthographic = true;
        cam.orthographicSize = 5;
        camera.setActive(true);
        camera_ = &cam;

        obstacle(Vec2(0, 1), Vec2(2, 2));
        eng::Entity& other = world->createEntity("NotAnObstacle");  // on a layer outside the mask
        other.setPosition(Vec3(2, -1.5f, 0));
        other.addComponent<eng::BoxShape2D>().layer = kObstacleLayer + 1;
    }
    void obstacle(Vec2 at, Vec2 size) {
        eng::Entity& e = world->createEntity("Box");
        e.setPosition(Vec3(at.x, at.y, 0));
        auto& b = e.addComponent<eng::BoxShape2D>();
        b.size = size;
        b.layer = kObstacleLayer;
    }
    RaycastRope& makeRope(int edgeResolveIterations = 4) {
        eng::Entity& e = world->createEntity("Rope");
        e.setActive(false);
        e.setPosition(Vec3(kStart.x, kStart.y, 0));
        auto& r = e.addComponent<RaycastRope>();
        r.ropeRadius = kRopeRadius;
        r.edgeResolveIterations = edgeResolveIterations;
        r.obstacleMask = 1u << kObstacleLayer;
        e.setActive(true);
        return r;
    }
    // Puts the pointer over a world point and runs one frame.
    void pointAt(Vec2 p) {
        const Vec3 screen = camera_->WorldToScreenPoint(Vec3(p.x, p.y, 0));
        eng::Input::pointerMove(Vec2(screen.x, screen.y));
        step();
    }
    // Frames along a straight path from a to b in steps of about `stride`.
    void sweep(RaycastRope& r, Vec2 a, Vec2 b, std::vector<size_t>* counts = nullptr, float stride = 0.25f) {
        const int n = std::max(1, static_cast<int>(std::ceil(glm::length(b - a) / stride)));
        for (int i = 1; i <= n; ++i) {
            pointAt(a + (b - a) * (static_cast<float>(i) / static_cast<float>(n)));
            if (counts) counts->push_back(r.points.size());
        }
    }
    eng::Camera* camera_ = nullptr;
};

// Distance from p to the box [-1, 1] x [0, 2] (0 inside).
float distanceToBox(Vec2 p) {
    const float dx = std::max({-1 - p.x, 0.0f, p.x - 1});
    const float dy = std::max({0 - p.y, 0.0f, p.y - 2});
    return std::sqrt(dx * dx + dy * dy);
}

bool isPointLine(const std::string& s) { return s.size() > 2 && s.front() == '(' && s.back() == ')'; }

TEST_F(RaycastRopeTest, AFreeSegmentRunsStraightToThePointer) {
    RaycastRope& r = makeRope();
    ASSERT_EQ(r.points.size(), 2u) << "start and the pointer's (0, 0) from creation";
    EXPECT_EQ(r.points[0], kStart);
    for (Vec2 p : {Vec2(3, -1), Vec2(-4, 4), Vec2(-2, -1.5f)}) {
        pointAt(p);
        ASSERT_EQ(r.points.size(), 2u);
        EXPECT_FALSE(r.hitWall);
        EXPECT_NEAR(r.points[1].x, p.x, 1e-4f);
        EXPECT_NEAR(r.points[1].y, p.y, 1e-4f);
        EXPECT_EQ(r.points[0], kStart) << "the start never moves";
    }
}

TEST_F(RaycastRopeTest, BehindTheBoxAndBackBendsAtTheCornerAndEndsAsItBegan) {
    RaycastRope& r = makeRope();
    pointAt(Vec2(3, -1));
    const std::vector<Vec2> before = r.points;
    ASSERT_EQ(before.size(), 2u);

    std::vector<size_t> counts;
    sweep(r, Vec2(3, -1), Vec2(3, 3), &counts);  // up the box's right side, out of sight of the start
    ASSERT_EQ(r.points.size(), 3u) << "one bend";
    const Vec2 bend = r.points[1];
    EXPECT_GE(distanceToBox(bend), kRopeRadius - 2e-3f) << "held off the box by the rope's radius";
    EXPECT_LE(glm::length(bend - Vec2(1, 0)), 3 * kRopeRadius) << "at the lower right corner: " << bend.x << ", "
                                                                 << bend.y;
    EXPECT_FALSE(r.hitWall) << "the segment past the bend is free";
    EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(), [](const auto& l) { return isPointLine(l.text); }))
        << "the corner is logged";

    sweep(r, Vec2(3, 3), Vec2(3, -1), &counts);
    EXPECT_EQ(r.points, before) << "the same polyline it started with";
    for (size_t i = 1; i < counts.size(); ++i)
        EXPECT_LE(std::abs(static_cast<long>(counts[i]) - static_cast<long>(counts[i - 1])), 1) << "frame " << i;
}

TEST_F(RaycastRopeTest, TheFrameThatBlocksHoldsTheEndClearOfTheBox) {
    RaycastRope& r = makeRope();
    pointAt(Vec2(3, -1));
    pointAt(Vec2(3, 3));  // one jump: the straight segment now runs through the box
    ASSERT_TRUE(r.hitWall);
    ASSERT_EQ(r.points.size(), 3u);
    const Vec2 end = r.points.back();
    EXPECT_GT(glm::length(end - Vec2(3, 3)), 1.0f) << "not at the pointer";
    EXPECT_GE(distanceToBox(end), kRopeRadius - 2e-3f) << "stopped clear of the obstacle";
}

TEST_F(RaycastRopeTest, BendsGoOnePerFrameNewestFirst) {
    RaycastRope& r = makeRope();
    pointAt(Vec2(3, -1));
    sweep(r, Vec2(3, -1), Vec2(3, 3));  // round the lower right corner
    sweep(r, Vec2(3, 3), Vec2(-3, 3));  // and over the upper right one
    ASSERT_GE(r.points.size(), 4u);
    EXPECT_LE(glm::length(r.points[1] - Vec2(1, 0)), 3 * kRopeRadius) << "first bend at the lower right corner";
    // A rope swinging past a corner it already bends at can graze it again and
    // take a second bend there; what matters is that the upper corner is held.
    EXPECT_TRUE(std::any_of(r.points.begin() + 2, r.points.end() - 1,
                            [](Vec2 p) { return glm::length(p - Vec2(1, 2)) <= 3 * kRopeRadius; }))
        << "a bend at the upper right corner";

    // Back where the start is in plain view, every bend is needless at once.
    std::vector<Vec2> bends(r.points.begin() + 1, r.points.end() - 1);
    while (!bends.empty()) {
        log.lines.clear();
        const int n = static_cast<int>(r.points.size());
        pointAt(Vec2(3, -1));
        bends.pop_back();
        ASSERT_EQ(r.points.size(), bends.size() + 2) << "one bend a frame";
        EXPECT_TRUE(std::equal(bends.begin(), bends.end(), r.points.begin() + 1)) << "the newest went";
        EXPECT_EQ(log.count(std::to_string(n)), 1);
        EXPECT_EQ(log.count(std::to_string(n - 1) + " " + std::to_string(n)), 1);
    }
}

TEST_F(RaycastRopeTest, ABendStaysWhileThePointerIsWithinTheRopesRadiusOfIt) {
    RaycastRope& r = makeRope();
    pointAt(Vec2(3, -1));
    sweep(r, Vec2(3, -1), Vec2(3, 3));
    ASSERT_EQ(r.points.size(), 3u);
    const Vec2 bend = r.points[1];
    // Just below-right of the bend the start is in plain view, yet the bend stays.
    const Vec2 near = bend + Vec2(0.05f, -0.05f);
    for (int i = 0; i < 3; ++i) pointAt(near);
    EXPECT_EQ(r.points.size(), 3u);
    pointAt(bend + Vec2(0.15f, -0.15f));
    EXPECT_EQ(r.points.size(), 2u) << "a little farther and it goes";
}

TEST_F(RaycastRopeTest, NoNewBendWhileTheLastSegmentStaysBlocked) {
    RaycastRope& r = makeRope();
    pointAt(Vec2(-4, 3));  // in sight of the start, above-left of the box
    ASSERT_EQ(r.points.size(), 2u);
    pointAt(Vec2(0, 1));  // into the box: blocked
    ASSERT_TRUE(r.hitWall);
    const size_t afterFirst = r.points.size();
    ASSERT_EQ(afterFirst, 3u);
    int inserted = 0;
    log.lines.clear();
    for (Vec2 p : {Vec2(0.2f, 1), Vec2(0.4f, 1.2f), Vec2(0.2f, 0.8f), Vec2(0, 1.4f), Vec2(-0.3f, 1)}) {
        pointAt(p);
        EXPECT_TRUE(r.hitWall);
        EXPECT_LE(r.points.size(), afterFirst);
        EXPECT_GE(distanceToBox(r.points.back()), kRopeRadius - 2e-3f) << "the end waits outside";
    }
    for (const auto& l : log.lines) inserted += isPointLine(l.text) ? 1 : 0;
    EXPECT_EQ(inserted, 0) << "only a free-to-blocked change inserts";
}

// When the search has nothing to offer, the bend is the blocked cast's own
// point (already clear of the box), never the origin the search answers with.
void expectBendAtTheHeldEnd(const RaycastRope& r) {
    ASSERT_EQ(r.points.size(), 3u);
    EXPECT_GT(glm::length(r.points[1]), 0.5f) << "not the origin";
    EXPECT_GE(distanceToBox(r.points[1]), kRopeRadius - 2e-3f);
    EXPECT_EQ(r.points[1], r.points[2]) << "the bend is where the blocked end was held";
}

TEST_F(RaycastRopeTest, WithoutBisectionStepsTheBendIsTheBlockedCastsPoint) {
    RaycastRope& r = makeRope(0);
    pointAt(Vec2(3, -1));
    pointAt(Vec2(3, 3));
    expectBendAtTheHeldEnd(r);
}

TEST_F(RaycastRopeTest, BlockedOnTheFirstFrameTheBendIsTheBlockedCastsPoint) {
    RaycastRope& r = makeRope();
    pointAt(Vec2(3, 3));  // no earlier free cast to bisect from
    expectBendAtTheHeldEnd(r);
}

}  // namespace
