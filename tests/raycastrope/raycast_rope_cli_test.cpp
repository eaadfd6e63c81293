// The rope rig scenes as the executable runs them: each loads and runs
// headless, and an input script takes the raycast rope behind a box and back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "common/png_probe.h"
#include "common/run_exe.h"
#include "common/temp_dir.h"

namespace {

using gstest::runGhostsweep;
using gstest::TempDir;

TEST(RaycastRopeCli, TheThreeRigScenesRunHeadlessWithoutErrors) {
    for (const char* scene : {"rope_test", "collision_test", "raycast_rope_test"}) {
        SCOPED_TRACE(scene);
        TempDir data;
        const auto r = runGhostsweep({"--headless", "--frames", "120", "--scene", scene, "--data-dir", data.path()});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err.find("error:"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("warning:"), std::string::npos) << r.err;
    }
}

// Camera: orthographic, half-height 5, on a 540 x 960 screen: a world point
// (x, y) is the pixel (270 + 96 x, 480 + 96 y).
TEST(RaycastRopeCli, AScriptTakesThePointerBehindBoxAAndBack) {
    TempDir data;
    std::ofstream script(data.file("behind_box.txt"));
    script << "# up the right of box A from (2, -3) to (2, 3), then back down\n";
    int frame = 0;
    for (int i = 0; i <= 24; ++i) script << "at " << frame++ << " pointer move 462 " << 192 + 24 * i << "\n";
    for (int i = 23; i >= 0; --i) script << "at " << frame++ << " pointer move 462 " << 192 + 24 * i << "\n";
    script.close();

    const auto r = runGhostsweep({"--headless", "--frames", std::to_string(frame + 5), "--scene", "raycast_rope_test",
                                  "--script", data.file("behind_box.txt"), "--data-dir", data.path()});
    ASSERT_EQ(r.code, 0) << r.err;
    // The bend's log line, "(x, y)", near box A's lower right corner (0.75, -0.75).
    std::istringstream lines(r.err);
    std::string line;
    int bends = 0, removals = 0;
    while (std::getline(lines, line)) {
        float x = 0, y = 0;
        if (std::sscanf(line.c_str(), "info: (%f, %f)", &x, &y) == 2) {
            ++bends;
            EXPECT_LT(std::hypot(x - 0.75f, y + 0.75f), 0.3f) << line;
        }
        if (line == "info: 2 3") ++removals;
    }
    EXPECT_EQ(bends, 1) << r.err;
    EXPECT_EQ(removals, 1) << "straight again on the way back\n" << r.err;
    EXPECT_EQ(r.err.find("error:"), std::string::npos) << r.err;
}

// Halfway up the box, a screenshot with debug drawing shows the rope bent at
// box A's lower right corner rather than passing through the box.
TEST(RaycastRopeCli, AScreenshotInBetweenShowsTheBendAtTheCorner) {
    TempDir data;
    std::ofstream script(data.file("up.txt"));
    for (int i = 0; i <= 24; ++i) script << "at " << i << " pointer move 462 " << 192 + 24 * i << "\n";
    script.close();
    const auto r = runGhostsweep({"--headless", "--frames", "26", "--scene", "raycast_rope_test", "--script",
                                  data.file("up.txt"), "--debug-draw", "--screenshot",
                                  "24:" + data.file("bent.png"), "--data-dir", data.path()});
    ASSERT_EQ(r.code, 0) << r.err;
    gstest::PngProbe png;
    ASSERT_TRUE(png.load(data.file("bent.png")));
    auto white = [](gstest::Rgb c) { return c.r > 150 && c.g > 150 && c.b > 150 && c.r + c.g + c.b > 540; };
    auto lineNear = [&](float x, float y) {
        const int xi = static_cast<int>(std::lround(x)), yi = static_cast<int>(std::lround(y));
        return png.count(xi - 3, yi - 3, xi + 4, yi + 4, white) > 0;
    };
    // The bend sits a rope radius off the corner; its log line gives the exact point.
    float bx = 0, by = 0;
    std::istringstream lines(r.err);
    for (std::string line; std::getline(lines, line);)
        if (std::sscanf(line.c_str(), "info: (%f, %f)", &bx, &by) == 2) break;
    ASSERT_LT(std::hypot(bx - 0.75f, by + 0.75f), 0.3f) << r.err;
    // Screen points of the start (-2, -3.5), the bend and the pointer (2, 3).
    const float sx = 270 - 2 * 96.0f, sy = 480 - 3.5f * 96.0f;
    const float cx = 270 + bx * 96.0f, cy = 480 + by * 96.0f;
    const float px = 462, py = 768;
    EXPECT_TRUE(lineNear((sx + cx) / 2, (sy + cy) / 2)) << "the first segment runs to the corner, bend at " << bx
                                                         << ", " << by;
    EXPECT_TRUE(lineNear((cx + px) / 2, (cy + py) / 2)) << "the second runs from the corner to the pointer";
    EXPECT_FALSE(lineNear((sx + px) / 2, (sy + py) / 2)) << "no straight line through the box";
}

}  // namespace
