/*
 * Puts one screen point at a time to a turned and scaled element, and checks both the local point
 * it maps to and whether the element covers it. A table row supplies the screen, the element and
 * the point; the test builds that element on a fresh canvas and asks the two questions in turn.
 * When no conversion is possible, the result flag must be false, the output must keep its old
 * value and the point must count as outside.
 */
#include "platform/ui/rect_transform_utility.h"

#include <gtest/gtest.h>

#include "common/case_name.h"
#include "ui_fixture.h"

namespace gstest {
namespace {

using eng::RectTransformUtility;
using eng::Vec2;
using eng::Vec3;

// A 200×100 element whose anchors sit at the screen centre.
struct PointCase {
    const char* name;
    int screenW, screenH;
    Vec2 pivot;
    Vec3 euler;  // the element's own rotation, degrees
    float scale;
    Vec2 screenPoint;
    bool converts;
    Vec2 local;  // relative to the pivot, in the element's units
    bool inside;
};
void PrintTo(const PointCase& c, std::ostream* os) { *os << c.name; }

class RectTransformUtilityPoints : public UiFixture, public testing::WithParamInterface<PointCase> {};

TEST_P(RectTransformUtilityPoints, ScreenPointToLocalPointAndContainment) {
    const PointCase& c = GetParam();
    setScreen(c.screenW, c.screenH);
    eng::Canvas& canvas = makeCanvas("Canvas");
    eng::RectTransform& rt = makeElement(canvas.entity(), "E", {.5f, .5f}, {.5f, .5f}, c.pivot, {0, 0}, {200, 100});
    rt.entity().setLocalEulerAngles(c.euler);
    rt.entity().setLocalScale({c.scale, c.scale, 1});

    // The start value lies far from the expected results, so a failed conversion that wrote zeros
    // would show up.
    Vec2 local{-999, -999};
    EXPECT_EQ(RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, c.screenPoint, nullptr, local), c.converts);
    if (c.converts)
        expectVec(local, c.local, 1e-2f);
    else
        expectVec(local, {-999, -999});  // untouched
    EXPECT_EQ(RectTransformUtility::RectangleContainsScreenPoint(rt, c.screenPoint), c.inside);
}

// At 540×960 one unit is half a pixel: (295, 490) lies (25, 10) px from the centre (270, 480),
// hence (50, 20) units. Tilting by 60 degrees halves the visible height, so 20 px up is 40 units.
// The last two rows leave the element without a visible area, so no local point exists.
INSTANTIATE_TEST_SUITE_P(
    RectTransformUtilityPoints, RectTransformUtilityPoints,
    testing::Values(
        PointCase{"Inside", 1080, 1920, {.5f, .5f}, {0, 0, 0}, 1, {590, 980}, true, {50, 20}, true},
        PointCase{"Outside", 1080, 1920, {.5f, .5f}, {0, 0, 0}, 1, {660, 960}, true, {120, 0}, false},
        PointCase{"OnTheCornerCountsAsInside", 1080, 1920, {.5f, .5f}, {0, 0, 0}, 1, {640, 1010}, true, {100, 50},
                  true},
        PointCase{"RelativeToAnOffCentrePivot", 1080, 1920, {0, 0}, {0, 0, 0}, 1, {550, 970}, true, {10, 10}, true},
        PointCase{"LeftOfAnOffCentrePivot", 1080, 1920, {0, 0}, {0, 0, 0}, 1, {530, 960}, true, {-10, 0}, false},
        PointCase{"InReferenceUnitsOnASmallScreen", 540, 960, {.5f, .5f}, {0, 0, 0}, 1, {295, 490}, true, {50, 20},
                  true},
        PointCase{"TurnedAQuarter", 1080, 1920, {.5f, .5f}, {0, 0, 90}, 1, {540, 1000}, true, {40, 0}, true},
        PointCase{"TurnedAQuarterTheLongSideIsUpright", 1080, 1920, {.5f, .5f}, {0, 0, 90}, 1, {640, 960}, true,
                  {0, -100}, false},
        PointCase{"Doubled", 1080, 1920, {.5f, .5f}, {0, 0, 0}, 2, {640, 960}, true, {50, 0}, true},
        PointCase{"TiltedBackSixtyDegrees", 1080, 1920, {.5f, .5f}, {60, 0, 0}, 1, {540, 980}, true, {0, 40}, true},
        PointCase{"SeenEdgeOn", 1080, 1920, {.5f, .5f}, {90, 0, 0}, 1, {540, 960}, false, {}, false},
        PointCase{"ZeroScale", 1080, 1920, {.5f, .5f}, {0, 0, 0}, 0, {540, 960}, false, {}, false}),
    gstest::CaseName{});

}  // namespace
}  // namespace gstest
