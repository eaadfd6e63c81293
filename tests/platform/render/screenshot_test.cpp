// The executable's screenshots: headless runs of the render test scene on the
// offscreen driver, read back as PNG and checked at the points where the
// scene's own camera (loaded here, without a renderer) puts its objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/run_exe.h"
#include "common/temp_dir.h"
#include "platform/base/screen.h"
#include "platform/engine/engine_types.h"
#include "platform/io/file_system.h"
#include "platform/io/png_io.h"
#include "platform/render/camera.h"
#include "platform/scene/assets.h"
#include "platform/scene/entity.h"
#include "platform/scene/world.h"

namespace {

using eng::Vec3;
using gstest::runGhostsweep;

// Runs the game executable, has it save a frame as PNG and looks at chosen pixels. SetUp loads the
// same scene in this process, so screenOf() can turn an object's position into the pixel where it
// should appear; that works because both sides use a screen of 540 by 960. Two runs, one of them
// with debug drawing, are made once and shared, since starting the executable for each test would
// be slow. The last two tests start runs of their own to check the command line.
struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    bool load(const std::string& path) { return eng::readPng(path, w, h, rgba); }
    struct Px {
        int r, g, b;
    };
    // Screen point, origin bottom-left.
    Px at(int x, int y) const {
        // PNG rows start at the top, so y is flipped: in a 540 by 960 image (2, 957) is in row 2.
        // The point has to be inside the image.
        const size_t i = (static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
    Px at(Vec3 s) const { return at(static_cast<int>(s.x), static_cast<int>(s.y)); }
    // Whether any pixel within `radius` of the point passes `test`.
    template <class F>
    bool anyNear(Vec3 s, int radius, F test) const {
        // Scans a square of 2 * radius + 1 pixels a side, 25 pixels for radius 2. The point must
        // be at least radius away from the image's edges.
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
                if (test(at(static_cast<int>(s.x) + dx, static_cast<int>(s.y) + dy))) return true;
        return false;
    }
};

// Weighs green most and blue least, roughly as the eye does. White gives 255 and full magenta (255
// * 3 + 255) / 10 = 102.
int luminance(Image::Px p) { return (p.r * 3 + p.g * 6 + p.b) / 10; }

// Two runs shared by the suite: the scene as shipped, and with debug drawing.
class ScreenshotTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<gstest::TempDir>();
        // The number before the colon is the frame to save. Frames count from 0, so 10 falls
        // within the 12 that are run. The results are not checked here but in SetUp and in the
        // debug test.
        plain_ = runGhostsweep({"--headless", "--frames", "12", "--scene", "render_test", "--data-dir", dir_->path(),
                                "--screenshot", "10:" + dir_->file("plain.png")});
        // Saves the same frame as the plain run, so the flag is the one difference between the two
        // commands apart from the file name.
        debug_ = runGhostsweep({"--headless", "--frames", "12", "--scene", "render_test", "--data-dir", dir_->path(),
                                "--debug-draw", "--screenshot", "10:" + dir_->file("debug.png")});
    }
    // The folder has to last until here, because SetUp reads the plain image again for each test.
    static void TearDownTestSuite() { dir_.reset(); }

    void SetUp() override {
        // Exit code 4 means that no GL was available and skips the test; any other code but 0 is a
        // failure.
        if (plain_.code == 4) GTEST_SKIP() << "no offscreen GL on this machine: " << plain_.err;
        ASSERT_EQ(plain_.code, 0) << plain_.err;
        ASSERT_TRUE(image.load(dir_->file("plain.png")));
        ASSERT_EQ(image.w, 540);
        ASSERT_EQ(image.h, 960);
        // The same scene in a world of our own, to ask its camera where things are.
        savedRoot_ = eng::AssetStore::instance().root();
        eng::AssetStore::instance().setRoot(GS_ASSETS_DIR);
        eng::registerEngineTypes();
        // The camera has to project for the size of the saved image, or its points would miss the
        // objects.
        eng::Screen::width = 540;
        eng::Screen::height = 960;
        world = std::make_unique<eng::World>();
        world->setSceneList({"scenes/render_test.json"});
        // Loads at once, without running a frame, so the camera can be asked for on the next line.
        world->loadSceneNow(0);
        camera = eng::Camera::main();
        ASSERT_NE(camera, nullptr);
    }
    void TearDown() override {
        world.reset();
        eng::AssetStore::instance().setRoot(savedRoot_);
    }

    // The offset is in world units and does not turn with the entity. An ASSERT cannot be used in
    // a function that returns a value, so a missing entity is recorded as a failure and the offset
    // alone is projected, which avoids a null pointer.
    Vec3 screenOf(const char* path, Vec3 offset = Vec3(0)) const {
        const eng::Entity* e = world->findEntity(path);
        EXPECT_NE(e, nullptr) << path;
        return camera->WorldToScreenPoint(e ? e->position() + offset : offset);
    }

    static inline std::unique_ptr<gstest::TempDir> dir_;
    static inline gstest::ExeResult plain_, debug_;
    Image image;
    std::unique_ptr<eng::World> world;
    eng::Camera* camera = nullptr;

private:
    std::string savedRoot_;
};

TEST_F(ScreenshotTest, ShapesAppearInTheirColoursWhereTheCameraPutsThem) {
    const auto p = image.at(2, 957);
    EXPECT_EQ(p.r, 51);  // the camera's background, [0.2, 0.4, 0.6]
    EXPECT_EQ(p.g, 102);
    EXPECT_EQ(p.b, 153);

    struct Expect {
        const char* path;
        bool (*looks)(Image::Px);
        const char* what;
    };
    // Light changes how bright a surface is, so the checks compare channels with each other and
    // not with fixed values: red has to be more than twice green and blue.
    const Expect shapes[] = {
        {"Shapes/Red Box", [](Image::Px c) { return c.r > 2 * c.g && c.r > 2 * c.b; }, "red"},
        {"Shapes/Green Sphere", [](Image::Px c) { return c.g > 2 * c.r && c.g > 2 * c.b; }, "green"},
        {"Shapes/Yellow Cylinder", [](Image::Px c) { return c.r > 2 * c.b && c.g > 2 * c.b; }, "yellow"},
        {"Shapes/Cyan Cone", [](Image::Px c) { return c.g > 2 * c.r && c.b > 2 * c.r; }, "cyan"},
    };
    for (const Expect& e : shapes) {
        const auto c = image.at(screenOf(e.path));
        EXPECT_TRUE(e.looks(c)) << e.path << " should look " << e.what << ", got " << c.r << " " << c.g << " " << c.b;
    }
}

// The ghost's capsule is white over slate in its materials; its property
// override makes slot 0, the upper half, magenta.
TEST_F(ScreenshotTest, PropertyOverrideColoursOnlyItsSlot) {
    const auto top = image.at(screenOf("Ghost", {0, 0.35f, 0}));
    EXPECT_GT(top.r, 120);
    EXPECT_GT(top.b, 100);
    // White lights all channels alike, so a low green beside a high red can only come from the
    // override.
    EXPECT_LT(top.g, top.r / 5) << "magenta, not the material's white: " << top.r << " " << top.g << " " << top.b;
    const auto bottom = image.at(screenOf("Ghost", {0, -0.35f, 0}));
    EXPECT_LT(luminance(bottom), 90) << "slot 1 keeps its slate";
    EXPECT_GT(bottom.g, bottom.r / 2) << "and is not magenta";
}

TEST_F(ScreenshotTest, BlobShadowAndLineRendererAreDrawnOnTheGround) {
    const eng::Entity* ghost = world->findEntity("Ghost");
    ASSERT_NE(ghost, nullptr);
    const Vec3 below(ghost->position().x, 0, ghost->position().z);
    const auto shadow = image.at(camera->WorldToScreenPoint(below));
    const auto ground = image.at(camera->WorldToScreenPoint(below + Vec3(1.5f, 0, 0)));
    // The shadow has to be at least a quarter darker than the ground beside it: if the ground has
    // 120, the shadow must stay below 90.
    EXPECT_LT(luminance(shadow), luminance(ground) * 3 / 4);

    // A point on the scene's line. It is not shaded, so its green can be compared with 0x8C = 140
    // almost exactly.
    const auto rope = image.at(camera->WorldToScreenPoint({0, 0.3f, -3.2f}));
    EXPECT_GT(rope.r, 200);  // #FF8C1A, unlit
    EXPECT_NEAR(rope.g, 140, 3);
    EXPECT_LT(rope.b, 40);
}

TEST_F(ScreenshotTest, DebugDrawFlagShowsTheLightsGizmo) {
    // Checked here and not in SetUp, so a failing debug run does not take the other tests with it.
    ASSERT_EQ(debug_.code, 0) << debug_.err;
    Image withGizmos;
    ASSERT_TRUE(withGizmos.load(dir_->file("debug.png")));
    const eng::Entity* sun = world->findEntity("Sun");
    ASSERT_NE(sun, nullptr);
    // One unit along the light's direction, where its gizmo draws a ray. The line is thin, so the
    // check accepts a match within 2 pixels.
    const Vec3 alongRay = camera->WorldToScreenPoint(sun->position() + sun->forward());
    const auto gizmoYellow = [](Image::Px c) { return c.r > 200 && c.g > 180 && c.b < 120; };
    EXPECT_TRUE(withGizmos.anyNear(alongRay, 2, gizmoYellow));
    // The plain image must have no such yellow there, which ties the colour to the flag and not to
    // the scene.
    EXPECT_FALSE(image.anyNear(alongRay, 2, gizmoYellow));
}

TEST_F(ScreenshotTest, OnlyRunsThatAskForPixelsStartTheRenderer) {
    // Shows that a run that takes a screenshot does write this text; without that, its absence
    // below would prove nothing.
    EXPECT_NE(plain_.err.find("renderer: "), std::string::npos) << plain_.err;
    gstest::TempDir data;
    const auto r = runGhostsweep({"--headless", "--frames", "3", "--scene", "render_test", "--data-dir", data.path()});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("renderer: "), std::string::npos) << r.err;
}

TEST_F(ScreenshotTest, SizeFramesAndUnwritableFilesAreAsAsked) {
    gstest::TempDir out;
    // Four frames are numbered 0 to 3, so this asks for the first, the last and one that is not
    // reached. The unreached one is reported but leaves the exit code at 0.
    const auto r = runGhostsweep({"--headless", "--frames", "4", "--size", "270x480", "--scene", "render_test",
                                  "--data-dir", out.path(), "--screenshot", "0:" + out.file("first.png"),
                                  "--screenshot", "3:" + out.file("last.png"), "--screenshot",
                                  "9:" + out.file("never.png")});
    ASSERT_EQ(r.code, 0) << r.err;
    for (const char* f : {"first.png", "last.png"}) {
        Image i;
        ASSERT_TRUE(i.load(out.file(f))) << f;
        EXPECT_EQ(i.w, 270);
        EXPECT_EQ(i.h, 480);
    }
    EXPECT_FALSE(eng::fs::exists(out.file("never.png")));
    EXPECT_NE(r.err.find("never.png"), std::string::npos) << "a frame past the end is reported: " << r.err;

    const auto bad = runGhostsweep({"--headless", "--frames", "1", "--scene", "render_test", "--data-dir", out.path(),
                                    "--screenshot", "0:/nonexistent-dir/shot.png"});
    // A file that cannot be written does fail the run, with a code of its own and a message that
    // names the option.
    EXPECT_EQ(bad.code, 3);
    EXPECT_NE(bad.err.find("--screenshot"), std::string::npos) << bad.err;
}

}  // namespace
