/*
 * Pins the defaults, field names and clamping rules of the wall and door settings. Both Validate
 * methods correct bad values in place, so each table row pairs raw input with the values expected
 * after one call. The door table passes the wall's length directly, and the last test reaches the
 * same door clamping through the wall.
 */
#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <tuple>

#include "authoring/door_settings.h"
#include "authoring/wall_settings.h"
#include "common/case_name.h"

namespace gs {
namespace {

TEST(WallSettingsTest, DefaultsAndFieldNames) {
    const WallSettings w;
    EXPECT_EQ(w.height, 2.5f);
    EXPECT_EQ(w.thickness, 0.17f);
    EXPECT_FALSE(w.hasDoor);
    EXPECT_EQ(w.door.size, 2.0f);
    EXPECT_EQ(w.door.offset, 0.5f);

    // Fields are fetched by tuple index, so reordering them fails here just as renaming does.
    const auto wf = WallSettings::fields();
    EXPECT_STREQ(std::get<0>(wf).name, "height");
    EXPECT_STREQ(std::get<1>(wf).name, "thickness");
    EXPECT_STREQ(std::get<2>(wf).name, "hasDoor");
    EXPECT_STREQ(std::get<3>(wf).name, "door");
    const auto df = DoorSettings::fields();
    EXPECT_STREQ(std::get<0>(df).name, "size");
    EXPECT_STREQ(std::get<1>(df).name, "offset");
}

// The offset is the door centre's position as a fraction of the wall's length, 0 at the start and
// 1 at the end.
struct DoorCase {
    const char* name;
    float wallLength, size, offset;
    float expectedSize, expectedOffset;
};

// Lets a failing case print its name instead of the struct's raw bytes.
std::ostream& operator<<(std::ostream& os, const DoorCase& c) { return os << c.name; }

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
        DoorCase{"FitsAsItIs", 4, 2, 0.5f, 2, 0.5f},
        DoorCase{"TooNearTheStart", 4, 2, 0.1f, 2, 0.25f},
        DoorCase{"TooNearTheEnd", 4, 2, 0.9f, 2, 0.75f},
        DoorCase{"JustFitsAtTheStart", 4, 2, 0.25f, 2, 0.25f},
        DoorCase{"WiderThanTheWallCentred", 4, 5, 0.5f, 3.99f, 0.5f},
        DoorCase{"WiderThanTheWallAtTheStart", 4, 5, 0.0f, 3.99f, 0.49875f},
        DoorCase{"WiderThanTheWallAtTheEnd", 4, 5, 1.0f, 3.99f, 0.50125f},
        DoorCase{"TooNarrow", 4, 0.001f, 0.5f, 0.01f, 0.5f},
        DoorCase{"NegativeWidthOffsetBeforeTheWall", 4, -3, -1, 0.01f, 0.00125f},
        // Wall under 2 cm: the width limits cross (hi = 0.005 < lo = 0.01).
        DoorCase{"ShortWallNarrowDoor", 0.015f, 0.001f, 0.5f, 0.01f, 0.5f},
        DoorCase{"ShortWallDoorAtTheLowerLimit", 0.015f, 0.01f, 0.5f, 0.005f, 0.5f},
        DoorCase{"ShortWallWideDoor", 0.015f, 1, 0.0f, 0.005f, 0.005f / 0.015f * 0.5f}),
    gstest::CaseName{});

struct WallCase {
    const char* name;
    float height, thickness;
    float expectedHeight, expectedThickness;
};

std::ostream& operator<<(std::ostream& os, const WallCase& c) { return os << c.name; }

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

// Every ordered comparison with NaN is false, so a plain "less than the floor" test would let it
// through; the NotANumber row requires the floor instead.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    WallSettings, WallSettingsValidateTest,
    ::testing::Values(WallCase{"ZeroAndNegative", 0, -1, 0.01f, 0.01f},
                      WallCase{"AlreadyValid", 3, 0.2f, 3, 0.2f},
                      WallCase{"ExactlyTheFloor", 0.01f, 0.01f, 0.01f, 0.01f},
                      WallCase{"JustUnderTheFloor", 0.0099f, 0.005f, 0.01f, 0.01f},
                      WallCase{"NotANumber", kNaN, kNaN, 0.01f, 0.01f}),
    gstest::CaseName{});

// A door that is switched off is still clamped, and validating does not switch it on.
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
