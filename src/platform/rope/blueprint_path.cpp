/*
 * Stores control points in the order they are added and evaluates positions on the curve spans
 * between neighbours.
 */
#include "platform/rope/blueprint_path.h"

#include <algorithm>

namespace eng {

void BlueprintPath::Clear() { points_.clear(); }

void BlueprintPath::AddControlPoint(Vec3 position, Vec3 inTangent, Vec3 outTangent, Vec3 normal, float mass,
                                    float rotationalMass, float thickness, RopeCollisionFilter filter, Color color,
                                    std::string name) {
    ControlPoint p;
    p.position = position;
    p.inTangent = inTangent;
    p.outTangent = outTangent;
    p.normal = normal;
    p.mass = mass;
    p.rotationalMass = rotationalMass;
    p.thickness = thickness;
    p.filter = filter;
    p.color = color;
    p.name = std::move(name);
    points_.push_back(std::move(p));
}

void BlueprintPath::AddControlPoint(ControlPoint point) { points_.push_back(std::move(point)); }

Vec3 BlueprintPath::Evaluate(int span, float t) const {
    if (points_.empty()) return Vec3(0);
    if (points_.size() == 1) return points_[0].position;
    // The two returns above leave at least one span here, so the clamp range is valid and span + 1
    // stays in bounds.
    span = std::clamp(span, 0, spanCount() - 1);
    t = std::clamp(t, 0.0f, 1.0f);
    const ControlPoint& a = points_[static_cast<size_t>(span)];
    const ControlPoint& b = points_[static_cast<size_t>(span) + 1];
    const Vec3 p0 = a.position, p1 = a.position + a.outTangent, p2 = b.position + b.inTangent, p3 = b.position;
    const float u = 1 - t;
    // The weights sum to 1, but t is not a fraction of length: with zero tangents and ends at 0
    // and 8, t = 0.25 gives 8 * (0.140625 + 0.015625) = 1.25, not 2.
    return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}

}  // namespace eng
