/*
 * Checks eng::ease and the curve names against tables of fixed numbers. One suite takes each curve
 * with default parameters through four inner points and its ends, a second passes overshoot,
 * amplitude and period by hand, and a last test turns names into curves and back. The tables are
 * never written, so no state passes between tests and their order is free.
 */
#include "platform/tween/easing.h"

#include <gtest/gtest.h>

#include <string>

#include "common/case_name.h"
#include "platform/scene/field_io.h"

namespace gstest {
namespace {

using eng::Ease;

// Expected values worked out separately from Penner's equations in their
// original (t, b, c, d) form, with b = 0, c = 1, d = 1, Back's s = 1.70158 and,
// for Elastic, the shared default amplitude 1.70158 with Penner's default periods.
struct CurveCase {
    Ease ease;
    // Lines up by index with kPoints, so the two arrays must change together.
    float at[4];  // at t = 0.15, 0.4, 0.6, 0.85
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CurveCase; without it a failure prints the row as raw bytes.
void PrintTo(const CurveCase& c, std::ostream* os) { *os << eng::easeName(c.ease); }

// Two points in each half reach both branches of the InOut curves. They lie evenly about 0.5, so
// an Out value can be checked against its In twin: OutQuad at 0.15 is 1 - InQuad at 0.85, 1 -
// 0.7225 = 0.2775.
constexpr float kPoints[4] = {0.15f, 0.4f, 0.6f, 0.85f};

constexpr CurveCase kCurves[] = {
    {Ease::Linear, {0.15f, 0.4f, 0.6f, 0.85f}},
    {Ease::InSine, {0.02763008f, 0.190983f, 0.4122147f, 0.7665546f}},
    {Ease::OutSine, {0.2334454f, 0.5877853f, 0.809017f, 0.9723699f}},
    {Ease::InOutSine, {0.05449674f, 0.3454915f, 0.6545085f, 0.9455033f}},
    {Ease::InQuad, {0.0225f, 0.16f, 0.36f, 0.7225f}},
    {Ease::OutQuad, {0.2775f, 0.64f, 0.84f, 0.9775f}},
    {Ease::InOutQuad, {0.045f, 0.32f, 0.68f, 0.955f}},
    {Ease::InCubic, {0.003375f, 0.064f, 0.216f, 0.614125f}},
    {Ease::OutCubic, {0.385875f, 0.784f, 0.936f, 0.996625f}},
    {Ease::InOutCubic, {0.0135f, 0.256f, 0.744f, 0.9865f}},
    {Ease::InQuart, {0.00050625f, 0.0256f, 0.1296f, 0.5220062f}},
    {Ease::OutQuart, {0.4779938f, 0.8704f, 0.9744f, 0.9994937f}},
    {Ease::InOutQuart, {0.00405f, 0.2048f, 0.7952f, 0.99595f}},
    {Ease::InQuint, {7.59375e-05f, 0.01024f, 0.07776f, 0.4437053f}},
    {Ease::OutQuint, {0.5562947f, 0.92224f, 0.98976f, 0.9999241f}},
    {Ease::InOutQuint, {0.001215f, 0.16384f, 0.83616f, 0.998785f}},
    {Ease::InExpo, {0.002762136f, 0.015625f, 0.0625f, 0.3535534f}},
    {Ease::OutExpo, {0.6464466f, 0.9375f, 0.984375f, 0.9972379f}},
    {Ease::InOutExpo, {0.00390625f, 0.125f, 0.875f, 0.9960938f}},
    {Ease::InCirc, {0.011314f, 0.08348486f, 0.2f, 0.4732173f}},
    {Ease::OutCirc, {0.5267827f, 0.8f, 0.9165151f, 0.988686f}},
    {Ease::InOutCirc, {0.0230304f, 0.2f, 0.8f, 0.9769696f}},
    {Ease::InElastic, {-0.001912171f, 0.015625f, 0.04326748f, -0.3535534f}},
    {Ease::OutElastic, {1.353553f, 1.105767f, 0.984375f, 0.9953257f}},
    {Ease::InOutElastic, {-0.005510003f, -0.05860307f, 1.17632f, 1.001831f}},
    {Ease::InBack, {-0.02916772f, -0.09935168f, -0.02902752f, 0.4297163f}},
    {Ease::OutBack, {0.5702837f, 1.029028f, 1.099352f, 1.029168f}},
    {Ease::InOutBack, {-0.06823965f, 0.08992579f, 0.9100742f, 1.06824f}},
    {Ease::InBounce, {0.05484375f, 0.2275f, 0.09f, 0.8298437f}},
    {Ease::OutBounce, {0.1701562f, 0.91f, 0.7725f, 0.9451562f}},
    {Ease::InOutBounce, {0.0346875f, 0.34875f, 0.65125f, 0.9653125f}},
};
// Raising kEaseCount for a new curve stops the build here until kCurves has a row for it.
static_assert(std::size(kCurves) == eng::kEaseCount, "one row per curve");

class EaseCurveTest : public testing::TestWithParam<CurveCase> {};

TEST_P(EaseCurveTest, MatchesPennerAndEndsExactly) {
    const CurveCase c = GetParam();
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(eng::ease(c.ease, kPoints[i]), c.at[i], 2e-6f) << "t = " << kPoints[i];
    // Exact ends, also for time outside [0, 1] (Circ would give NaN there).
    EXPECT_EQ(eng::ease(c.ease, 0.0f), 0.0f);
    // The plain formula does not end exactly for some curves: OutExpo, 1 - 2^(-10t), gives about
    // 0.99902 at 1. Tweens rely on landing on their end value, so no tolerance is allowed here.
    EXPECT_EQ(eng::ease(c.ease, 1.0f), 1.0f);
    EXPECT_EQ(eng::ease(c.ease, -0.5f), 0.0f);
    EXPECT_EQ(eng::ease(c.ease, 1.5f), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(EaseCurves, EaseCurveTest, testing::ValuesIn(kCurves),
                         [](const testing::TestParamInfo<CurveCase>& info) {
                             return std::string(eng::easeName(info.param.ease));
                         });

struct ParamCase {
    const char* name;
    Ease ease;
    // The third value is the overshoot for Back and the amplitude for Elastic. The period is a
    // fraction of the whole curve, not seconds.
    float t, overshootOrAmplitude, period, expected;
};
void PrintTo(const ParamCase& c, std::ostream* os) { *os << c.name; }

class EaseParamTest : public testing::TestWithParam<ParamCase> {};

TEST_P(EaseParamTest, MatchesPenner) {
    const ParamCase c = GetParam();
    EXPECT_NEAR(eng::ease(c.ease, c.t, c.overshootOrAmplitude, c.period), c.expected, 2e-6f);
}

// OutBack with overshoot 3 at t = 0.4, by hand: u = 0.4 - 1 = -0.6, then u * u * (4u + 3) + 1 =
// 0.36 * 0.6 + 1 = 1.216.
INSTANTIATE_TEST_SUITE_P(
    EaseParams, EaseParamTest,
    testing::Values(ParamCase{"OutElasticEarly", Ease::OutElastic, 0.3f, 1.3f, 0.5f, 1.040096f},
                    ParamCase{"OutElasticLate", Ease::OutElastic, 0.7f, 1.3f, 0.5f, 1.010135f},
                    // an amplitude below 1 acts as 1
                    ParamCase{"InElasticAmplitudeBelowOne", Ease::InElastic, 0.6f, 0.5f, 0.25f, -0.05056356f},
                    ParamCase{"InElasticAmplitudeOne", Ease::InElastic, 0.6f, 1.0f, 0.25f, -0.05056356f},
                    ParamCase{"InOutElasticFirstHalf", Ease::InOutElastic, 0.37f, 2.0f, 0.2f, 0.1103654f},
                    ParamCase{"InOutElasticSecondHalf", Ease::InOutElastic, 0.62f, 2.0f, 0.2f, 1.126777f},
                    ParamCase{"OutBackOvershoot3", Ease::OutBack, 0.4f, 3.0f, 0.0f, 1.216f},
                    // no overshoot makes Back a plain cubic
                    ParamCase{"InBackNoOvershoot", Ease::InBack, 0.4f, 0.0f, 0.0f, 0.064f},
                    ParamCase{"InOutBackOvershoot2_5", Ease::InOutBack, 0.3f, 2.5f, 0.0f, -0.1665f},
                    // the parameters mean nothing to the other curves
                    ParamCase{"OutQuadIgnoresThem", Ease::OutQuad, 0.4f, 9.0f, 0.1f, 0.64f}),
    gstest::CaseName{});

TEST(EaseNames, EveryCurveRoundTripsAndOthersAreRefused) {
    // The cast needs the enumerators to run from 0 to kEaseCount - 1 without gaps.
    for (int i = 0; i < eng::kEaseCount; ++i) {
        const auto e = static_cast<Ease>(i);
        EXPECT_EQ(eng::easeFromName(eng::easeName(e)), e) << eng::easeName(e);
    }
    EXPECT_EQ(eng::easeFromName("OutBack"), Ease::OutBack);
    // Names match whole and case-sensitively; anything else gives nullopt, not a default curve.
    EXPECT_EQ(eng::easeFromName("outback"), std::nullopt);
    EXPECT_EQ(eng::easeFromName("OutBack "), std::nullopt);
    EXPECT_EQ(eng::easeFromName(""), std::nullopt);
}

// Designers write easings by name in component fields.
static_assert(eng::NamedEnum<Ease>);

}  // namespace
}  // namespace gstest
