/*
 * Turns a level's ground boxes into grids and answers rope and walking questions from them. Build
 * marks the cells too close to a box, once for walking and once for the thinner rope, then
 * SpreadRope fills in the rope needed from the hook to each cell it can reach. RopeTo, RopeToCatch
 * and Plan read those grids, while the segment tests go back to the boxes for exact straight
 * lines. Build has to come before Plan, and must run again when the boxes, the clearance or the
 * hook change. Plan and RopeToCatch write to shared scratch and memo arrays, so calls on one
 * planner must not overlap.
 */
#include "autoplay/path_planner.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace gs {

namespace {
struct Step {
    int dx, dy;
    float length;  // in cells
};
// The rope's spread takes the knight's moves too, which keeps a path's
// length within 3% of a straight line's in any direction; the walk's search
// needs only the eight neighbours, since its path is pulled straight after.
constexpr Step kSteps[] = {
    {1, 0, 1.0f},          {-1, 0, 1.0f},         {0, 1, 1.0f},          {0, -1, 1.0f},
    {1, 1, 1.41421356f},   {1, -1, 1.41421356f},  {-1, 1, 1.41421356f},  {-1, -1, 1.41421356f},
    {2, 1, 2.23606798f},   {2, -1, 2.23606798f},  {-2, 1, 2.23606798f},  {-2, -1, 2.23606798f},
    {1, 2, 2.23606798f},   {-1, 2, 2.23606798f},  {1, -2, 2.23606798f},  {-1, -2, 2.23606798f},
};
// Counts the leading entries of kSteps, so the eight neighbours must stay first in the table.
// RopeTo's look round a cell uses this count as well.
constexpr int kWalkSteps = 8;
constexpr int kRopeSteps = 16;
constexpr int kNearestFreeCells = 8;  // how far NearestFree looks, in cells
// The straight-line test keeps a little inside the grid's clearance, so that
// a line between two free cells is not refused for grazing a corner.
constexpr float kStraightSlack = 0.05f;

using OpenEntry = std::pair<float, int>;
// std::greater makes this a min-heap: the smallest key comes out first, and equal keys give the
// lower cell. An entry is never updated in place. A cell whose cost improves is pushed again, and
// the searches skip the outdated entry when it surfaces.
void PushOpen(std::vector<OpenEntry>& open, float key, int cell) {
    open.emplace_back(key, cell);
    std::push_heap(open.begin(), open.end(), std::greater<>{});
}
OpenEntry PopOpen(std::vector<OpenEntry>& open) {
    // Moves the smallest entry to the back, where it can be taken off. The heap must not be empty,
    // which both search loops check first.
    std::pop_heap(open.begin(), open.end(), std::greater<>{});
    const OpenEntry e = open.back();
    open.pop_back();
    return e;
}

// The rim counts as inside here, unlike in SegmentThroughBox, so a cell centre exactly at the
// clearance is blocked.
bool Inside(const GroundBox& b, eng::Vec2 p, float grow) {
    return p.x >= b.min.x - grow && p.x <= b.max.x + grow && p.y >= b.min.y - grow && p.y <= b.max.y + grow;
}

// Whether the segment a..b passes through the inside of the box grown by
// `grow` (slabs; touching its rim is not a hit).
bool SegmentThroughBox(eng::Vec2 a, eng::Vec2 b, const GroundBox& box, float grow) {
    const eng::Vec2 lo = box.min - eng::Vec2(grow), hi = box.max + eng::Vec2(grow);
    const eng::Vec2 d = b - a;
    float t0 = 0, t1 = 1;
    for (int axis = 0; axis < 2; ++axis) {
        // A segment parallel to this slab would divide by about zero. It is either between the two
        // faces for its whole length or misses the box. When `a` equals `b` both axes come this
        // way, and the test becomes whether the point is strictly inside.
        if (std::abs(d[axis]) < 1e-9f) {
            if (a[axis] <= lo[axis] || a[axis] >= hi[axis]) return false;
            continue;
        }
        float enter = (lo[axis] - a[axis]) / d[axis], leave = (hi[axis] - a[axis]) / d[axis];
        // Going in the negative direction, the segment meets the high face first.
        if (enter > leave) std::swap(enter, leave);
        // Keeps the part of the segment that lies within every slab so far. From x = 0 to 4
        // against a box from 1 to 2, it enters at 0.25 and leaves at 0.5. An empty or single-point
        // overlap is a miss or a touch.
        t0 = std::max(t0, enter);
        t1 = std::min(t1, leave);
        if (t0 >= t1) return false;
    }
    return true;
}
}  // namespace

// Meant for moves with both dx and dy non-zero; callers skip it for straight ones. There is no
// bounds check: the cells looked at lie in the rectangle between the move's two ends, so it is
// enough that both ends are on the grid.
bool PathPlanner::CutsCorner(const std::vector<uint8_t>& blocked, int x, int y, int dx, int dy) const {
    // The two cells the move passes between (for a knight's move, the two
    // beside its middle) must be free.
    const int sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
    int ax = sx, ay = 0, bx = 0, by = sy;  // a diagonal step
    // From (0, 0), the move (2, 1) looks at (1, 0) and (1, 1), and the move (1, 2) looks at (0, 1)
    // and (1, 1).
    if (dx == 2 * sx) bx = sx;             // two across, one up
    if (dy == 2 * sy) ax = 0, ay = sy, bx = sx;
    const auto at = [&](int ox, int oy) { return blocked[static_cast<size_t>((y + oy) * width_ + x + ox)] != 0; };
    return at(ax, ay) || at(bx, by);
}

// A zero width is enough to retire the grids, since CellAt then gives -1 for every point and Built
// is false. The boxes are cleared too because the segment tests read them without looking at the
// grid.
void PathPlanner::Reset() {
    width_ = height_ = 0;
    boxes_.clear();
}

int PathPlanner::CellAt(eng::Vec2 p) const {
    // Floor rather than a plain cast, which rounds toward zero and would put a point just below
    // the origin into column 0 instead of off the grid.
    const int x = static_cast<int>(std::floor((p.x - origin_.x) / kCellSize));
    const int y = static_cast<int>(std::floor((p.y - origin_.y) / kCellSize));
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
    return y * width_ + x;
}

eng::Vec2 PathPlanner::Centre(int cell) const {
    return origin_ + kCellSize * eng::Vec2(static_cast<float>(cell % width_) + 0.5f,
                                           static_cast<float>(cell / width_) + 0.5f);
}

bool PathPlanner::Counts(const GroundBox& box, Use use) {
    switch (use) {
        case Use::Walk: return true;
        case Use::Rope: return box.stopsRope;
        case Use::Sight: return box.hidesGhosts;
    }
    return true;
}

bool PathPlanner::SegmentHits(eng::Vec2 a, eng::Vec2 b, float grow, Use use) const {
    for (const GroundBox& box : boxes_)
        if (Counts(box, use) && SegmentThroughBox(a, b, box, grow)) return true;
    return false;
}

bool PathPlanner::WalkClear(eng::Vec2 a, eng::Vec2 b) const {
    // The clamp stops a clearance smaller than the slack from shrinking the boxes.
    return !SegmentHits(a, b, std::max(0.0f, clearance_ - kStraightSlack), Use::Walk);
}

bool PathPlanner::SightClear(eng::Vec2 a, eng::Vec2 b) const { return !SegmentHits(a, b, 0, Use::Sight); }

void PathPlanner::Build(std::span<const GroundBox> boxes, float walkClearance, eng::Vec2 hook) {
    boxes_.assign(boxes.begin(), boxes.end());
    clearance_ = walkClearance;
    hook_ = hook;
    // Starting from the hook keeps it on the grid, and gives a grid even when there are no boxes.
    eng::Vec2 lo = hook, hi = hook;
    for (const GroundBox& b : boxes_) {
        lo = glm::min(lo, b.min);
        hi = glm::max(hi, b.max);
    }
    // Leaves a border of at least one cell on every side, so paths can go round the outermost
    // boxes. With bounds from 0 to 2 the origin is -0.25 and the width is ceil(2.25 / 0.25) + 1 =
    // 10 cells, which reaches 2.25.
    origin_ = lo - eng::Vec2(kCellSize);
    width_ = static_cast<int>(std::ceil((hi.x - origin_.x) / kCellSize)) + 1;
    height_ = static_cast<int>(std::ceil((hi.y - origin_.y) / kCellSize)) + 1;
    const size_t cells = static_cast<size_t>(width_) * static_cast<size_t>(height_);
    walkBlocked_.assign(cells, 0);
    ropeBlocked_.assign(cells, 0);
    for (int c = 0; c < static_cast<int>(cells); ++c) {
        const eng::Vec2 at = Centre(c);
        for (const GroundBox& b : boxes_) {
            if (Inside(b, at, clearance_)) walkBlocked_[static_cast<size_t>(c)] = 1;
            if (b.stopsRope && Inside(b, at, kRopeClearance)) ropeBlocked_[static_cast<size_t>(c)] = 1;
        }
    }
    rope_.assign(cells, kUnreachable);
    catchRope_.assign(cells, -1.0f);
    cost_.assign(cells, 0);
    parent_.assign(cells, -1);
    // Zero stamps together with search_ at 0 mean "never visited", because Plan raises search_
    // before it compares anything.
    seen_.assign(cells, 0);
    closed_.assign(cells, 0);
    search_ = 0;
    open_.clear();
    // Plan settles a cell once and pushes at most eight neighbours from it, so this room covers a
    // whole search without reallocating.
    open_.reserve(cells * kRopeSteps + 1);
    chain_.clear();
    chain_.reserve(cells);
    // Comes last, since it needs the blocked cells, the grid's size and rope_ filled with
    // kUnreachable.
    SpreadRope(hook);
}

// A Dijkstra search with many starting cells. Seeding with exact distances confines the grid's
// rounding to the stretch of rope beyond the first corner.
void PathPlanner::SpreadRope(eng::Vec2 hook) {
    // Every cell the hook sees starts at its straight distance; the rest
    // spread from those round the corners.
    open_.clear();
    for (int c = 0; c < width_ * height_; ++c) {
        if (ropeBlocked_[static_cast<size_t>(c)] || SegmentHits(hook, Centre(c), kRopeClearance, Use::Rope)) continue;
        rope_[static_cast<size_t>(c)] = glm::length(Centre(c) - hook);
        PushOpen(open_, rope_[static_cast<size_t>(c)], c);
    }
    while (!open_.empty()) {
        const auto [d, c] = PopOpen(open_);
        // An outdated entry: the cell has since been given a shorter rope and was pushed again
        // with it.
        if (d > rope_[static_cast<size_t>(c)]) continue;
        const int cx = c % width_, cy = c / width_;
        for (int k = 0; k < kRopeSteps; ++k) {
            const Step& s = kSteps[k];
            const int nx = cx + s.dx, ny = cy + s.dy;
            if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
            const int n = ny * width_ + nx;
            if (ropeBlocked_[static_cast<size_t>(n)]) continue;
            if (s.dx != 0 && s.dy != 0 && CutsCorner(ropeBlocked_, cx, cy, s.dx, s.dy)) continue;
            const float nd = d + s.length * kCellSize;
            if (nd < rope_[static_cast<size_t>(n)]) {
                rope_[static_cast<size_t>(n)] = nd;
                PushOpen(open_, nd, n);
            }
        }
    }
}

// Goes from exact to rough: the straight line, then the cell's figure plus the distance from its
// centre, then the neighbours. A point off the grid is unreachable even if the hook could see it.
float PathPlanner::RopeTo(eng::Vec2 at) const {
    const int c = CellAt(at);
    if (c < 0) return kUnreachable;
    if (!SegmentHits(hook_, at, kRopeClearance, Use::Rope)) return glm::length(at - hook_);
    const float here = rope_[static_cast<size_t>(c)];
    if (here < kUnreachable) return here + glm::length(at - Centre(c));
    // On a box's rim: the rope to the nearest cell beside it.
    float best = kUnreachable;
    const int cx = c % width_, cy = c / width_;
    for (int k = 0; k < kWalkSteps; ++k) {
        const int nx = cx + kSteps[k].dx, ny = cy + kSteps[k].dy;
        if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
        const float r = rope_[static_cast<size_t>(ny * width_ + nx)];
        // Measured from centre to centre: a neighbour beside the cell with 2.0 of rope gives 2.25,
        // a diagonal one about 2.35.
        if (r < kUnreachable) best = std::min(best, r + kSteps[k].length * kCellSize);
    }
    return best;
}

float PathPlanner::RopeToCatch(eng::Vec2 at) {
    const int c = CellAt(at);
    if (c < 0) return kUnreachable;
    // Any worked-out answer is at least 0, kUnreachable included, so a failed look is remembered
    // too. Only Build clears the memo.
    float& memo = catchRope_[static_cast<size_t>(c)];
    if (memo >= 0) return memo;
    // Worked out from the cell's centre, so that one answer holds for the cell.
    const eng::Vec2 centre = Centre(c);
    // 2.0 / 0.25 is 8 cells each way, a square whose corners lie beyond the reach; the distance
    // test below trims them.
    const int r = static_cast<int>(std::ceil(kCatchReach / kCellSize));
    const int cx = c % width_, cy = c / width_;
    float best = kUnreachable;
    for (int y = std::max(0, cy - r); y <= std::min(height_ - 1, cy + r); ++y)
        for (int x = std::max(0, cx - r); x <= std::min(width_ - 1, cx + r); ++x) {
            const int n = y * width_ + x;
            const float rope = rope_[static_cast<size_t>(n)];
            // The cheap tests go first, as SightClear runs over the boxes. Since `best` starts at
            // kUnreachable, cells the rope cannot get to drop out here as well.
            if (walkBlocked_[static_cast<size_t>(n)] || rope >= best) continue;
            const eng::Vec2 stand = Centre(n);
            if (glm::length(stand - centre) > kCatchReach || !SightClear(stand, centre)) continue;
            best = rope;
        }
    memo = best;
    return best;
}

// Distances are taken from `p` itself, not from its cell's centre, and a tie keeps the cell
// scanned first. A point off the grid gives -1 without a look.
int PathPlanner::NearestFree(eng::Vec2 p) const {
    const int c = CellAt(p);
    if (c < 0) return -1;
    const int cx = c % width_, cy = c / width_;
    int best = -1;
    float bestDistance = 0;
    for (int y = std::max(0, cy - kNearestFreeCells); y <= std::min(height_ - 1, cy + kNearestFreeCells); ++y)
        for (int x = std::max(0, cx - kNearestFreeCells); x <= std::min(width_ - 1, cx + kNearestFreeCells); ++x) {
            const int n = y * width_ + x;
            if (walkBlocked_[static_cast<size_t>(n)]) continue;
            const float d = glm::length(Centre(n) - p);
            if (best < 0 || d < bestDistance) {
                best = n;
                bestDistance = d;
            }
        }
    return best;
}

// An A* search over the free cells, whose chain of cells is then cut down to a few corners. Once a
// start cell is found there is at least one waypoint, even when the result is false.
bool PathPlanner::Plan(eng::Vec2 from, eng::Vec2 to, float reach, bool needSight, float ropeLimit,
                       std::vector<eng::Vec2>& waypoints) {
    waypoints.clear();
    if (!Built()) return false;
    int start = CellAt(from);
    // A character pressed against a box can stand in a blocked cell, so the search sets out from
    // the nearest free one.
    if (start < 0 || walkBlocked_[static_cast<size_t>(start)]) start = NearestFree(from);
    if (start < 0) return false;

    const auto isGoal = [&](int c) {
        const eng::Vec2 at = Centre(c);
        // Tested at cell centres, so a reach under half a cell's diagonal (about 0.18) can fall
        // between them.
        return glm::length(at - to) <= reach && (!needSight || SightClear(at, to));
    };
    // Never more than the walk still to go, so the first goal settled is the one with the shortest
    // walk on the grid.
    const auto heuristic = [&](int c) { return std::max(0.0f, glm::length(Centre(c) - to) - reach); };

    // A new stamp makes all earlier marks in seen_ and closed_ stale without clearing them. cost_
    // and parent_ hold old values wherever seen_ differs from it.
    ++search_;
    open_.clear();
    cost_[static_cast<size_t>(start)] = 0;
    parent_[static_cast<size_t>(start)] = -1;
    seen_[static_cast<size_t>(start)] = search_;
    PushOpen(open_, heuristic(start), start);
    int goal = -1;
    int nearest = start;  // the settled cell nearest `to`, should none be a goal
    float nearestDistance = glm::length(Centre(start) - to);
    while (!open_.empty()) {
        const int c = PopOpen(open_).second;
        if (closed_[static_cast<size_t>(c)] == search_) continue;
        closed_[static_cast<size_t>(c)] = search_;
        if (isGoal(c)) {
            goal = c;
            break;
        }
        if (const float d = glm::length(Centre(c) - to); d < nearestDistance) {
            nearest = c;
            nearestDistance = d;
        }
        const int cx = c % width_, cy = c / width_;
        const float ropeHere = rope_[static_cast<size_t>(c)];
        for (int k = 0; k < kWalkSteps; ++k) {
            const Step& s = kSteps[k];
            const int nx = cx + s.dx, ny = cy + s.dy;
            if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
            const int n = ny * width_ + nx;
            if (walkBlocked_[static_cast<size_t>(n)] || closed_[static_cast<size_t>(n)] == search_) continue;
            const float rope = rope_[static_cast<size_t>(n)];
            // With a limit of 10, a step from 11 to 10.8 is allowed, but not from 11 to 11.2 or
            // from 9.9 to 10.1. The start cell itself is not tested.
            if (rope > ropeLimit && !(rope < ropeHere)) continue;  // past the limit, only back toward the hook
            if (s.dx != 0 && s.dy != 0 && CutsCorner(walkBlocked_, cx, cy, s.dx, s.dy)) continue;
            const float g = cost_[static_cast<size_t>(c)] + s.length * kCellSize;
            if (seen_[static_cast<size_t>(n)] == search_ && g >= cost_[static_cast<size_t>(n)]) continue;
            seen_[static_cast<size_t>(n)] = search_;
            cost_[static_cast<size_t>(n)] = g;
            parent_[static_cast<size_t>(n)] = c;
            PushOpen(open_, g + heuristic(n), n);
        }
    }

    chain_.clear();
    // The start's parent of -1 ends this walk, which runs from the end back to the start and so
    // needs reversing.
    for (int c = goal >= 0 ? goal : nearest; c >= 0; c = parent_[static_cast<size_t>(c)]) chain_.push_back(c);
    std::reverse(chain_.begin(), chain_.end());
    // Pulled straight: from each corner, on to the furthest cell of the
    // chain in a straight line's reach.
    eng::Vec2 anchor = from;
    // Cell i is taken without a test, so each round moves on even when `from` has no clear line to
    // the first cell. If cells 0 to 6 are clear but 7 is not, cell 6 becomes a corner and the next
    // round starts at 7. The last waypoint is the chain's last cell.
    for (size_t i = 0; i < chain_.size();) {
        size_t j = i;
        while (j + 1 < chain_.size() && WalkClear(anchor, Centre(chain_[j + 1]))) ++j;
        anchor = Centre(chain_[j]);
        waypoints.push_back(anchor);
        i = j + 1;
    }
    return goal >= 0;
}

}  // namespace gs
