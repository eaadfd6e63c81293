#include "platform/base/math.h"

#include <cmath>

namespace eng {

Quat quatFromEuler(Vec3 e) {
    const Quat qx = glm::angleAxis(e.x * kDeg2Rad, Vec3(1, 0, 0));
    const Quat qy = glm::angleAxis(e.y * kDeg2Rad, Vec3(0, 1, 0));
    const Quat qz = glm::angleAxis(e.z * kDeg2Rad, Vec3(0, 0, 1));
    return qy * qx * qz;
}

namespace {
float wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    return r;
}
}  // namespace

Vec3 eulerFromQuat(Quat q) {
    // Inverse of qy * qx * qz: rotation matrix R = Ry Rx Rz.
    const glm::mat3 m = glm::mat3_cast(q);
    // m[col][row]; R(1,2) = -sin(x)
    const float sx = -m[2][1];
    float x, y, z;
    if (std::fabs(sx) < 0.99999f) {
        x = std::asin(sx);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {  // gimbal lock: fold roll into yaw
        x = sx > 0 ? 1.5707964f : -1.5707964f;
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {wrap360(x * kRad2Deg), wrap360(y * kRad2Deg), wrap360(z * kRad2Deg)};
}

}  // namespace eng
