#pragma once
// One point of a Verlet rope: where it is and where it was one step ago.
#include "platform/base/math.h"

namespace gs::RopePhysics {

struct RopeNode {
    eng::Vec2 position{0, 0};
    eng::Vec2 prevPosition{0, 0};  // the position one step ago

    RopeNode() = default;
    // At rest: both positions the same.
    explicit RopeNode(eng::Vec2 at) : position(at), prevPosition(at) {}
};

}  // namespace gs::RopePhysics
