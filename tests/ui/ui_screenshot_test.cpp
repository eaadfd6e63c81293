// What the interface draws, read back from headless screenshots at chosen
// spots: fills, a label's glyphs, canvases by sorting order, and the demo's
// joystick and hand.
#include <gtest/gtest.h>

#include "common/png_probe.h"
#include "common/run_exe.h"
#include "common/temp_dir.h"

namespace {

using gstest::near;
using gstest::Rgb;

class UiScreenshot : public ::testing::Test {
protected:
    // Renders `scene` headless and loads the screenshot taken after `frame`.
    void shoot(const std::string& scene, int frame) {
        const std::string file = dir.file(scene + ".png");
        const auto r = gstest::runGhostsweep({"--headless", "--scene", scene, "--frames", std::to_string(frame + 1),
                                              "--data-dir", dir.path(), "--screenshot",
                                              std::to_string(frame) + ":" + file});
        ASSERT_EQ(r.code, 0) << r.err;
        ASSERT_TRUE(png.load(file)) << file;
        ASSERT_EQ(png.width(), 540);
        ASSERT_EQ(png.height(), 960);
    }
    gstest::TempDir dir;
    gstest::PngProbe png;
};

// At 540x960 an interface unit is half a pixel; element centres are
// (270 + x/2, 480 + y/2).
TEST_F(UiScreenshot, AHorizontalFillCoversOnlyItsFirstPart) {
    shoot("ui_render_test", 2);
    EXPECT_TRUE(near(png.at(120, 780), 0, 255, 0)) << "the filled half is green";
    EXPECT_TRUE(near(png.at(260, 780), 0, 255, 0));
    EXPECT_TRUE(near(png.at(290, 780), 25, 25, 25)) << "the other half is background";
    EXPECT_TRUE(near(png.at(440, 780), 25, 25, 25));
}

TEST_F(UiScreenshot, ARadialFillFromTheTopClockwiseCoversTheUpperRightQuarter) {
    shoot("ui_render_test", 2);
    EXPECT_TRUE(near(png.at(270 + 30, 480 + 30), 255, 255, 0));
    EXPECT_TRUE(near(png.at(270 - 30, 480 + 30), 25, 25, 25));
    EXPECT_TRUE(near(png.at(270 + 30, 480 - 30), 25, 25, 25));
}

TEST_F(UiScreenshot, ALabelDrawsItsGlyphsInsideItsRectangle) {
    shoot("ui_render_test", 2);
    auto white = [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; };
    // The label spans 70..470 x 580..680 px; its text sits in the middle.
    EXPECT_GT(png.count(70, 580, 470, 680, white), 500) << "the text is drawn";
    EXPECT_EQ(png.count(70, 700, 470, 740, white), 0) << "and nothing above it";
    // "HELLO" has gaps between its letters: a solid block would fill every column.
    int emptyColumns = 0;
    for (int x = 170; x < 370; ++x)
        if (png.count(x, 600, x + 1, 660, white) == 0) ++emptyColumns;
    EXPECT_GT(emptyColumns, 5);
}

TEST_F(UiScreenshot, TheCanvasWithTheHigherSortingOrderIsDrawnOnTop) {
    shoot("ui_render_test", 2);
    // The front canvas comes first in the file but sorts above the back one.
    EXPECT_TRUE(near(png.at(270, 330), 0, 0, 255)) << "blue over red";
    EXPECT_TRUE(near(png.at(270 + 62, 330), 255, 0, 0)) << "red where only the back canvas draws";
}

TEST_F(UiScreenshot, TheDemoShowsTheJoystickAndTheHand) {
    shoot("ui_demo", 30);
    // The stick rests at (0, -600) units: its handle is a near-white disc there.
    EXPECT_GT(png.at(270, 180).r, 200);
    EXPECT_GT(png.at(270, 180).g, 200);
    // The hand starts at (150, -200) units and is mid-press at frame 30.
    auto skin = [](Rgb c) { return c.r > 220 && c.g > 200 && c.b > 170 && c.b < 235; };
    EXPECT_GT(png.count(300, 330, 400, 430, skin), 200) << "the hand is drawn";
}

}  // namespace
