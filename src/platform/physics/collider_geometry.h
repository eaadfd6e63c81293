#pragma once
// A collider's shape placed in the world: what queries and the rope's particle
// contacts test against. Pure geometry, no physics library: boxes, spheres and
// capsules all have closed-form closest points and ray hits, so these answers
// are exact (no collision margin, no iteration tolerance).
#include <cstdint>

#include "platform/base/math.h"

namespace eng {

enum class ColliderShape : uint8_t { Box, Sphere, Capsule };

// The nearest surface point of a volume to a query point.
struct SurfacePoint {
    Vec3 point{0, 0, 0};   // on the surface
    Vec3 normal{0, 1, 0};  // unit, out of the volume at `point`
    // From the surface to the query point: positive outside, negative inside
    // (minus the depth to the nearest face), zero on the surface.
    float signedDistance = 0;
};

struct ColliderGeometry {
    ColliderShape shape = ColliderShape::Box;
    Vec3 center{0, 0, 0};         // world
    Quat rotation = identityQuat();
    Vec3 halfExtents{0.5f, 0.5f, 0.5f};  // box, in its own axes
    float radius = 0.5f;          // sphere, capsule
    float halfHeight = 0;         // capsule: from the centre to each cap's centre
    Vec3 axis{0, 1, 0};           // capsule: unit world direction of its length

    // Axis-aligned world bounds.
    void bounds(Vec3& min, Vec3& max) const;
    SurfacePoint closestSurface(Vec3 p) const;
    // Nearest point of the volume to p (p itself when inside).
    Vec3 closestPoint(Vec3 p) const;
    // Whether the ball of `r` around `p` reaches the volume (touching counts).
    bool overlapsSphere(Vec3 p, float r) const;
    // The first crossing of the surface by the ray origin + t * dir, with dir
    // unit length, for t in [0, maxDistance]. A ray that starts inside the
    // volume does not hit it, as rays commonly behave in engines: they find
    // surfaces they enter.
    bool raycast(Vec3 origin, Vec3 dir, float maxDistance, float& distance, Vec3& normal) const;
};

}  // namespace eng
