/*
 * Answers bounds, nearest-surface and ray questions for a placed volume by reducing each shape to
 * a simpler one. Spheres and capsules become a ball around a point, for a capsule the nearest
 * point of its middle segment; a box is solved in its own axes and the answer turned back to world
 * space. closestPoint() and overlapsSphere() only interpret the signed distance from
 * closestSurface(), while raycast() solves its own equations. The rotation and the capsule's axis
 * must be unit length for the results to hold.
 */
#include "platform/physics/collider_geometry.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// Below this a length, a squared length or a direction component counts as zero, before anything
// is divided by it.
constexpr float kTiny = 1e-12f;

// With radius 2, a point 3 from the centre gets distance 1 and a point 0.5 from it gets -1.5; the
// surface point lies on the same side in both cases.
SurfacePoint aroundPoint(Vec3 centre, float radius, Vec3 p) {
    SurfacePoint s;
    const Vec3 d = p - centre;
    const float len = glm::length(d);
    // A query point at the very centre has no direction of its own; any
    // outward normal is as near as another.
    s.normal = len > kTiny ? d / len : Vec3(0, 1, 0);
    s.point = centre + s.normal * radius;
    s.signedDistance = len - radius;
    return s;
}

// First t >= 0 at which the ray enters the ball; false when it starts inside
// or misses.
bool rayBall(Vec3 o, Vec3 d, Vec3 centre, float r, float& t) {
    // Solves t * t + 2 * b * t + c = 0, which has no leading factor because d is unit length. From
    // 5 away, straight at a ball of radius 2: b = -5, c = 21, disc = 4, so t = 5 - 2 = 3. An
    // origin exactly on the surface (c = 0) hits at 0 when heading inwards, and gets a negative t
    // when heading outwards.
    const Vec3 m = o - centre;
    const float b = glm::dot(m, d);
    const float c = glm::dot(m, m) - r * r;
    if (c < 0) return false;           // starts inside
    if (c > 0 && b > 0) return false;  // outside and pointing away
    const float disc = b * b - c;
    if (disc < 0) return false;
    t = -b - std::sqrt(disc);
    return t >= 0;
}

// Projects p on the axis and stops at the cap centres. With halfHeight 0 this is the centre
// itself, so the capsule acts as a ball. halfHeight must not be negative, or the clamp range is
// reversed.
Vec3 capsuleSegmentPoint(const ColliderGeometry& g, Vec3 p) {
    const float along = std::clamp(glm::dot(p - g.center, g.axis), -g.halfHeight, g.halfHeight);
    return g.center + g.axis * along;
}

}  // namespace

void ColliderGeometry::bounds(Vec3& min, Vec3& max) const {
    Vec3 extent;
    switch (shape) {
        case ColliderShape::Box: {
            const glm::mat3 r = glm::mat3_cast(rotation);
            // Column i is the world direction of the box's axis i.
            extent = glm::abs(r[0]) * halfExtents.x + glm::abs(r[1]) * halfExtents.y +
                     glm::abs(r[2]) * halfExtents.z;
            break;
        }
        case ColliderShape::Sphere: extent = Vec3(radius); break;
        case ColliderShape::Capsule: extent = glm::abs(axis) * halfHeight + Vec3(radius); break;
    }
    min = center - extent;
    max = center + extent;
}

SurfacePoint ColliderGeometry::closestSurface(Vec3 p) const {
    switch (shape) {
        case ColliderShape::Sphere: return aroundPoint(center, radius, p);
        case ColliderShape::Capsule: return aroundPoint(capsuleSegmentPoint(*this, p), radius, p);
        case ColliderShape::Box: break;
    }
    const Quat inv = glm::conjugate(rotation);
    const Vec3 local = inv * (p - center);
    // How far the point lies beyond the face pair of each axis; one positive value is enough to be
    // outside. For half extents of 1 and local (3, 0.5, 0), q is (2, -0.5, -1), the clamped point
    // (1, 0.5, 0) and the distance 2. Off an edge or a corner the normal comes out diagonal.
    const Vec3 q = glm::abs(local) - halfExtents;
    SurfacePoint s;
    if (q.x > 0 || q.y > 0 || q.z > 0) {
        const Vec3 clamped = glm::clamp(local, -halfExtents, halfExtents);
        const Vec3 diff = local - clamped;
        const float len = glm::length(diff);
        s.point = center + rotation * clamped;
        s.normal = rotation * (diff / len);
        s.signedDistance = len;
        return s;
    }
    // Inside: the nearest face is the one with the least depth.
    int axisIndex = 0;
    // All of q is zero or negative here, so the largest value is the least depth. Local (0.9, 0.2,
    // 0) in half extents of 1 gives (-0.1, -0.8, -1): the +x face, at distance -0.1. Ties keep the
    // earlier axis.
    if (q.y > q[axisIndex]) axisIndex = 1;
    if (q.z > q[axisIndex]) axisIndex = 2;
    Vec3 n(0);
    n[axisIndex] = local[axisIndex] < 0 ? -1.0f : 1.0f;
    Vec3 onFace = local;
    onFace[axisIndex] = n[axisIndex] * halfExtents[axisIndex];
    s.point = center + rotation * onFace;
    s.normal = rotation * n;
    s.signedDistance = q[axisIndex];
    return s;
}

Vec3 ColliderGeometry::closestPoint(Vec3 p) const {
    const SurfacePoint s = closestSurface(p);
    return s.signedDistance <= 0 ? p : s.point;
}

bool ColliderGeometry::overlapsSphere(Vec3 p, float r) const { return closestSurface(p).signedDistance <= r; }

// distance and normal are written only on a hit; a miss leaves the caller's values alone.
bool ColliderGeometry::raycast(Vec3 origin, Vec3 dir, float maxDistance, float& distance, Vec3& normal) const {
    float t = 0;
    switch (shape) {
        case ColliderShape::Sphere: {
            if (!rayBall(origin, dir, center, radius, t) || t > maxDistance) return false;
            distance = t;
            normal = (origin + dir * t - center) / radius;
            return true;
        }
        case ColliderShape::Capsule: {
            // Tested against the whole capsule first: rayBall() rejects only a start inside its
            // own ball, so a ray starting in the cylinder part would otherwise report a cap from
            // within.
            if (glm::length(origin - capsuleSegmentPoint(*this, origin)) < radius) return false;
            // From outside, the first entry into the capsule is the first entry
            // into any of its three parts: the two cap balls and the side.
            float best = maxDistance;
            bool hit = false;
            Vec3 bestNormal(0);
            for (float end : {-halfHeight, halfHeight}) {
                const Vec3 cap = center + axis * end;
                if (rayBall(origin, dir, cap, radius, t) && t <= best) {
                    best = t;
                    bestNormal = (origin + dir * t - cap) / radius;
                    hit = true;
                }
            }
            const Vec3 m = origin - center;
            // With the parts along the axis removed, the side is a circle in the plane across it.
            // dPerp is shorter than unit length for a slanted ray, so the factor a stays in the
            // quadratic.
            const Vec3 mPerp = m - axis * glm::dot(m, axis);
            const Vec3 dPerp = dir - axis * glm::dot(dir, axis);
            const float a = glm::dot(dPerp, dPerp);
            // A ray parallel to the axis does not cross the side; the caps alone decide.
            if (a > kTiny) {
                const float b = glm::dot(mPerp, dPerp);
                const float c = glm::dot(mPerp, mPerp) - radius * radius;
                const float disc = b * b - a * c;
                if (disc >= 0) {
                    t = (-b - std::sqrt(disc)) / a;
                    const float along = glm::dot(m + dir * t, axis);
                    // The quadratic is for an endless cylinder, so a hit past a cap's centre is
                    // dropped. The limit `best` also holds any cap hit, so the side wins only when
                    // it is no farther.
                    if (t >= 0 && t <= best && std::fabs(along) <= halfHeight) {
                        best = t;
                        bestNormal = glm::normalize(mPerp + dPerp * t);
                        hit = true;
                    }
                }
            }
            if (!hit) return false;
            distance = best;
            normal = bestNormal;
            return true;
        }
        case ColliderShape::Box: break;
    }
    // Slabs in the box's own axes.
    const Quat inv = glm::conjugate(rotation);
    const Vec3 o = inv * (origin - center);
    const Vec3 d = inv * dir;
    float tEnter = -INFINITY, tExit = INFINITY;
    int enterAxis = -1;
    float enterSign = 0;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of faces: either the ray is outside them for good, or this axis
        // sets no limit.
        if (std::fabs(d[i]) < kTiny) {
            if (std::fabs(o[i]) > halfExtents[i]) return false;
            continue;
        }
        float t1 = (-halfExtents[i] - o[i]) / d[i];
        float t2 = (halfExtents[i] - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        // The ray is inside the box once it has entered all the slabs, so the latest entry gives
        // the hit and its face. From x = -5 along +x with half extent 1, the x slab spans t = 4 to
        // 6, and the normal's sign is -1, against the ray.
        if (t1 > tEnter) {
            tEnter = t1;
            enterAxis = i;
            enterSign = d[i] > 0 ? -1.0f : 1.0f;
        }
        tExit = std::min(tExit, t2);
        if (tEnter > tExit) return false;
    }
    // A negative entry means the origin is inside (or the box is behind).
    if (enterAxis < 0 || tEnter < 0 || tEnter > maxDistance) return false;
    Vec3 n(0);
    n[enterAxis] = enterSign;
    distance = tEnter;
    normal = rotation * n;
    return true;
}

}  // namespace eng
