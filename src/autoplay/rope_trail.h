#pragma once
// The autoplay player's idea of where the tether lies: a line from the hook
// through the corners it bends round to the character, kept up to date as
// the character moves, the way a pulled string wraps and unwraps round
// posts. The rope follows the way the character went, not the shortest way,
// so this is how it knows that a walk round the far side of a block has cost
// more rope than the planner's shortest way says, and how to get it back:
// walk back to the last bend (Bend) until the rope lies the short way again.
//
// A bend is the character's last place from which the previous bend was in
// sight (within one frame's walk of the corner itself); it goes when the
// rope straightens there again. Fixed capacity: no allocation.
#include <array>

#include "autoplay/path_planner.h"
#include "platform/base/math.h"

namespace gs {

class RopeTrail {
public:
    static constexpr int kMaxBends = 32;

    // The rope starts straight from `hook` to the character at `at`.
    void Reset(eng::Vec2 hook, eng::Vec2 at);
    // The character is now at `at`; `planner` says what stands in the way.
    void Follow(eng::Vec2 at, const PathPlanner& planner);

    // The rope from the hook round the bends to the character.
    float Length() const;
    int Bends() const { return count_ - 1; }
    // The last bend before the character (the hook when there is none).
    eng::Vec2 Bend() const { return points_[static_cast<size_t>(count_ - 1)]; }

private:
    std::array<eng::Vec2, kMaxBends + 1> points_{};  // [0] the hook
    std::array<float, kMaxBends + 1> turn_{};        // the side the rope turns at each bend
    int count_ = 0;
    eng::Vec2 at_{0, 0};
};

}  // namespace gs
