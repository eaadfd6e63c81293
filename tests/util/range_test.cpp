#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <tuple>

#include "platform/base/random.h"
#include "util/range_float.h"
#include "util/range_int.h"
#include "util/range_vector2.h"
#include "util/range_vector3.h"

namespace gs {
namespace {

TEST(RangeIntTest, PicksEveryValueFromMinAndNeverMax) {
    eng::Random::seed(7);
    const RangeInt range(5, 10);
    std::set<int32_t> seen;
    for (int i = 0; i < 2000; ++i) {
        const int32_t v = range.RandomValue();
        ASSERT_GE(v, 5);
        ASSERT_LT(v, 10);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int32_t>{5, 6, 7, 8, 9}));
}

TEST(RangeIntTest, EqualLimitsGiveMin) {
    eng::Random::seed(7);
    const RangeInt range(4, 4);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(range.RandomValue(), 4);
}

// The float pick is min + (max - min) * value(), one draw each time. value()
// returns exactly 0 and exactly 1 at its extremes, so both limits are reachable;
// checking the mapping draw by draw proves that without hunting for a lucky seed.
TEST(RangeFloatTest, PickIsAffineInOneDrawSoBothEndsAreReachable) {
    const RangeFloat range(1.0f, 2.0f);
    for (uint64_t seed = 0; seed < 200; ++seed) {
        eng::Random::seed(seed);
        const float v1 = eng::Random::value();
        const float v2 = eng::Random::value();
        eng::Random::seed(seed);
        const float r1 = range.RandomValue();
        const float r2 = range.RandomValue();
        ASSERT_EQ(r1, 1.0f + v1) << "seed " << seed;
        ASSERT_EQ(r2, 1.0f + v2) << "seed " << seed;
    }
}

// A seeded run must repeat, so every range draws from the global generator and
// vector ranges draw their components in x, y, z order. The limits differ per
// component so that a swapped draw order shows.
TEST(RangeTest, DrawsComeFromTheGlobalGeneratorInComponentOrder) {
    const RangeInt ri(-3, 40);
    const RangeFloat rf(-1.0f, 5.0f);
    const RangeVector2 r2({0.0f, 10.0f}, {1.0f, 20.0f});
    const RangeVector3 r3({0.0f, 10.0f, 100.0f}, {1.0f, 20.0f, 200.0f});

    eng::Random::seed(99);
    const int32_t ei = eng::Random::range(-3, 40);
    const float ef = eng::Random::range(-1.0f, 5.0f);
    const float e2x = eng::Random::range(0.0f, 1.0f);
    const float e2y = eng::Random::range(10.0f, 20.0f);
    const float e3x = eng::Random::range(0.0f, 1.0f);
    const float e3y = eng::Random::range(10.0f, 20.0f);
    const float e3z = eng::Random::range(100.0f, 200.0f);

    eng::Random::seed(99);
    EXPECT_EQ(ri.RandomValue(), ei);
    EXPECT_EQ(rf.RandomValue(), ef);
    const eng::Vec2 v2 = r2.RandomValue();
    EXPECT_EQ(v2.x, e2x);
    EXPECT_EQ(v2.y, e2y);
    const eng::Vec3 v3 = r3.RandomValue();
    EXPECT_EQ(v3.x, e3x);
    EXPECT_EQ(v3.y, e3y);
    EXPECT_EQ(v3.z, e3z);
}

// Designers' files name the fields "min" and "max"; each name must reach its own member.
template <class R>
class RangeFieldsTest : public ::testing::Test {};
using RangeTypes = ::testing::Types<RangeInt, RangeFloat, RangeVector2, RangeVector3>;
TYPED_TEST_SUITE(RangeFieldsTest, RangeTypes);

TYPED_TEST(RangeFieldsTest, MinAndMaxInOrderBoundToTheirMembers) {
    using R = TypeParam;
    const auto fs = R::fields();
    static_assert(std::tuple_size_v<decltype(fs)> == 2);
    EXPECT_STREQ(std::get<0>(fs).name, "min");
    EXPECT_STREQ(std::get<1>(fs).name, "max");

    R r;
    using T = decltype(r.min);
    EXPECT_EQ(r.min, T{});
    EXPECT_EQ(r.max, T{});
    r.*(std::get<0>(fs).member) = T(1);
    r.*(std::get<1>(fs).member) = T(2);
    EXPECT_EQ(r.min, T(1));
    EXPECT_EQ(r.max, T(2));
}

}  // namespace
}  // namespace gs
