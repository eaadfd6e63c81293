#pragma once
// Stateless float helpers for tuning curves and ground-plane geometry. Angles
// are degrees; headings are measured from +z towards +x. All arithmetic is in
// 32-bit floats, in the order written, so that the vacuum's upgrade curves come
// out to the same bits on every build.
#include "platform/base/math.h"

namespace gs {

class StaticMath {
public:
    StaticMath() = delete;

    // Carries value's position in [from1, to1] over to [from2, to2], without limits.
    static float Remap(float value, float from1, float to1, float from2, float to2);
    // Remap, then pulled up to from2 or else down to to2. The two tests are made
    // in that order, so a descending target range always yields one of its ends,
    // and a NaN (from an empty source interval) passes through untouched.
    static float RemapClamped(float value, float from1, float to1, float from2, float to2);
    // Quadratic Bezier value of three control values.
    static float QuadraticCurve(float a, float b, float c, float t);

    // Unit ground-plane direction (sin θ, 0, cos θ) for a heading in degrees.
    static eng::Vec3 DirFromAngle(float angleInDegrees);
    // As DirFromAngle, with the yaw of a world rotation added first.
    static eng::Vec3 DirFromAngleGlobal(const eng::Quat& rotation, float angleInDegrees);

    // Ground plane to 2D: (x, z).
    static eng::Vec2 ToXZ(const eng::Vec3& pos);
    // 2D to ground plane: (x, 0, y).
    static eng::Vec3 ToXYZ(const eng::Vec2& pos);

private:
    static float Lerp(float a, float b, float t);
};

}  // namespace gs
