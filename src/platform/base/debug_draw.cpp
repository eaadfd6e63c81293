/*
 * Appends shapes to one process-wide list, which endFrame ages and thins out.
 */
#include "platform/base/debug_draw.h"

namespace eng {

namespace {
std::vector<DebugShape> g_shapes;
}

void DebugDraw::line(Vec3 from, Vec3 to, Color color, float duration) {
    g_shapes.push_back({DebugShape::Kind::Line, from, to, 0, color, duration});
}
void DebugDraw::ray(Vec3 from, Vec3 dir, Color color, float duration) { line(from, from + dir, color, duration); }
void DebugDraw::sphere(Vec3 center, float radius, Color color) {
    g_shapes.push_back({DebugShape::Kind::Sphere, center, center, radius, color, 0});
}
void DebugDraw::wireSphere(Vec3 center, float radius, Color color) {
    g_shapes.push_back({DebugShape::Kind::WireSphere, center, center, radius, color, 0});
}
const std::vector<DebugShape>& DebugDraw::shapes() { return g_shapes; }

void DebugDraw::endFrame(float dt) {
    // Compacts in place, keeping the recording order; w never passes r, so no unread shape is
    // overwritten. With dt 0.02, a shape with 0.05 left survives two calls and goes at the third.
    size_t w = 0;
    for (size_t r = 0; r < g_shapes.size(); ++r) {
        DebugShape& s = g_shapes[r];
        s.timeLeft -= dt;
        if (s.timeLeft > 0) g_shapes[w++] = s;
    }
    g_shapes.resize(w);
}

void DebugDraw::clear() { g_shapes.clear(); }

}  // namespace eng
