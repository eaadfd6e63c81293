#include "raycastrope/raycast_rope.h"

#include <cmath>
#include <cstdio>

#include "platform/base/debug_draw.h"
#include "platform/base/log.h"
#include "platform/input/input.h"
#include "platform/physics2d/physics2d.h"
#include "platform/scene/entity.h"

namespace gs {

namespace {

// The zero vector for (near) zero lengths, as the casts expect: a zero
// direction sweeps nothing.
eng::Vec2 Normalized(eng::Vec2 v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y);
    return len > 1e-5f ? v / len : eng::Vec2(0, 0);
}

// "Equal to (0, 0)" as the rope has always tested it.
bool IsZero(eng::Vec2 v) { return v.x * v.x + v.y * v.y < 9.9999994e-11f; }

void LogPoint(eng::Vec2 p) {
    char line[64];
    std::snprintf(line, sizeof line, "(%.2f, %.2f)", static_cast<double>(p.x), static_cast<double>(p.y));
    eng::Debug::Log(line);
}

void LogInts(int a) {
    char line[16];
    std::snprintf(line, sizeof line, "%d", a);
    eng::Debug::Log(line);
}

void LogInts(int a, int b) {
    char line[32];
    std::snprintf(line, sizeof line, "%d %d", a, b);
    eng::Debug::Log(line);
}

eng::Vec3 OnPlane(eng::Vec2 p) { return {p.x, p.y, 0.0f}; }

constexpr eng::Color kCyan{0, 1, 1, 1};
constexpr eng::Color kRed{1, 0, 0, 1};
constexpr eng::Color kGreen{0, 1, 0, 1};
constexpr eng::Color kWhite{1, 1, 1, 1};

}  // namespace

void RaycastRope::Awake() {
    cam = eng::Camera::main();
    startPosition = entity().position();
    points.emplace_back(startPosition.x, startPosition.y);
    points.emplace_back(playerPosition.x, playerPosition.y);
}

RaycastRope::RayCastInfo RaycastRope::RayCast(eng::Vec2 start, eng::Vec2 dir, float distance, float radius) {
    eng::Physics2D& physics = eng::Physics2D::get(world());
    const eng::RaycastHit2D hit = physics.CircleCast(start, radius, dir, distance, obstacleMask);
    if (!hit) return RayCastInfo(false, start, dir, eng::Vec2(0, 0), 0.0f);
    // From the far end back: at a corner this meets the obstacle's other face,
    // so that the point is held off both faces.
    const eng::RaycastHit2D back = physics.Raycast(start + dir * distance, -dir, distance, obstacleMask);
    const eng::Vec2 backOffset = back ? back.normal * ropeRadius : eng::Vec2(0, 0);
    const eng::Vec2 point = hit.centroid + hit.normal * ropeRadius + backOffset;
    return RayCastInfo(true, start, dir, point, hit.distance);
}

eng::Vec2 RaycastRope::FindEdge(const RayCastInfo& minViewCast, const RayCastInfo& maxViewCast, float distance) {
    eng::Vec2 minDir = minViewCast.dir;
    eng::Vec2 maxDir = maxViewCast.dir;
    eng::Vec2 minPoint(0, 0);
    eng::Vec2 maxPoint(0, 0);
    for (int i = 0; i < edgeResolveIterations; ++i) {
        // The plain midpoint, not renormalised: the casts take any length.
        const eng::Vec2 dir = minDir + (maxDir - minDir) * 0.5f;
        const RayCastInfo c = RayCast(minViewCast.start, dir, distance, ropeRadius);
        const bool minSide = c.hit == minViewCast.hit && !(std::fabs(minViewCast.dist - c.dist) > edgeDstThreshold);
        if (minSide) {
            minDir = dir;
            minPoint = c.point;
        } else {
            maxDir = dir;
            maxPoint = c.point;
        }
    }
    if (!IsZero(minPoint)) return minPoint;
    if (!IsZero(maxPoint)) return maxPoint;
    return eng::Vec2(0, 0);
}

void RaycastRope::Update() {
    // The camera may come after the rope.
    if (!cam) cam = eng::Camera::main();
    if (const eng::Camera* c = cam.get()) {
        const eng::Vec2 screen = eng::Input::mousePosition();
        playerPosition = c->ScreenToWorldPoint(eng::Vec3(screen.x, screen.y, 0.0f));
    }
    points.back() = eng::Vec2(playerPosition.x, playerPosition.y);

    const size_t n = points.size();
    const eng::Vec2 a = points[n - 2];
    const eng::Vec2 b = points[n - 1];
    const eng::Vec2 dir = Normalized(b - a);
    const float distance = glm::length(b - a);
    const RayCastInfo cast = RayCast(a, dir, distance, ropeRadius);

    if (cast.hit) {
        hitWall = true;
        points.back() = cast.point;
        if (!prevCast.hit) {
            // Bisecting needs a free direction from the previous frame; before
            // the first frame (or after a zero-length segment) there is none.
            // When the search finds no blocked cast at all, the corner lies
            // between the last free cast and this blocked one, so this cast's
            // own point, already clear of the obstacle, is the bend. A bend at
            // the world origin, which the search answers with, would tie the
            // rope to a spot unrelated to the obstacle.
            eng::Vec2 edge = IsZero(prevCast.dir) ? eng::Vec2(0, 0) : FindEdge(prevCast, cast, distance);
            if (IsZero(edge)) edge = cast.point;
            DrawCross(edge, 0.2f, kCyan);
            LogPoint(edge);
            points.insert(points.end() - 1, edge);
        } else {
            CheckPointsToRemove();
        }
    } else {
        hitWall = false;
        points.back() = eng::Vec2(playerPosition.x, playerPosition.y);
        CheckPointsToRemove();
    }
    prevCast = cast;
}

void RaycastRope::CheckPointsToRemove() {
    const int n = static_cast<int>(points.size());
    if (n < 3) return;
    const eng::Vec2 player(playerPosition.x, playerPosition.y);
    const eng::Vec2 newestBend = points[static_cast<size_t>(n - 2)];
    if (glm::length(player - newestBend) < ropeRadius) return;
    LogInts(n);
    const eng::Vec2 a = points[static_cast<size_t>(n - 1)];
    const eng::Vec2 b = points[static_cast<size_t>(n - 3)];
    const RayCastInfo c = RayCast(a, Normalized(b - a), glm::length(b - a), ropeRadius + 0.01f);
    if (c.hit) return;
    LogInts(n - 1, n);
    points.erase(points.begin() + (n - 2));
}

void RaycastRope::DrawCross(eng::Vec2 position, float size, eng::Color colour) {
    eng::DebugDraw::line(eng::Vec3(position.x - size, position.y, 0), eng::Vec3(position.x + size, position.y, 0), colour);
    eng::DebugDraw::line(eng::Vec3(position.x, position.y - size, 0), eng::Vec3(position.x, position.y + size, 0), colour);
}

void RaycastRope::OnDrawGizmos() {
    eng::DebugDraw::sphere(playerPosition, 0.12f, hitWall ? kRed : kGreen);
    const size_t n = points.size();
    if (n < 2) return;
    for (size_t i = 1; i < n; ++i) {
        eng::DebugDraw::wireSphere(OnPlane(points[i - 1]), ropeRadius, kWhite);
        eng::DebugDraw::line(OnPlane(points[i - 1]), OnPlane(points[i]), kWhite);
    }
}

}  // namespace gs
