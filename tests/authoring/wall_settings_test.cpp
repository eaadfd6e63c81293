#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <tuple>

#include "authoring/door_settings.h"
#include "authoring/wall_settings.h"

namespace gs {
namespace {

TEST(WallSettingsTest, DefaultsAndFieldNames) {
    const WallSettings w;
    EXPECT_EQ(w.height, 2.5f);
    EXPECT_EQ(w.thickness, 0.17f);
    EXPECT_FALSE(w.hasDoor);
    EXPECT_EQ(w.door.size, 2.0f);
    EXPECT_EQ(w.door.offset, 0.5f);

    const auto wf = WallSettings::fields();
    EXPECT_STREQ(std::get<0>(wf).name, "height");
    EXPECT_STREQ(std::get<1>(wf).name, "thickness");
    EXPECT_STREQ(std::get<2>(wf).name, "hasDoor");
    EXPECT_STREQ(std::get<3>(wf).name, "door");
    const auto df = DoorSettings::fields();
    EXPECT_STREQ(std::get<0>(df).name, "size");
    EXPECT_STREQ(std::get<1>(df).name, "offset");
}

struct DoorCase {
    const char* what;
    float wallLength, size, offset;
    float expectedSize, expectedOffset;
};

std::ostream& operator<<(std::ostream& os, const DoorCase& c) { return os << c.what; }

class DoorSettingsValidateTest : public ::testing::TestWithParam<DoorCase> {};

TEST_P(DoorSettingsValidateTest, KeepsTheDoorInsideTheWall) {
    const DoorCase& c = GetParam();
    DoorSettings door;
    door.size = c.size;
    door.offset = c.offset;
    door.Validate(c.wallLength);
    EXPECT_FLOAT_EQ(door.size, c.expectedSize);
    EXPECT_FLOAT_EQ(door.offset, c.expectedOffset);
}

INSTANTIATE_TEST_SUITE_P(
    DoorSettings, DoorSettingsValidateTest,
    ::testing::Values(
        DoorCase{"fits as it is", 4, 2, 0.5f, 2, 0.5f},
        DoorCase{"too near the start", 4, 2, 0.1f, 2, 0.25f},
        DoorCase{"too near the end", 4, 2, 0.9f, 2, 0.75f},
        DoorCase{"just fits at the start", 4, 2, 0.25f, 2, 0.25f},
        DoorCase{"wider than the wall, centred", 4, 5, 0.5f, 3.99f, 0.5f},
        DoorCase{"wider than the wall, at the start", 4, 5, 0.0f, 3.99f, 0.49875f},
        DoorCase{"wider than the wall, at the end", 4, 5, 1.0f, 3.99f, 0.50125f},
        DoorCase{"too narrow", 4, 0.001f, 0.5f, 0.01f, 0.5f},
        DoorCase{"negative width, offset before the wall", 4, -3, -1, 0.01f, 0.00125f},
        // Wall under 2 cm: the width limits cross (hi = 0.005 < lo = 0.01).
        DoorCase{"short wall, narrow door", 0.015f, 0.001f, 0.5f, 0.01f, 0.5f},
        DoorCase{"short wall, door at the lower limit", 0.015f, 0.01f, 0.5f, 0.005f, 0.5f},
        DoorCase{"short wall, wide door", 0.015f, 1, 0.0f, 0.005f, 0.005f / 0.015f * 0.5f}));

struct WallCase {
    const char* what;
    float height, thickness;
    float expectedHeight, expectedThickness;
};

std::ostream& operator<<(std::ostream& os, const WallCase& c) { return os << c.what; }

class WallSettingsValidateTest : public ::testing::TestWithParam<WallCase> {};

TEST_P(WallSettingsValidateTest, KeepsTheSizePositive) {
    const WallCase& c = GetParam();
    WallSettings wall;
    wall.height = c.height;
    wall.thickness = c.thickness;
    wall.Validate(4);
    EXPECT_EQ(wall.height, c.expectedHeight);
    EXPECT_EQ(wall.thickness, c.expectedThickness);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    WallSettings, WallSettingsValidateTest,
    ::testing::Values(WallCase{"zero and negative", 0, -1, 0.01f, 0.01f},
                      WallCase{"already valid", 3, 0.2f, 3, 0.2f},
                      WallCase{"exactly the floor", 0.01f, 0.01f, 0.01f, 0.01f},
                      WallCase{"just under the floor", 0.0099f, 0.005f, 0.01f, 0.01f},
                      WallCase{"not a number", kNaN, kNaN, 0.01f, 0.01f}));

TEST(WallSettingsTest, ValidatesTheDoorEvenWithoutOne) {
    WallSettings wall;
    wall.hasDoor = false;
    wall.door.size = 5;
    wall.door.offset = 0;
    wall.Validate(4);
    EXPECT_FLOAT_EQ(wall.door.size, 3.99f);
    EXPECT_FLOAT_EQ(wall.door.offset, 0.49875f);
    EXPECT_FALSE(wall.hasDoor);
}

}  // namespace
}  // namespace gs
