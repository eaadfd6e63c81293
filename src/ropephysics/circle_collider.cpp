/*
 * Detects circle contacts and resolves them at once by rewriting positions, so a true result means
 * the shapes may already have moved. CheckCollisions picks the circle or box routine from the
 * other collider's runtime type, and both routines work on the solver's own position and size
 * fields, not the engine shapes. Awake and ApplyProperties carry the radius over to the engine
 * circle.
 */
#include "ropephysics/circle_collider.h"

#include <cmath>
#include <cstdio>

#include "platform/base/debug_draw.h"
#include "platform/base/log.h"
#include "ropephysics/box_collider.h"
#include "ropephysics/plane_math.h"
#include "util/static_math.h"

namespace gs::RopePhysics {

namespace {
// Numbers as the log has always shown them: up to seven significant digits,
// and 2D vectors as "(x, y)" with two decimals.
void LogDistance(float d, float dx, float dy) {
    char line[96];
    std::snprintf(line, sizeof line, "%.7g %.7g %.7g", static_cast<double>(d), static_cast<double>(dx),
                  static_cast<double>(dy));
    eng::Debug::Log(line);
}
void LogContact(float tx, float ty, eng::Vec2 p) {
    char line[128];
    std::snprintf(line, sizeof line, "COLL! %.7g %.7g (%.2f, %.2f)", static_cast<double>(tx), static_cast<double>(ty),
                  static_cast<double>(p.x), static_cast<double>(p.y));
    eng::Debug::Log(line);
}

// The box's edge on the side where c lies beyond it, else the box's centre (not c).
float ReferenceCoordinate(float c, float centre, float size) {
    // For centre 0 and size 2, c = 1.3 gives 1 and c = -1.3 gives -1, while c = 0.4 gives 0. Each
    // axis is decided on its own, so a circle beside the box can pair an edge in x with the centre
    // in y.
    if (c < centre - size / 2) return centre - size / 2;
    if (c > centre + size / 2) return centre + size / 2;
    return centre;
}

constexpr eng::Color kRed{1, 0, 0, 1};
constexpr eng::Color kCyan{0, 1, 1, 1};
}  // namespace

void CircleCollider::Awake() {
    RopeCollider::Awake();
    if (!_circle) {
        if (auto* circle = dynamic_cast<eng::CircleShape2D*>(_collider.get())) _circle = circle;
    }
    ApplyProperties();
}

void CircleCollider::ApplyProperties() {
    RopeCollider::ApplyProperties();
    if (eng::CircleShape2D* circle = _circle.get()) circle->radius = radius;
}

bool CircleCollider::CheckCollisions(RopeCollider& other) {
    // The self test matters because a circle is at distance zero from itself and would otherwise
    // count as overlapping.
    if (&other == this || ignoreCollisions || other.ignoreCollisions) return false;
    if (auto* circle = dynamic_cast<CircleCollider*>(&other)) return CheckCollisionsCircle(*circle);
    if (auto* box = dynamic_cast<BoxCollider*>(&other)) return CheckCollisionsSquare(*box);
    return false;
}

bool CircleCollider::CheckCollisionsCircle(CircleCollider& other) {
    const float r1 = radius;
    const float r2 = other.radius;
    const float d = glm::length(position - other.position);
    // Circles that exactly touch are not in contact; the box test below does count exact touching.
    if (d >= r1 + r2) return false;
    // Two centres on one spot: this circle goes up, the other down.
    const eng::Vec2 n = DirectionOr(position - other.position, eng::Vec2(0.0f, 1.0f));
    // Negative here, so subtracting n * p moves this circle along n, away from the other. Two
    // radii of 1 with centres 1.5 apart give p = -0.5; each moves 0.25 and the centres end 2
    // apart.
    const float p = d - r1 - r2;
    position = position - n * p / 2.0f;
    other.position = other.position + n * p / 2.0f;
    return true;
}

bool CircleCollider::CheckCollisionsSquare(BoxCollider& box) {
    const float cx = position.x, cy = position.y;
    const float bx = box.position.x, by = box.position.y;
    const float tx = ReferenceCoordinate(cx, bx, box._width);
    const float ty = ReferenceCoordinate(cy, by, box._height);
    const float dx = cx - tx, dy = cy - ty;
    const float d = std::sqrt(dx * dx + dy * dy);
    LogDistance(d, dx, dy);
    if (d > radius) return false;
    LogContact(tx, ty, position);
    if (box.isKinematic) {
        position = eng::Vec2(cx + dx, cy + dy);
        eng::DebugDraw::ray(StaticMath::ToXYZ(position), eng::Vec3(dx, 0, dy), kRed);
    } else {
        // An offset dx of 0.3 moves the circle by 0.15 and the box by -0.15; against a kinematic
        // box the circle would move the full 0.3.
        position = eng::Vec2(cx + dx / 2, cy + dy / 2);
        box.position = eng::Vec2(bx - dx / 2, by - dy / 2);
        eng::DebugDraw::ray(StaticMath::ToXYZ(position), eng::Vec3(dx, 0, dy), kRed);
        eng::DebugDraw::ray(StaticMath::ToXYZ(box.position), eng::Vec3(-dx, 0, -dy), kCyan);
    }
    return true;
}

}  // namespace gs::RopePhysics
