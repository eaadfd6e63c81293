/*
 * Checks the scalar and vector helpers of StaticMath against hand-worked values. Plain tests cover
 * unlimited remapping, the quadratic curve, directions from an angle and the plane conversions,
 * while clamped remapping and yawed directions run from tables in which each row carries its
 * inputs, expected result and name. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/case_name.h"
#include "platform/base/math.h"
#include "util/static_math.h"

namespace gs {
namespace {

// The value 2 lies twice the way along 0..1, so it gives 30 + 2 * 60 = 150. In the last case 3 is
// halfway through 2..4, and halfway down from 10 to 0 is 5.
TEST(StaticMathTest, RemapHasNoLimits) {
    EXPECT_FLOAT_EQ(StaticMath::Remap(0.5f, 0.0f, 1.0f, 30.0f, 90.0f), 60.0f);
    EXPECT_FLOAT_EQ(StaticMath::Remap(2.0f, 0.0f, 1.0f, 30.0f, 90.0f), 150.0f);
    EXPECT_FLOAT_EQ(StaticMath::Remap(-1.0f, 0.0f, 1.0f, 30.0f, 90.0f), -30.0f);
    EXPECT_FLOAT_EQ(StaticMath::Remap(3.0f, 2.0f, 4.0f, 10.0f, 0.0f), 5.0f);
}

struct RemapCase {
    const char* name;
    float value, from1, to1, from2, to2;
    float expected;
};
// GoogleTest finds this overload through argument-dependent lookup and prints the case name
// instead of the raw bytes of the struct.
void PrintTo(const RemapCase& c, std::ostream* os) { *os << c.name; }

class StaticMathRemapClampedTest : public ::testing::TestWithParam<RemapCase> {};

TEST_P(StaticMathRemapClampedTest, Result) {
    const RemapCase& c = GetParam();
    // The comparison is exact because a clamped result has to be the limit itself, not a value
    // near it.
    EXPECT_EQ(StaticMath::RemapClamped(c.value, c.from1, c.to1, c.from2, c.to2), c.expected)
        << "value " << c.value << " from [" << c.from1 << ", " << c.to1 << "] to [" << c.from2
        << ", " << c.to2 << "]";
}

// The descending rows pin the order of the limit tests. For 0.5 onto 90..30 the plain remap gives
// 60, which is below from2 and becomes 90; for 0 it gives 90, which is not below from2 but is
// above to2, so it becomes 30.
INSTANTIATE_TEST_SUITE_P(
    StaticMath, StaticMathRemapClampedTest,
    ::testing::Values(
        // Ascending target: inside passes, outside is pulled to the nearer end.
        RemapCase{"AscendingMiddle", 0.5f, 0, 1, 30, 90, 60},
        RemapCase{"AscendingAboveClampsToTop", 2, 0, 1, 30, 90, 90},
        RemapCase{"AscendingBelowClampsToBottom", -1, 0, 1, 30, 90, 30},
        RemapCase{"AscendingLowEnd", 0, 0, 1, 30, 90, 30},
        RemapCase{"AscendingHighEnd", 1, 0, 1, 30, 90, 90},
        // Upgrade table of 4 rows: level 1 of 0..3.
        RemapCase{"FourRowTableLevel1", 1, 0, 3, 30, 90, 50},
        // Descending target: below from2 gives from2, anything else is above to2.
        RemapCase{"DescendingMiddleGivesFrom2", 0.5f, 0, 1, 90, 30, 90},
        RemapCase{"DescendingHighEndGivesFrom2", 1, 0, 1, 90, 30, 90},
        RemapCase{"DescendingLowEndGivesTo2", 0, 0, 1, 90, 30, 30},
        RemapCase{"DescendingBelowGivesTo2", -1, 0, 1, 90, 30, 30},
        // Degenerate target: the single value.
        RemapCase{"EqualTargetEndsGiveThatValue", 0.7f, 0, 1, 40, 40, 40},
        // Empty source interval (one-row table): ±infinity hits an end.
        RemapCase{"EmptySourceAboveHitsTop", 1, 0, 0, 30, 90, 90},
        RemapCase{"EmptySourceBelowHitsBottom", -1, 0, 0, 30, 90, 30}),
    gstest::CaseName{});

TEST(StaticMathTest, RemapClampedLetsNaNThrough) {
    // 0 / 0 in an empty source interval: neither limit test catches a NaN.
    EXPECT_TRUE(std::isnan(StaticMath::RemapClamped(0.0f, 0.0f, 0.0f, 30.0f, 90.0f)));
    EXPECT_TRUE(std::isnan(
        StaticMath::RemapClamped(std::numeric_limits<float>::quiet_NaN(), 0.0f, 1.0f, 30.0f, 90.0f)));
}

// At t = 0 and t = 1 only one weight is non-zero, so the end values come back exactly. At t = 2
// the weight of b is 2 * 2 * (1 - 2) = -4, hence -4 for b = 1.
TEST(StaticMathTest, QuadraticCurve) {
    EXPECT_FLOAT_EQ(StaticMath::QuadraticCurve(0, 1, 0, 0.5f), 0.5f);
    EXPECT_EQ(StaticMath::QuadraticCurve(3, 7, -2, 0), 3.0f);
    EXPECT_EQ(StaticMath::QuadraticCurve(3, 7, -2, 1), -2.0f);
    // (1-t)^2 a + 2t(1-t) b + t^2 c at t = 0.25: 0.5625*3 + 0.375*7 + 0.0625*-2.
    EXPECT_FLOAT_EQ(StaticMath::QuadraticCurve(3, 7, -2, 0.25f), 4.1875f);
    // Unbounded t extrapolates.
    EXPECT_FLOAT_EQ(StaticMath::QuadraticCurve(0, 1, 0, 2), -4.0f);
}

// The tolerance is absolute because sine and cosine leave tiny residues where zero is expected,
// and a relative comparison would reject them.
void ExpectNear(const eng::Vec3& actual, const eng::Vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-6f);
    EXPECT_NEAR(actual.y, expected.y, 1e-6f);
    EXPECT_NEAR(actual.z, expected.z, 1e-6f);
}

TEST(StaticMathTest, DirFromAngleMeasuresFromZTowardsX) {
    EXPECT_EQ(StaticMath::DirFromAngle(0), eng::Vec3(0, 0, 1));
    ExpectNear(StaticMath::DirFromAngle(90), {1, 0, 0});
    ExpectNear(StaticMath::DirFromAngle(180), {0, 0, -1});
    ExpectNear(StaticMath::DirFromAngle(-90), {-1, 0, 0});
    ExpectNear(StaticMath::DirFromAngle(30), {0.5f, 0, std::sqrt(3.0f) / 2});
    ExpectNear(StaticMath::DirFromAngle(450), {1, 0, 0});
    // The 32-bit factor leaves cos(90°) a hair off zero, not exactly zero.
    EXPECT_NE(StaticMath::DirFromAngle(90).z, 0.0f);
}

struct GlobalCase {
    const char* name;
    eng::Vec3 euler;  // entity rotation, degrees
    float angle;
    eng::Vec3 expected;
};
void PrintTo(const GlobalCase& c, std::ostream* os) { *os << c.name; }

class StaticMathDirFromAngleGlobalTest : public ::testing::TestWithParam<GlobalCase> {};

// Yaw and angle add up: yaw 30 with angle 60 gives 90, which is +X, and yaw 180 with angle 30
// gives 210, whose sine is -0.5 and cosine -sqrt(3)/2.
TEST_P(StaticMathDirFromAngleGlobalTest, AddsTheEntityYaw) {
    const GlobalCase& c = GetParam();
    ExpectNear(StaticMath::DirFromAngleGlobal(eng::quatFromEuler(c.euler), c.angle), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    StaticMath, StaticMathDirFromAngleGlobalTest,
    ::testing::Values(GlobalCase{"UnturnedAngle90", {0, 0, 0}, 90, {1, 0, 0}},
                      GlobalCase{"Yaw90Angle0", {0, 90, 0}, 0, {1, 0, 0}},
                      GlobalCase{"Yaw30Angle60", {0, 30, 0}, 60, {1, 0, 0}},
                      GlobalCase{"Yaw90AngleMinus90", {0, 90, 0}, -90, {0, 0, 1}},
                      GlobalCase{"YawMinus90Angle0", {0, -90, 0}, 0, {-1, 0, 0}},
                      GlobalCase{"Yaw180Angle30", {0, 180, 0}, 30, {-0.5f, 0, -std::sqrt(3.0f) / 2}},
                      // Pitch and roll do not tilt the ground-plane direction.
                      GlobalCase{"PitchIgnored", {20, 90, 0}, 0, {1, 0, 0}},
                      GlobalCase{"RollIgnored", {0, 90, 35}, 0, {1, 0, 0}}),
    gstest::CaseName{});

TEST(StaticMathTest, PlaneConversions) {
    EXPECT_EQ(StaticMath::ToXZ({1, 2, 3}), eng::Vec2(1, 3));
    EXPECT_EQ(StaticMath::ToXYZ({4, 5}), eng::Vec3(4, 0, 5));
    // The round trip loses the height: y = 7 is dropped and comes back as 0.
    EXPECT_EQ(StaticMath::ToXYZ(StaticMath::ToXZ({-1.5f, 7, 2.25f})), eng::Vec3(-1.5f, 0, 2.25f));
}

}  // namespace
}  // namespace gs
