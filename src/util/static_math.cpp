#include "util/static_math.h"

#include <cmath>

namespace gs {

namespace {
// Sine and cosine evaluated in double and rounded once to float: the last bit
// then does not depend on how carefully a C library implements sinf and cosf.
float Sin(float radians) { return static_cast<float>(std::sin(static_cast<double>(radians))); }
float Cos(float radians) { return static_cast<float>(std::cos(static_cast<double>(radians))); }

eng::Vec3 HeadingToDir(float degrees) {
    const float theta = degrees * eng::kDeg2Rad;
    return {Sin(theta), 0.0f, Cos(theta)};
}
}  // namespace

float StaticMath::Remap(float value, float from1, float to1, float from2, float to2) {
    return from2 + (value - from1) / (to1 - from1) * (to2 - from2);
}

float StaticMath::RemapClamped(float value, float from1, float to1, float from2, float to2) {
    const float r = Remap(value, from1, to1, from2, to2);
    if (r < from2) return from2;
    if (r > to2) return to2;
    return r;
}

float StaticMath::Lerp(float a, float b, float t) { return a + (b - a) * t; }

float StaticMath::QuadraticCurve(float a, float b, float c, float t) {
    const float p = Lerp(a, b, t);
    const float q = Lerp(b, c, t);
    return Lerp(p, q, t);
}

eng::Vec3 StaticMath::DirFromAngle(float angleInDegrees) { return HeadingToDir(angleInDegrees); }

eng::Vec3 StaticMath::DirFromAngleGlobal(const eng::Quat& rotation, float angleInDegrees) {
    const float yaw = eng::eulerFromQuat(rotation).y;
    return HeadingToDir(yaw + angleInDegrees);
}

eng::Vec2 StaticMath::ToXZ(const eng::Vec3& pos) { return {pos.x, pos.z}; }

eng::Vec3 StaticMath::ToXYZ(const eng::Vec2& pos) { return {pos.x, 0.0f, pos.y}; }

}  // namespace gs
