// Look rotation, rotate-toward, slerp and critically damped smoothing.
#include "platform/physics/motion_math.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/case_name.h"
#include "platform/physics/physics_test_world.h"

namespace gstest {
namespace {

using eng::Quat;
using eng::Vec3;

struct LookCase {
    const char* name;
    Vec3 dir;
};
void PrintTo(const LookCase& c, std::ostream* os) { *os << c.name; }

class PhysicsLookRotation : public testing::TestWithParam<LookCase> {};

TEST_P(PhysicsLookRotation, TurnsForwardOntoTheDirectionWithUpKeptUp) {
    const Vec3 dir = GetParam().dir;
    const Quat q = eng::LookRotation(dir);
    expectVecNear(q * Vec3(0, 0, 1), glm::normalize(dir), 1e-5f);
    const Vec3 up = q * Vec3(0, 1, 0);
    EXPECT_NEAR(glm::dot(up, glm::normalize(dir)), 0, 1e-5f);
    // Up stays in the vertical plane of the direction, on the upper side.
    EXPECT_NEAR(glm::dot(q * Vec3(1, 0, 0), Vec3(0, 1, 0)), 0, 1e-5f);
    EXPECT_GE(up.y, 0);
}

INSTANTIATE_TEST_SUITE_P(Physics, PhysicsLookRotation,
                         testing::Values(LookCase{"AlongZ", Vec3(0, 0, 1)}, LookCase{"AlongX", Vec3(1, 0, 0)},
                                         LookCase{"BackwardsUnnormalised", Vec3(0, 0, -3)},
                                         LookCase{"LevelDiagonal", Vec3(-1, 0, 1)},
                                         LookCase{"UpwardAndBack", Vec3(2, 1, -1)},
                                         LookCase{"SteeplyDown", Vec3(0.3f, -2, 0.1f)}),
                         gstest::CaseName{});

TEST(PhysicsMath, LookRotationAgreesWithTheHeadingConvention) {
    // A heading of 90 degrees (yaw) faces +x; a zero direction is no turn.
    EXPECT_LT(eng::QuatAngle(eng::LookRotation(Vec3(1, 0, 0)), eng::quatFromEuler(Vec3(0, 90, 0))), 1e-3f);
    EXPECT_LT(eng::QuatAngle(eng::LookRotation(Vec3(0)), eng::identityQuat()), 1e-3f);
    // Straight up is still a valid rotation facing up.
    expectVecNear(eng::LookRotation(Vec3(0, 5, 0)) * Vec3(0, 0, 1), Vec3(0, 1, 0), 1e-5f);
}

TEST(PhysicsMath, RotateTowardsStepsByAtMostTheGivenAngle) {
    const Quat from = eng::quatFromEuler(Vec3(0, 10, 0));
    const Quat to = eng::quatFromEuler(Vec3(0, 100, 0));
    const Quat step = eng::RotateTowards(from, to, 30);
    EXPECT_NEAR(eng::QuatAngle(from, step), 30, 1e-3f);
    EXPECT_NEAR(eng::QuatAngle(step, to), 60, 1e-3f);
    EXPECT_NEAR(eng::eulerFromQuat(step).y, 40, 1e-3f);
    EXPECT_LT(eng::QuatAngle(eng::RotateTowards(from, to, 200), to), 1e-3f);
    EXPECT_LT(eng::QuatAngle(eng::RotateTowards(from, to, 0), from), 1e-3f);
}

TEST(PhysicsMath, SlerpTakesTheShorterArcAndClampsItsFactor) {
    const Quat from = eng::quatFromEuler(Vec3(0, 350, 0));
    const Quat to = eng::quatFromEuler(Vec3(0, 30, 0));
    EXPECT_NEAR(eng::eulerFromQuat(eng::Slerp(from, to, 0.5f)).y, 10, 1e-3f);
    EXPECT_LT(eng::QuatAngle(eng::Slerp(from, to, 3), to), 1e-3f);
    EXPECT_NEAR(eng::QuatAngle(from, to), 40, 1e-3f);
}

// The exact motion of a critically damped spring of rate omega = 2 / T,
// starting at x0 with velocity v0, toward 0.
double criticallyDamped(double x0, double v0, double T, double t) {
    const double w = 2.0 / T;
    return (x0 + (v0 + w * x0) * t) * std::exp(-w * t);
}

TEST(SmoothDamp, FollowsACriticallyDampedSpringOfTheSmoothingTime) {
    for (float smoothTime : {0.1f, 0.3f, 1.0f}) {
        float x = 10, v = -4;
        const float dt = 1.0f / 120.0f;
        for (int i = 1; i <= 240; ++i) {
            x = eng::SmoothDamp(x, 0, v, smoothTime, dt);
            if (i % 60 == 0) {
                EXPECT_NEAR(x, criticallyDamped(10, -4, smoothTime, i * dt), 0.02) << smoothTime << " at " << i;
            }
        }
    }
}

TEST(SmoothDamp, KeepsItsVelocityStateAcrossCallsAndHasNoSpeedLimit) {
    float v = 0;
    const float first = eng::SmoothDamp(0, 1, v, 0.3f, 0.02f);
    EXPECT_GT(v, 0);
    const float second = eng::SmoothDamp(first, 1, v, 0.3f, 0.02f);
    float fresh = 0;
    // Without the carried velocity the second step would be shorter.
    EXPECT_GT(second - first, eng::SmoothDamp(first, 1, fresh, 0.3f, 0.02f) - first);
    // No limit: a thousand times the distance moves a thousand times as far.
    float v1 = 0, v1000 = 0;
    EXPECT_NEAR(eng::SmoothDamp(0, 1000, v1000, 0.3f, 0.02f), 1000 * eng::SmoothDamp(0, 1, v1, 0.3f, 0.02f), 1e-2f);
}

TEST(SmoothDamp, NeverPassesTheTarget) {
    float v = 50;  // rushing at it
    float x = 0;
    for (int i = 0; i < 50; ++i) {
        x = eng::SmoothDamp(x, 1, v, 0.3f, 0.02f);
        EXPECT_LE(x, 1.0f);
    }
    EXPECT_FLOAT_EQ(x, 1.0f);
}

TEST(SmoothDamp, VectorFormMatchesTheScalarFormOnEachAxisWhileApproaching) {
    Vec3 pos(0), vel(0);
    float x = 0, vx = 0, z = 0, vz = 0;
    for (int i = 0; i < 20; ++i) {
        pos = eng::SmoothDamp(pos, Vec3(4, 0, -2), vel, 0.5f, 1.0f / 60);
        x = eng::SmoothDamp(x, 4, vx, 0.5f, 1.0f / 60);
        z = eng::SmoothDamp(z, -2, vz, 0.5f, 1.0f / 60);
    }
    expectVecNear(pos, Vec3(x, 0, z), 1e-5f);
    expectVecNear(vel, Vec3(vx, 0, vz), 1e-4f);
}

}  // namespace
}  // namespace gstest
