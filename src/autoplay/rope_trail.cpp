#include "autoplay/rope_trail.h"

namespace gs {

namespace {
float Cross(eng::Vec2 a, eng::Vec2 b) { return a.x * b.y - a.y * b.x; }
}  // namespace

void RopeTrail::Reset(eng::Vec2 hook, eng::Vec2 at) {
    points_[0] = hook;
    turn_[0] = 0;
    count_ = 1;
    at_ = at;
}

void RopeTrail::Follow(eng::Vec2 at, const PathPlanner& planner) {
    if (count_ == 0) return;
    // Unwrap: a bend goes once the rope turns the other way there (or runs
    // straight through it) and the bend before it is in a straight line.
    while (count_ > 1) {
        const eng::Vec2 before = points_[static_cast<size_t>(count_ - 2)];
        const eng::Vec2 bend = points_[static_cast<size_t>(count_ - 1)];
        const float turn = Cross(bend - before, at - bend);
        if (turn * turn_[static_cast<size_t>(count_ - 1)] > 0 || planner.RopeBlocked(before, at)) break;
        --count_;
    }
    // Wrap: the last bend is out of straight sight, so the rope bends where
    // the character last saw it.
    const eng::Vec2 last = points_[static_cast<size_t>(count_ - 1)];
    if (count_ <= kMaxBends && planner.RopeBlocked(last, at) && !planner.RopeBlocked(last, at_)) {
        const float turn = Cross(at_ - last, at - at_);
        if (turn != 0) {
            points_[static_cast<size_t>(count_)] = at_;
            turn_[static_cast<size_t>(count_)] = turn;
            ++count_;
        }
    }
    at_ = at;
}

float RopeTrail::Length() const {
    float total = 0;
    for (int i = 1; i < count_; ++i)
        total += glm::length(points_[static_cast<size_t>(i)] - points_[static_cast<size_t>(i - 1)]);
    return count_ > 0 ? total + glm::length(at_ - points_[static_cast<size_t>(count_ - 1)]) : 0;
}

}  // namespace gs
