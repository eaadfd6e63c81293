// A web page's canvas: its drawing buffer at the device pixel ratio, and where
// a pointer event's CSS point lands in screen pixels (origin bottom-left).
#include "platform/backend/canvas_metrics.h"

#include <gtest/gtest.h>

#include "platform/base/screen.h"

namespace {

TEST(CanvasMetrics, APhoneAtRatioThreeDrawsThreePixelsPerCssPixel) {
    const eng::CanvasMetrics phone{390, 844, 3};
    EXPECT_EQ(phone.pixelWidth(), 1170);
    EXPECT_EQ(phone.pixelHeight(), 2532);
    EXPECT_FLOAT_EQ(phone.pixelRatio(), 3.0f);
    // The centre of the top-left CSS pixel, and of the bottom-right one.
    EXPECT_EQ(phone.toScreen(0, 0), eng::Vec2(1.5f, 2530.5f));
    EXPECT_EQ(phone.toScreen(389, 843), eng::Vec2(1168.5f, 1.5f));

    const int w = eng::Screen::width, h = eng::Screen::height;
    const float r = eng::Screen::pixelRatio;
    phone.applyToScreen();
    EXPECT_EQ(eng::Screen::width, 1170);
    EXPECT_EQ(eng::Screen::height, 2532);
    EXPECT_FLOAT_EQ(eng::Screen::pixelRatio, 3.0f);
    eng::Screen::width = w, eng::Screen::height = h, eng::Screen::pixelRatio = r;
}

TEST(CanvasMetrics, FractionalSizesAndRatiosRoundToWholePixelsAndPointsFollowTheRoundedBuffer) {
    // A 412x915 phone at 2.625 gives 1081.5 x 2401.875 pixels.
    const eng::CanvasMetrics m{412, 915, 2.625};
    EXPECT_EQ(m.pixelWidth(), 1082);
    EXPECT_EQ(m.pixelHeight(), 2402);
    EXPECT_FLOAT_EQ(m.pixelRatio(), 1082.0f / 412.0f);
    // The bottom edge of the page is screen row 0, whatever the rounding.
    EXPECT_NEAR(m.toScreen(0, 914.5).y, 0.0f, 1e-3f);
    EXPECT_NEAR(m.toScreen(411.5, 0).x, 1082.0f, 1e-3f);
}

TEST(CanvasMetrics, AnEmptyOrUnknownBoxStillGivesOnePixelAndRatioOne) {
    const eng::CanvasMetrics hidden{0, 0, 0};
    EXPECT_EQ(hidden.pixelWidth(), 1);
    EXPECT_EQ(hidden.pixelHeight(), 1);
    EXPECT_FLOAT_EQ(hidden.pixelRatio(), 1.0f);
    const eng::CanvasMetrics noRatio{300, 600, 0};  // a browser that reports none
    EXPECT_EQ(noRatio.pixelWidth(), 300);
}

}  // namespace
