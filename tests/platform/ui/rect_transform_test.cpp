#include "platform/ui/rect_transform.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/case_name.h"
#include "ui_fixture.h"

namespace gstest {
namespace {

using eng::Canvas;
using eng::RectTransform;
using eng::Vec2;
using eng::Vec3;

// ---- anchors, pivot, sizeDelta, anchoredPosition → screen rect ---------------------

struct LayoutCase {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    // On a 1080×1920 screen (scale 1); at 540×960 everything halves.
    Vec2 screenMin, screenMax, pivotPoint;
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class RectTransformLayout : public UiFixture, public testing::WithParamInterface<LayoutCase> {};

TEST_P(RectTransformLayout, ScreenRectFollowsAnchorsPivotAndOffsets) {
    const LayoutCase& c = GetParam();
    const struct {
        int w, h;
        float scale;
    } screens[] = {{1080, 1920, 1.0f}, {540, 960, 0.5f}};
    for (const auto& s : screens) {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
        setScreen(s.w, s.h);
        Canvas& canvas = makeCanvas("Canvas");
        RectTransform& rt =
            makeElement(canvas.entity(), "E", c.anchorMin, c.anchorMax, c.pivot, c.anchoredPosition, c.sizeDelta);
        // The setters alone keep the entity on the pivot's screen point.
        expectVec(Vec2(rt.entity().position()), c.pivotPoint * s.scale);
        expectVec(rt.rect().size(), c.screenMax - c.screenMin);  // reference units
        const auto corners = rt.worldCorners();
        expectVec(Vec2(corners[0]), c.screenMin * s.scale);
        expectVec(Vec2(corners[2]), c.screenMax * s.scale);
        world.destroyImmediate(canvas.entity());
    }
}

INSTANTIATE_TEST_SUITE_P(
    RectTransformLayout, RectTransformLayout,
    testing::Values(
        LayoutCase{"CentredFixedSize", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100},
                   {440, 910}, {640, 1010}, {540, 960}},
        LayoutCase{"BottomLeftCorner", {0, 0}, {0, 0}, {0, 0}, {20, 30}, {100, 50}, {20, 30}, {120, 80}, {20, 30}},
        LayoutCase{"TopRightCorner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 100},
                   {970, 1810}, {1070, 1910}, {1070, 1910}},
        LayoutCase{"StretchWithMargins", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-40, -40},
                   {20, 20}, {1060, 1900}, {540, 960}},
        LayoutCase{"TopBarHangingFromItsTopEdge", {0, 1}, {1, 1}, {.5f, 1}, {0, -50}, {0, 200},
                   {0, 1670}, {1080, 1870}, {540, 1870}},
        LayoutCase{"BottomBarShiftedUp", {0, 0}, {1, 0}, {.5f, 0}, {0, 40}, {-100, 120},
                   {50, 40}, {1030, 160}, {540, 40}},
        LayoutCase{"OffCentrePivot", {.5f, .5f}, {.5f, .5f}, {0, 1}, {100, -100}, {300, 200},
                   {640, 660}, {940, 860}, {640, 860}}),
    gstest::CaseName{});

// ---- the canvas scale rule -----------------------------------------------------------

class RectTransformTest : public UiFixture {};

TEST_F(RectTransformTest, CanvasScaleBlendsWidthAndHeightRatiosAndTheRootCoversTheScreen) {
    Canvas& canvas = makeCanvas("Canvas");
    RectTransform& full = makeElement(canvas.entity(), "Full", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
    RectTransform& corner = makeElement(canvas.entity(), "Corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {200, 100});
    const struct {
        int w, h;
        float match, scale;
    } cases[] = {
        {540, 960, 0.5f, 0.5f},           {1080, 1920, 0.5f, 1.0f},  {720, 1280, 0.5f, 2.0f / 3.0f},
        {1080, 2400, 0.5f, 1.118034f},  // sqrt(1 × 1.25): a taller phone
        {1080, 2400, 0.0f, 1.0f},       {1080, 2400, 1.0f, 1.25f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " match " << c.match);
        // No frame runs: the layout is computed from the screen size on demand.
        setScreen(c.w, c.h);
        canvas.matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas.scaleFactor(), c.scale, 1e-4f);
        const auto corners = full.worldCorners();
        expectVec(Vec2(corners[0]), {0, 0}, 1e-2f);
        expectVec(Vec2(corners[2]), {float(c.w), float(c.h)}, 1e-2f);
        expectVec(Vec2(corner.position()), Vec2(float(c.w), float(c.h)) - Vec2(10 * c.scale), 1e-2f);
        const auto cc = corner.worldCorners();
        EXPECT_NEAR(cc[2].x - cc[0].x, 200 * c.scale, 1e-2f);
    }
}

// ---- nested rects ----------------------------------------------------------------------

TEST_F(RectTransformTest, ChildrenFollowTheirParentsRectAsSoonAsItChanges) {
    Canvas& canvas = makeCanvas("Canvas");  // 540×960: scale 0.5
    // A bar along the bottom, 400 units tall; a badge in its top-right corner;
    // a fill inside the badge with a 10-unit margin.
    RectTransform& bar = makeElement(canvas.entity(), "Bar", {0, 0}, {1, 0}, {.5f, 0}, {0, 0}, {0, 400});
    RectTransform& badge = makeElement(bar.entity(), "Badge", {1, 1}, {1, 1}, {1, 1}, {-20, -20}, {100, 100});
    RectTransform& fill = makeElement(badge.entity(), "Fill", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -20});

    expectVec(badge.entity().position(), {530, 190, 0});
    auto fc = fill.worldCorners();
    expectVec(Vec2(fc[0]), {485, 145});
    expectVec(Vec2(fc[2]), {525, 185});

    // Read through the entities, not position(): the parent's setters must have
    // carried the change down.
    bar.setSizeDelta({0, 800});
    expectVec(badge.entity().position(), {530, 390, 0});
    bar.setAnchoredPosition({0, 100});
    expectVec(badge.entity().position(), {530, 440, 0});
    expectVec(fill.entity().position(), {505, 415, 0});
    expectVec(fill.rect().size(), {80, 80});
}

TEST_F(RectTransformTest, RotationAndScaleOfAParentTurnAndScaleItsChildrenAboutItsPivot) {
    setScreen(1080, 1920);
    Canvas& canvas = makeCanvas("Canvas");
    RectTransform& parent = makeBox(canvas.entity(), "Parent", {0, 0}, {400, 200});
    parent.entity().setLocalEulerAngles({0, 0, 90});
    parent.entity().setLocalScale({2, 2, 1});
    RectTransform& child = makeBox(parent.entity(), "Child", {50, 0}, {20, 10});

    // The child's +x runs along the screen's +y, doubled.
    expectVec(child.position(), {540, 1060, 0});
    const auto corners = child.worldCorners();
    expectVec(corners[0], {550, 1040, 0});  // child's bottom-left (40, -5) in the parent
    expectVec(corners[2], {530, 1080, 0});  // top-right (60, 5)
    // The rect stays in the element's own units.
    expectVec(child.rect().size(), {20, 10});

    // The element's own rotation turns it about its pivot, which stays put.
    child.entity().setLocalEulerAngles({0, 0, 90});
    expectVec(child.position(), {540, 1060, 0});
    expectVec(child.worldCorners()[0], {560, 1070, 0});  // (-10, -5) turned twice: (10, 5), doubled
}

// ---- moving by world position ----------------------------------------------------------

TEST_F(RectTransformTest, SetPositionMovesThePivotThereThroughAnchoredPosition) {
    Canvas& canvas = makeCanvas("Canvas");  // 540×960
    RectTransform& parent = makeBox(canvas.entity(), "Parent", {30, -40}, {500, 300});
    parent.entity().setLocalEulerAngles({0, 0, 30});
    parent.entity().setLocalScale({1.5f, 1.5f, 1});
    RectTransform& rt = makeElement(parent.entity(), "E", {0, 0}, {1, 1}, {.25f, .75f}, {10, 20}, {-50, -50});
    const Vec2 size = rt.rect().size();

    const Vec3 target{300, 500, 0};
    rt.setPosition(target);
    expectVec(rt.entity().position(), target);
    expectVec(rt.position(), target);
    expectVec(rt.rect().size(), size);  // moving does not resize

    // Round trip: putting it where it is changes nothing.
    const Vec2 before = rt.anchoredPosition();
    rt.setPosition(rt.position());
    expectVec(rt.anchoredPosition(), before);

    // What was set is an offset from the anchors, so it follows the layout when
    // the screen changes.
    setScreen(1080, 1920);
    expectVec(rt.anchoredPosition(), before);
    rt.setPosition({600, 1000, 0});
    expectVec(rt.position(), {600, 1000, 0});
}

TEST_F(RectTransformTest, ARootCanvasIsPinnedToTheScreen) {
    Canvas& canvas = makeCanvas("Canvas");
    auto* rt = canvas.getComponent<RectTransform>();
    ASSERT_NE(rt, nullptr) << "a canvas brings its RectTransform";
    rt->setSizeDelta({10, 10});
    rt->setPosition({5, 5, 0});
    expectVec(rt->position(), {270, 480, 0});
    expectVec(rt->rect().size(), {1080, 1920});
    expectVec(canvas.entity().localScale(), {0.5f, 0.5f, 1});
}

}  // namespace
}  // namespace gstest
