#pragma once
// Vector, rotation and colour types of the engine, with the space conventions:
// y up, x right, z forward (+z is an entity's forward axis). Rotations are unit
// quaternions; Euler angles are degrees (x pitch, y yaw, z roll).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Colour as four floats in 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr float kDeg2Rad = 0.017453292f;
inline constexpr float kRad2Deg = 57.29578f;

inline Quat identityQuat() { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }

// Rotation from Euler degrees, applied z (roll), then x (pitch), then y (yaw),
// as most engines with this axis convention do.
Quat quatFromEuler(Vec3 eulerDegrees);
// Euler degrees of a rotation, each in [0, 360).
Vec3 eulerFromQuat(Quat q);

}  // namespace eng
