#pragma once
// Rotation and smoothing helpers of the physics layer, in the engine's
// conventions (platform/math.h): +z forward, y up, angles in degrees.
#include <limits>

#include "platform/base/math.h"

namespace eng {

// The rotation that turns +z onto `forward` and +y as near to `up` as it can.
// A zero `forward` gives the identity; a `forward` along `up` keeps +x as right.
Quat LookRotation(Vec3 forward, Vec3 up = Vec3(0, 1, 0));

// Spherical interpolation along the shorter arc; t is clamped to [0, 1].
Quat Slerp(Quat from, Quat to, float t);

// The angle between two rotations, degrees in [0, 180].
float QuatAngle(Quat a, Quat b);

// Turns `from` toward `to` by at most `maxDegrees` (reaching `to` when it is
// nearer). A negative step turns away, up to the opposite rotation.
Quat RotateTowards(Quat from, Quat to, float maxDegrees);

// Critically damped smoothing toward `target`, reaching it in roughly
// `smoothTime` seconds (at least 0.0001), with the rate kept in `velocity`
// between calls. Speed is unlimited unless `maxSpeed` says otherwise. The
// standard form: omega = 2 / smoothTime, x = omega x dt, and exp(-x)
// approximated by 1 / (1 + x + 0.48 x^2 + 0.235 x^3); a step that would pass
// the target stops on it (velocity then matches the stop).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = std::numeric_limits<float>::infinity());
// The same on a vector, as a whole (the overshoot test is along the way to
// the target, and maxSpeed limits the vector's length).
Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed = std::numeric_limits<float>::infinity());

}  // namespace eng
