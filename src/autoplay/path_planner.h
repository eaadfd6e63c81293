#pragma once
// The autoplay player's map of a level, made once when the level is seen:
// the ground on a grid of kCellSize cells, the boxes that stop the character
// (walls and obstacles, widened by the character's clearance) and the rope's
// shortest way from the hook to every cell, round the same boxes.
//
// The rope wraps round what stands between the hook and the character, so a
// point's cost in rope is its distance from the hook along the ground's
// shortest path, not in a straight line. From that it answers:
//   - RopeTo: the rope that shortest path takes;
//   - RopeToCatch: the least rope with which the character stands within
//     kCatchReach of a point with nothing that hides a ghost in between (what
//     a ghost there costs; kept per cell, as ghosts hover where they were put);
//   - Plan: a walk from one point to within a reach of another (in sight of
//     it, for a ghost), through cells the rope allows, as a few waypoints
//     joined by straight lines. A cell that needs more rope than allowed is
//     entered only on the way back toward the hook, so a character the rope
//     holds past its limit can still plan its way in.
//
// Plain data, no scene: a level is a list of ground boxes. Build allocates;
// the queries do not (Plan's waypoints go to a vector the caller reserved).
#include <cstdint>
#include <span>
#include <vector>

#include "platform/base/math.h"

namespace gs {

// A box's footprint on the ground: x and z of its world bounds. Every box
// stops the walk; `hidesGhosts` for one on the vacuum's obstacle layers (the
// walls do not), and not `stopsRope` for what the rope is tied to (the hook).
struct GroundBox {
    eng::Vec2 min{0, 0};
    eng::Vec2 max{0, 0};
    bool hidesGhosts = false;
    bool stopsRope = true;
};

class PathPlanner {
public:
    static constexpr float kCellSize = 0.25f;
    // The rope passes this close to a box (its own thickness and some slack).
    static constexpr float kRopeClearance = 0.1f;
    // RopeToCatch's reach: near enough for the nozzle to pull a ghost in
    // whatever the vacuum's radius and the character's turn.
    static constexpr float kCatchReach = 2.0f;
    static constexpr float kUnreachable = 1e9f;

    // Lays out the level: `boxes`, the character's centre kept `walkClearance`
    // off them, the rope from `hook`.
    void Build(std::span<const GroundBox> boxes, float walkClearance, eng::Vec2 hook);
    void Reset();
    bool Built() const { return width_ > 0; }

    // (A straight line where the hook sees `at`; else the cell's figure, no
    // less than the rope takes.)
    float RopeTo(eng::Vec2 at) const;
    float RopeToCatch(eng::Vec2 at);

    // Whether the character's centre can go straight from `a` to `b`.
    bool WalkClear(eng::Vec2 a, eng::Vec2 b) const;
    // Whether nothing that hides a ghost lies between `a` and `b`.
    bool SightClear(eng::Vec2 a, eng::Vec2 b) const;
    // Whether a straight rope from `a` to `b` would pass through a box.
    bool RopeBlocked(eng::Vec2 a, eng::Vec2 b) const { return SegmentHits(a, b, 0, Use::Rope); }

    // A walk from `from` to within `reach` of `to` (and in sight of it when
    // `needSight`), through cells whose rope is at most `ropeLimit`.
    // `waypoints` gets the corners and the end, `from` left out. True when
    // it gets there; false when nothing does, and then the waypoints lead
    // to the point nearest `to` that can be got to (none when not even that).
    bool Plan(eng::Vec2 from, eng::Vec2 to, float reach, bool needSight, float ropeLimit,
              std::vector<eng::Vec2>& waypoints);

private:
    int CellAt(eng::Vec2 p) const;  // -1 outside the grid
    eng::Vec2 Centre(int cell) const;
    // The free cell nearest `p` within a few cells, -1 for none.
    int NearestFree(eng::Vec2 p) const;
    // Whether the move (dx, dy) from cell (x, y) squeezes past a blocked cell.
    bool CutsCorner(const std::vector<uint8_t>& blocked, int x, int y, int dx, int dy) const;
    enum class Use { Walk, Rope, Sight };  // which boxes count
    static bool Counts(const GroundBox& box, Use use);
    bool SegmentHits(eng::Vec2 a, eng::Vec2 b, float grow, Use use) const;
    void SpreadRope(eng::Vec2 hook);

    std::vector<GroundBox> boxes_;
    float clearance_ = 0;
    eng::Vec2 hook_{0, 0};
    eng::Vec2 origin_{0, 0};  // the grid's lower corner
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> walkBlocked_;
    std::vector<uint8_t> ropeBlocked_;
    std::vector<float> rope_;
    std::vector<float> catchRope_;  // < 0: not worked out yet
    // Search scratch, sized by Build.
    std::vector<float> cost_;
    std::vector<int> parent_;
    std::vector<uint32_t> seen_;    // the search that last reached a cell
    std::vector<uint32_t> closed_;  // the search that last settled it
    uint32_t search_ = 0;
    std::vector<std::pair<float, int>> open_;
    std::vector<int> chain_;
};

}  // namespace gs
