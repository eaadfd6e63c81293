#pragma once
// The path a rope blueprint is generated along: control points joined by
// cubic Bezier spans. Span i runs from point i to point i + 1 with the inner
// handles point[i].position + point[i].outTangent and point[i + 1].position +
// point[i + 1].inTangent, so zero tangents give straight lines. Positions are
// in the frame of the entity that will carry the rope (RopeActor).
//
// Edits are plain list operations; FlushEvents marks the end of a batch of
// them (the blueprint reads the path only when it is generated, so it is the
// point where a path "is" what was added).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/math.h"

namespace eng {

// Which particles collide with what: a particle belongs to `category` (0..31)
// and collides with colliders whose layer is in `mask`.
struct RopeCollisionFilter {
    static constexpr uint32_t kEverything = 0xFFFFFFFFu;
    int category = 0;
    uint32_t mask = kEverything;

    static constexpr RopeCollisionFilter Make(uint32_t mask, int category) { return {category, mask}; }
    constexpr bool collidesWith(int layer) const { return layer >= 0 && layer < 32 && (mask >> layer) & 1u; }
    bool operator==(const RopeCollisionFilter&) const = default;
};

struct ControlPoint {
    Vec3 position{0, 0, 0};
    Vec3 inTangent{0, 0, 0};   // handle toward the previous point, relative to position
    Vec3 outTangent{0, 0, 0};  // handle toward the next point, relative to position
    Vec3 normal{0, 1, 0};      // kept for the rope's twist; this solver has no orientations
    float mass = 0.1f;         // of each particle here; 0 makes the particles fixed
    float rotationalMass = 0.1f;
    float thickness = 1.0f;    // scales the blueprint's thickness
    Color color{1, 1, 1, 1};
    RopeCollisionFilter filter;
    std::string name;
};

class BlueprintPath {
public:
    void Clear();
    void AddControlPoint(Vec3 position, Vec3 inTangent, Vec3 outTangent, Vec3 normal, float mass,
                         float rotationalMass, float thickness, RopeCollisionFilter filter, Color color,
                         std::string name);
    void AddControlPoint(ControlPoint point);
    // Ends a batch of edits; see the header note.
    void FlushEvents() { ++version_; }

    const std::vector<ControlPoint>& controlPoints() const { return points_; }
    int controlPointCount() const { return static_cast<int>(points_.size()); }
    int spanCount() const { return points_.size() < 2 ? 0 : static_cast<int>(points_.size()) - 1; }
    // Point on span `span` at curve parameter t in [0, 1].
    Vec3 Evaluate(int span, float t) const;
    // Bumped by every flush: lets a blueprint tell that its path changed.
    uint32_t version() const { return version_; }

private:
    std::vector<ControlPoint> points_;
    uint32_t version_ = 0;
};

}  // namespace eng
