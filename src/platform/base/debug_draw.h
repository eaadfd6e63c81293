#pragma once
// Debug drawing: lines, rays and spheres recorded for the renderer's debug pass.
// Shapes with a duration of 0 last one frame; the renderer draws what is
// recorded while World::debugDraw is on; the world calls endFrame at the end
// of every frame, drawn or not.
#include <vector>

#include "platform/base/math.h"

namespace eng {

struct DebugShape {
    enum class Kind { Line, Sphere, WireSphere };
    Kind kind = Kind::Line;
    Vec3 a{0}, b{0};
    float radius = 0;
    Color color;
    float timeLeft = 0;
};

struct DebugDraw {
    static void line(Vec3 from, Vec3 to, Color color = {1, 1, 1, 1}, float duration = 0);
    static void ray(Vec3 from, Vec3 dir, Color color = {1, 1, 1, 1}, float duration = 0);
    static void sphere(Vec3 center, float radius, Color color = {1, 1, 1, 1});
    static void wireSphere(Vec3 center, float radius, Color color = {1, 1, 1, 1});
    static const std::vector<DebugShape>& shapes();
    // Drops shapes whose time is up; `dt` is the frame time.
    static void endFrame(float dt);
    static void clear();
};

}  // namespace eng
