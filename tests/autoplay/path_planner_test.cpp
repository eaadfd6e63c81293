// The autoplay player's map of a level, on hand-made rooms: walks planned
// round a box, through the gap in a wall and into a closed room (which has
// no way in), the rope's length round a block and the limit it sets on a
// walk, and the rope's bends as the character walks round a block and back.
#include "autoplay/path_planner.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "autoplay/rope_trail.h"
#include "common/case_name.h"

namespace {

using eng::Vec2;
constexpr float kClearance = 0.5f;

gs::GroundBox box(Vec2 centre, Vec2 size, bool hidesGhosts = true) {
    return {centre - 0.5f * size, centre + 0.5f * size, hidesGhosts};
}

// A 20 x 20 room walled round, the hook at its middle, plus `inside`.
std::vector<gs::GroundBox> room(std::vector<gs::GroundBox> inside) {
    inside.push_back(box({0, 10}, {20, 0.5f}, false));
    inside.push_back(box({0, -10}, {20, 0.5f}, false));
    inside.push_back(box({10, 0}, {0.5f, 20}, false));
    inside.push_back(box({-10, 0}, {0.5f, 20}, false));
    return inside;
}

float walked(Vec2 from, const std::vector<Vec2>& path) {
    float total = 0;
    for (const Vec2 p : path) {
        total += glm::length(p - from);
        from = p;
    }
    return total;
}

// Whether the segment a..b comes within `clearance` of the box (sampled
// finely: an independent check of the planner's own straight-line test).
bool grazes(Vec2 a, Vec2 b, const gs::GroundBox& x, float clearance) {
    for (int i = 0; i <= 200; ++i) {
        const Vec2 p = a + (b - a) * (static_cast<float>(i) / 200.0f);
        const Vec2 nearest = glm::clamp(p, x.min, x.max);
        if (glm::length(p - nearest) < clearance) return true;
    }
    return false;
}

struct WalkCase {
    const char* name;
    std::vector<gs::GroundBox> blocks;  // besides the room's walls
    Vec2 from, to;
    bool arrives;
    float longest;  // the planned walk is no longer than this
};
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

class PlannedWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(PlannedWalk, KeepsOffTheBlocksAndEndsInReachOrAsNearAsItGets) {
    const WalkCase& c = GetParam();
    const std::vector<gs::GroundBox> blocks = room(c.blocks);
    gs::PathPlanner planner;
    planner.Build(blocks, kClearance, {0, 0});
    std::vector<Vec2> path;
    constexpr float kReach = 0.5f;
    EXPECT_EQ(planner.Plan(c.from, c.to, kReach, false, gs::PathPlanner::kUnreachable, path), c.arrives);
    ASSERT_FALSE(path.empty());
    Vec2 at = c.from;
    for (const Vec2 p : path) {
        for (const gs::GroundBox& b : blocks)
            EXPECT_FALSE(grazes(at, p, b, kClearance - 0.1f))
                << "(" << at.x << ", " << at.y << ") to (" << p.x << ", " << p.y << ")";
        at = p;
    }
    EXPECT_LE(walked(c.from, path), c.longest);
    if (c.arrives) {
        EXPECT_LE(glm::length(path.back() - c.to), kReach);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Planner, PlannedWalk,
    ::testing::Values(
        // Straight through 2 x 2 would be 8; round a corner about 8.5.
        WalkCase{"RoundABox", {box({0, 0}, {2, 2})}, {-4, 0}, {4, 0}, true, 9.5f},
        // A wall from the west wall to x = 5 between them: round its end.
        WalkCase{"BehindAWallThroughItsGap", {box({-2.5f, 0}, {15, 0.5f})}, {-6, -3}, {-6, 3}, true, 27},
        // Shut in by four walls: no way in, so as near as it gets, outside.
        WalkCase{"IntoAClosedRoom",
                 {box({5, 3}, {4.5f, 0.5f}), box({5, 7}, {4.5f, 0.5f}), box({3, 5}, {0.5f, 4.5f}),
                  box({7, 5}, {0.5f, 4.5f})},
                 {-5, 5},
                 {4, 5},
                 false,
                 9}),
    gstest::CaseName());

TEST(PathPlanner, ClosedRoomPathEndsOutsideTheRoomNearestTheTarget) {
    gs::PathPlanner planner;
    planner.Build(room({box({5, 3}, {4.5f, 0.5f}), box({5, 7}, {4.5f, 0.5f}), box({3, 5}, {0.5f, 4.5f}),
                        box({7, 5}, {0.5f, 4.5f})}),
                  kClearance, {0, 0});
    std::vector<Vec2> path;
    ASSERT_FALSE(planner.Plan({-5, 5}, {4, 5}, 0.5f, false, gs::PathPlanner::kUnreachable, path));
    ASSERT_FALSE(path.empty());
    EXPECT_NEAR(path.back().x, 3 - 0.25f - kClearance, 0.3f) << "against the room's west wall";
    EXPECT_NEAR(path.back().y, 5, 0.3f);
}

// The rope from the hook at (0, 0) to a point straight behind a 2 x 2 box:
// round its corner, not through it; and a walk whose rope may not reach
// round either side finds no way there.
TEST(PathPlanner, TheRopeGoesRoundABlockAndLimitsTheWalk) {
    gs::PathPlanner planner;
    planner.Build(room({box({3, 0}, {2, 2})}), kClearance, {0, 0});
    EXPECT_NEAR(planner.RopeTo({-3, 0}), 3, 0.05f) << "in plain sight: a straight line";
    // Over the box's north side: its corners (2, 1) and (4, 1), grown by the
    // rope's clearance, then down to (6, 0).
    constexpr float g = gs::PathPlanner::kRopeClearance;
    const Vec2 first{2 - g, 1 + g}, second{4 + g, 1 + g};
    const float around = glm::length(first) + glm::length(second - first) + glm::length(Vec2(6, 0) - second);
    EXPECT_GT(planner.RopeTo({6, 0}), around - 0.05f);
    EXPECT_LT(planner.RopeTo({6, 0}), around * 1.03f + 0.2f);

    std::vector<Vec2> path;
    EXPECT_TRUE(planner.Plan({0, 0}, {6, 0}, 0.3f, false, around + 1, path));
    EXPECT_FALSE(planner.Plan({0, 0}, {6, 0}, 0.3f, false, 5.5f, path)) << "6 in a straight line, more round";
}

// A ghost behind a block that hides it is caught from where it is in sight;
// behind a wall that does not hide it, from the nearest place.
TEST(PathPlanner, CatchingAGhostTakesTheRopeToWhereItIsInSight) {
    for (const bool hides : {true, false}) {
        gs::PathPlanner planner;
        planner.Build(room({box({3, 0}, {0.5f, 6}, hides)}), kClearance, {0, 0});
        const float rope = planner.RopeToCatch({3.75f, 0});
        if (hides) {
            EXPECT_GT(rope, 4.0f) << "round the block's end";
        } else {
            EXPECT_LT(rope, 2.5f) << "from in front of the wall";
        }
    }
}

TEST(RopeTrail, BendsRoundABlockAndStraightensOnTheWayBack) {
    gs::PathPlanner planner;
    planner.Build(room({box({3, 0}, {2, 2})}), kClearance, {0, 0});
    gs::RopeTrail trail;
    trail.Reset({0, 0}, {0, 0});
    // Out and round the box's north side to its far side, in small steps.
    const std::vector<Vec2> out{{0, 0}, {2, 1.6f}, {4, 1.6f}, {4.5f, 0}};
    const auto walk = [&](Vec2 a, Vec2 b) {
        for (int i = 1; i <= 40; ++i) trail.Follow(a + (b - a) * (static_cast<float>(i) / 40.0f), planner);
    };
    for (size_t i = 1; i < out.size(); ++i) walk(out[i - 1], out[i]);
    EXPECT_GE(trail.Bends(), 1);
    EXPECT_GT(trail.Length(), 4.5f + 0.5f) << "longer than the straight line through the box";
    EXPECT_GT(trail.Bend().x, 4.0f) << "the last bend is past the box's north-east corner";
    EXPECT_GT(trail.Bend().y, 0.0f);
    for (size_t i = out.size() - 1; i > 0; --i) walk(out[i], out[i - 1]);
    EXPECT_EQ(trail.Bends(), 0) << "back where it started, the rope is straight";
    EXPECT_NEAR(trail.Length(), 0, 1e-4f);
}

}  // namespace
