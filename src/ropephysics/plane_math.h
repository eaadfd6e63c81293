#pragma once
// Small 2D helpers shared by the rope, its colliders and its solver.
#include <cmath>

#include "platform/base/math.h"

namespace gs::RopePhysics {

// The unit vector along v, or `fallback` when v is too short to have a direction
// (two points on top of each other). A push along an arbitrary but fixed axis
// keeps coincident things separating instead of turning every later position
// into not-a-number, which dividing by the zero length would.
inline eng::Vec2 DirectionOr(eng::Vec2 v, eng::Vec2 fallback) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y);
    return len > 1e-5f ? v / len : fallback;
}

// The (x, y) of a 3D position: the rope's plane drops z.
inline eng::Vec2 PlaneXY(eng::Vec3 p) { return {p.x, p.y}; }

}  // namespace gs::RopePhysics
