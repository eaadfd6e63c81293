/*
 * Rotation and easing helpers for moving things over time. The rotation functions normalize the
 * quaternions they compute, and RotateTowards() turns its step in degrees into a slerp fraction
 * through QuatAngle(). Both SmoothDamp() forms carry their state in the caller's velocity, so the
 * same variable has to be passed back on each step.
 */
#include "platform/physics/motion_math.h"

#include <algorithm>
#include <cmath>

namespace eng {

Quat LookRotation(Vec3 forward, Vec3 up) {
    const float len = glm::length(forward);
    // Written as a negation so that a NaN length also ends here.
    if (!(len > 1e-9f)) return identityQuat();
    const Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    if (!(glm::length(r) > 1e-6f)) {
        // Looking straight along `up`: no roll can be told, so turn from +x.
        r = glm::cross(Vec3(0, 1, 0), f);
        // For a forward along y the cross product above vanishes as well; the sign choice gives r
        // = +x both for up and for down.
        if (!(glm::length(r) > 1e-6f)) r = glm::cross(f, Vec3(0, 0, f.y > 0 ? 1.0f : -1.0f));
    }
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

Quat Slerp(Quat from, Quat to, float t) { return glm::normalize(glm::slerp(from, to, std::clamp(t, 0.0f, 1.0f))); }

float QuatAngle(Quat a, Quat b) {
    // q and -q are the same rotation, hence the absolute value. The cap keeps rounding from
    // pushing acos out of its domain. Results lie in 0..180.
    const float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return 2.0f * std::acos(d) * kRad2Deg;
}

// At 60 degrees apart, a step of 15 gives t = 0.25. A step of -200 is held at t = -2, which turns
// 120 degrees away and ends opposite `to`.
Quat RotateTowards(Quat from, Quat to, float maxDegrees) {
    const float angle = QuatAngle(from, to);
    if (angle == 0) return to;
    // glm's slerp takes the shorter arc and extrapolates for t outside [0, 1],
    // which is what a negative step needs (it is capped at the far side).
    const float t = std::clamp(maxDegrees / angle, (angle - 180.0f) / angle, 1.0f);
    return glm::normalize(glm::slerp(from, to, t));
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime, float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Approximates exp(-x) for x >= 0: at x = 1 it gives 1 / 2.715, about 0.368.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float originalTarget = target;
    const float maxChange = maxSpeed * smoothTime;
    // Caps speed by pulling the target closer: with maxSpeed 10 and smoothTime 0.2, going from 0
    // to 5 aims at 2 for this step.
    const float change = std::clamp(current - target, -maxChange, maxChange);
    target = current - change;
    // Needs the old velocity, so it comes before the update below.
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Compared with the real target, not the shortened one: rising from 0 to 5, an output of 5.1
    // becomes 5 and the motion stops.
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        output = originalTarget;
        velocity = 0.0f;
    }
    return output;
}

Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime, float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const Vec3 originalTarget = target;
    Vec3 change = current - target;
    const float maxChange = maxSpeed * smoothTime;
    const float len = glm::length(change);
    // Limits the length rather than each component, which keeps the direction.
    if (len > maxChange) change *= maxChange / len;
    target = current - change;
    const Vec3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    Vec3 output = target + (change + temp) * decay;
    // Positive when the output lies beyond the target along the way from `current`.
    if (glm::dot(originalTarget - current, output - originalTarget) > 0.0f) {
        output = originalTarget;
        velocity = Vec3(0);
    }
    return output;
}

}  // namespace eng
