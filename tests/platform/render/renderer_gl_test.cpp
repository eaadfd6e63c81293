// The renderer drawing into an offscreen frame on the software rasteriser,
// checked pixel by pixel. Without a light, surfaces show their plain colours,
// so most checks can be exact.
#include "platform/render/gl_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "common/case_name.h"
#include "platform/backend/app_backend.h"
#include "platform/base/debug_draw.h"
#include "platform/base/screen.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/ui_draw_list.h"
#include "platform/scene/entity.h"
#include "platform/scene/world.h"

namespace {

using eng::Color;
using eng::Entity;
using eng::MeshRenderer;
using eng::PrimitiveMesh;
using eng::UiQuad;
using eng::UiShape;
using eng::Vec2;
using eng::Vec3;

// Builds tiny scenes in a 128 by 128 frame, runs a world frame and compares single pixels, and in
// places the renderer's counts, with what the scene should give. body() adds meshes, draw() runs
// the frame and fills the pixel buffer, and at() reads that buffer, so draw() has to come before
// the pixels it is judged by. The GL context lives as long as a suite, the world as long as a
// test. Debug shapes and interface quads sit in global lists, so set-up and tear-down both empty
// them. The interface cases reuse the fixture with a table of quads and points.
constexpr int kSize = 128;

// Channels from 0 to 255 held as ints, so failure messages print numbers where uint8_t would print
// characters.
struct Rgb {
    int r = 0, g = 0, b = 0;
};

::testing::AssertionResult near(Rgb a, Rgb e, int tol = 2) {
    // The tolerance applies to each channel on its own. Two levels absorb rounding, such as a half
    // grey stored as 127 where rgb() gives 128.
    if (std::abs(a.r - e.r) <= tol && std::abs(a.g - e.g) <= tol && std::abs(a.b - e.b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << a.r << ", " << a.g << ", " << a.b << "), want (" << e.r << ", "
                                         << e.g << ", " << e.b << ")";
}

// Rounds to the nearest level and drops alpha: 0.5 * 255 = 127.5 becomes 128, where a plain cast
// would give 127.
Rgb rgb(Color c) {
    return {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
            static_cast<int>(std::lround(c.b * 255))};
}

// Apart from grey, the channels are 0 or 1 and land exactly on 0 or 255, so mixed-up slots or
// channels miss by far more than the tolerance.
const Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kYellow{1, 1, 0, 1}, kGrey{0.5f, 0.5f, 0.5f, 1};
const Rgb kBlack{0, 0, 0};

// One offscreen GL context for the suite; a fresh world with a renderer and a
// camera at the origin looking along +z (black background) for each test.
class RendererGl : public ::testing::Test {
protected:
    // GoogleTest runs this once per suite. RendererUi inherits it and is a suite of its own, so it
    // gets a second backend after the first has been shut down.
    static void SetUpTestSuite() {
        backend_ = eng::createDesktopBackend();
        eng::BackendConfig config;
        config.width = config.height = kSize;
        config.offscreen = true;
        // A null backend_ is the sign that there is no GL; SetUp then skips the test and prints
        // skipReason_.
        if (!backend_->init(config, skipReason_)) backend_.reset();
    }
    static void TearDownTestSuite() {
        if (backend_) backend_->shutdown();
        backend_.reset();
    }

    // A skip or a failed assert here keeps the test body from running, but TearDown still runs and
    // has to cope with a null world.
    void SetUp() override {
        if (!backend_) GTEST_SKIP() << "no offscreen GL: " << skipReason_;
        eng::Screen::width = eng::Screen::height = kSize;
        // Shapes, quads or a font left by an earlier test would be drawn into this one's frame.
        eng::DebugDraw::clear();
        eng::UiDrawList::current().quads.clear();
        eng::UiDrawList::current().font = {};
        world = std::make_unique<eng::World>();
        // The world owns the renderer, and the camera component below as well; the raw pointers
        // are good until world is reset.
        renderer = &world->addSystem<eng::GlRenderer>(*world);
        ASSERT_TRUE(renderer->ok());
        Entity& c = world->createEntity("Camera");
        c.setTag("MainCamera");
        camera = &c.addComponent<eng::Camera>();
        camera->backgroundColor = {0, 0, 0, 1};
    }
    void TearDown() override {
        // The world and its renderer go while the context still exists; the backend is shut down
        // later, when the suite ends.
        world.reset();
        eng::DebugDraw::clear();
        eng::UiDrawList::current().quads.clear();
        eng::UiDrawList::current().font = {};
    }

    // Gives slot i the colour colors[i]. The returned component belongs to the world, so the
    // reference holds until the component or its entity is destroyed.
    MeshRenderer& body(PrimitiveMesh mesh, Vec3 position, std::vector<Color> colors) {
        Entity& e = world->createEntity("Body");
        e.setPosition(position);
        MeshRenderer& r = e.addComponent<MeshRenderer>();
        r.mesh = mesh;
        for (Color c : colors) r.materials.emplace_back(eng::Material{c});
        return r;
    }

    // Runs a frame (which renders it) and reads its pixels.
    void draw() {
        // The step of 1/60 s is also what timed debug shapes age by in each draw().
        world->runFrame(1.0f / 60.0f);
        int w = 0, h = 0;
        // ASSERT macros return from the enclosing function, which has to be void, so the pixels
        // are handed over in pixels_ and not as a result.
        ASSERT_TRUE(renderer->readPixels(w, h, pixels_));
        ASSERT_EQ(w, kSize);
        ASSERT_EQ(h, kSize);
    }
    // Pixel at screen point (x, y), origin bottom-left.
    Rgb at(int x, int y) const {
        // Rows are stored top first with four bytes a pixel, so y is flipped: (2, 2) is in row 125
        // and starts at byte (125 * 128 + 2) * 4 = 64008. Both coordinates must lie in 0 to 127;
        // nothing checks them here.
        const size_t i = (static_cast<size_t>(kSize - 1 - y) * kSize + static_cast<size_t>(x)) * 4;
        return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
    }
    // Dropping the fraction picks the pixel that holds the point: 64.9 lies in pixel 64, which
    // spans 64 to 65.
    Rgb at(Vec3 screen) const { return at(static_cast<int>(screen.x), static_cast<int>(screen.y)); }

    static inline std::unique_ptr<eng::AppBackend> backend_;
    static inline std::string skipReason_;
    std::unique_ptr<eng::World> world;
    eng::GlRenderer* renderer = nullptr;
    eng::Camera* camera = nullptr;
    std::vector<uint8_t> pixels_;
};

TEST_F(RendererGl, PropertyBlocksColourTheSlotsTheyAreSetFor) {
    MeshRenderer& box = body(PrimitiveMesh::Box, {0, 0, 3}, {kRed, kBlue});
    // The front face is at depth 2.5, where a unit is 128 / (2 * 2.5 * tan 30°), about 44 pixels.
    // The box reaches about 22 pixels from the middle, so 12 up and 12 down are well inside its
    // two halves.
    const int top = kSize / 2 + 12, bottom = kSize / 2 - 12, mid = kSize / 2;
    draw();
    EXPECT_TRUE(near(at(mid, top), rgb(kRed))) << "part 0, the upper half, takes slot 0";
    EXPECT_TRUE(near(at(mid, bottom), rgb(kBlue)));
    EXPECT_TRUE(near(at(4, 4), kBlack)) << "background";

    eng::MaterialPropertyBlock b;
    b.SetColor("_BaseColor", kGreen);
    box.SetPropertyBlock(b, 0);
    draw();
    EXPECT_TRUE(near(at(mid, top), rgb(kGreen)));
    EXPECT_TRUE(near(at(mid, bottom), rgb(kBlue))) << "other slots keep their own colours";

    // The same block object is changed and set again, this time for the whole renderer. Slot 0
    // staying green also shows that the box does not follow later changes to b.
    b.SetColor("_BaseColor", kYellow);
    box.SetPropertyBlock(b);
    draw();
    EXPECT_TRUE(near(at(mid, top), rgb(kGreen))) << "the slot's block wins over the renderer's";
    EXPECT_TRUE(near(at(mid, bottom), rgb(kYellow)));

    // Setting an empty block takes the renderer-wide yellow away. Slot 0's green block stays, and
    // part 1, whose slot is gone, falls back to slot 0.
    box.materials.resize(1);
    box.SetPropertyBlock(eng::MaterialPropertyBlock{});
    draw();
    EXPECT_TRUE(near(at(mid, bottom), rgb(kGreen))) << "with one slot, both halves take it";
    EXPECT_EQ(renderer->stats().drawCalls, 1) << "and are drawn together";
}

TEST_F(RendererGl, HiddenDestroyedAndScaledAwayRenderersDrawNothing) {
    // Lit from the camera: the front face shows its full colour, the inside of
    // the box (were it drawn inside out) only the ambient part.
    eng::Light& light = world->createEntity("Light").addComponent<eng::Light>();
    // Together with the ambient 0.2 this makes exactly 1, so the front face shows red 255. Ambient
    // light alone would give 51, far outside the tolerance.
    light.intensity = 0.8f;
    light.ambientColor = {0.2f, 0.2f, 0.2f, 1};
    MeshRenderer& box = body(PrimitiveMesh::Box, {0, 0, 3}, {kRed});
    const int mid = kSize / 2;
    struct Step {
        const char* what;
        std::function<void()> act;
        bool visible;
    };
    // The steps share one box and run in order, each starting from the state the last one left.
    // Switching on again after each way of hiding shows that hiding is not final. A negative scale
    // reverses the triangles' winding, so culling has to follow it or the box turns inside out.
    const std::vector<Step> steps = {
        {"switched off", [&] { box.setEnabled(false); }, false},
        {"switched on", [&] { box.setEnabled(true); }, true},
        {"entity inactive", [&] { box.entity().setActive(false); }, false},
        {"entity active", [&] { box.entity().setActive(true); }, true},
        {"mirrored in depth", [&] { box.entity().setLocalScale({1, 1, -1}); }, true},
        {"scaled to nothing", [&] { box.entity().setLocalScale({0, 0, 0}); }, false},
        {"destroyed", [&] {
             // The step before left the scale at zero, which hides the box by itself; with the
             // size restored, only the destruction can explain an empty frame.
             box.entity().setLocalScale({1, 1, 1});
             world->destroyImmediate(box);
         }, false},
    };
    for (const Step& s : steps) {
        s.act();
        draw();
        EXPECT_TRUE(near(at(mid, mid), s.visible ? rgb(kRed) : kBlack)) << s.what;
        // The count tells a mesh that was skipped from one that was submitted but left no pixels.
        EXPECT_EQ(renderer->stats().meshesDrawn, s.visible ? 1 : 0) << s.what;
    }
}

TEST_F(RendererGl, SeeThroughSurfacesBlendFarthestFirst) {
    // Made nearest first, so drawing in creation order would show the far
    // colour on top.
    body(PrimitiveMesh::Sphere, {0, 0, 3}, {{1, 0, 0, 0.5f}});
    MeshRenderer& far = body(PrimitiveMesh::Sphere, {0, 0, 6}, {{0, 0, 1, 0.5f}});
    // The far sphere now spans depths 4.5 to 7.5 and the near one 2.5 to 3.5, so they do not
    // cross. Blended in the wrong order the middle would be about (64, 0, 128), with red and blue
    // swapped.
    far.entity().setLocalScale({3, 3, 3});
    draw();
    // red/2 + (blue/2 + black/2)/2
    EXPECT_TRUE(near(at(kSize / 2, kSize / 2), {128, 0, 64}, 3));
}

TEST_F(RendererGl, PixelsLandWhereTheCameraSaysTheyDo) {
    // Position and all three angles differ from zero, so a wrong sign or rotation order in either
    // the drawing or the camera's own projection moves the dot away from the expected point.
    camera->entity().setPosition({1, 2, -4});
    camera->entity().setEulerAngles({15, -20, 5});
    camera->fieldOfView = 50;
    const Entity& ce = camera->entity();
    // Off-centre points in view: right, up and ahead of the camera.
    for (const Vec3 o : {Vec3(0.8f, -0.5f, 4), Vec3(-1.0f, 0.6f, 6), Vec3(0.3f, 0.9f, 3)}) {
        // Built from the camera's own axes, so the point stays in view whatever the pose: at depth
        // 3 the view reaches 3 * tan 25° = 1.4 up, and the largest offset there is 0.9.
        const Vec3 p = ce.position() + ce.right() * o.x + ce.up() * o.y + ce.forward() * o.z;
        MeshRenderer& dot = body(PrimitiveMesh::Sphere, p, {kYellow});
        dot.entity().setLocalScale(Vec3(0.2f));
        draw();
        double sx = 0, sy = 0;
        int n = 0;
        // Averages the centres of the lit pixels, hence the 0.5, to find the middle of the dot to
        // a fraction of a pixel.
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (at(x, y).r > 128) sx += x + 0.5, sy += y + 0.5, ++n;
        const Vec3 s = camera->WorldToScreenPoint(p);
        // Stops before the division by n when the dot is missing.
        ASSERT_GT(n, 0) << "nothing drawn for the point, expected at " << s.x << ", " << s.y;
        EXPECT_NEAR(sx / n, s.x, 1.0);
        EXPECT_NEAR(sy / n, s.y, 1.0);
        // A dot left behind would pull the next point's average towards it.
        world->destroyImmediate(dot.entity());
    }
}

TEST_F(RendererGl, BlobShadowDarkensTheGroundUnderABody) {
    camera->entity().setPosition({0, 6, 0});
    camera->entity().setEulerAngles({90, 0, 0});  // straight down
    MeshRenderer& ground = body(PrimitiveMesh::Plane, {0, 0, 0}, {kGrey});
    ground.entity().setLocalScale({20, 1, 20});
    // High enough that the ball does not hide the middle of its own shadow.
    MeshRenderer& ball = body(PrimitiveMesh::Sphere, {2, 2.5f, 0}, {kRed});
    // The line of sight to this point passes the ball's height of 2.5 at x = 2 * 3.5 / 6 = 1.17.
    // That is 0.83 from the ball's centre and so clear of its radius of 0.5.
    const Vec3 under = camera->WorldToScreenPoint({2, 0, 0});
    const Vec3 away = camera->WorldToScreenPoint({-2, 0, 0});
    draw();
    EXPECT_TRUE(near(at(under), rgb(kGrey))) << "no shadow unless asked for";
    ball.castBlobShadow = true;
    draw();
    EXPECT_LT(at(under).r, 100) << "the shadow's core";
    EXPECT_TRUE(near(at(away), rgb(kGrey)));
    // One shadow for two meshes: the ground has not asked for one.
    EXPECT_EQ(renderer->stats().shadowsDrawn, 1);
    // This is above the camera at height 6, which looks down, so the ball itself is out of view
    // and only a shadow could still change the pixel.
    ball.entity().setPosition({2, 9, 0});
    draw();
    EXPECT_TRUE(near(at(under), rgb(kGrey))) << "too high above the ground to cast one";
}

TEST_F(RendererGl, LinesAreRibbonsOfTheirWidthInWorldOrLocalSpace) {
    Entity& e = world->createEntity("Rope");
    eng::LineRenderer& line = e.addComponent<eng::LineRenderer>();
    line.positions = {{-1, 0, 3}, {1, 0, 3}};
    line.width = 0.2f;
    line.color = kGreen;
    // At depth 3 the view is 2 * 3 * tan(30°) units high: 0.2 units is about 7 pixels.
    const float pixelsPerUnit = kSize / (2 * 3 * std::tan(30 * eng::kDeg2Rad));
    // A unit is about 37 pixels here, so half the width is 3.7 and is cut to 3. The checks at 2
    // and 5 pixels from the middle fall on either side of the edge.
    const int mid = kSize / 2, halfWidthPx = static_cast<int>(0.1f * pixelsPerUnit);
    draw();
    EXPECT_TRUE(near(at(mid, mid), rgb(kGreen)));
    EXPECT_TRUE(near(at(mid, mid + halfWidthPx - 1), rgb(kGreen)));
    EXPECT_TRUE(near(at(mid, mid + halfWidthPx + 2), kBlack));
    EXPECT_TRUE(near(at(mid + static_cast<int>(1.2f * pixelsPerUnit), mid), kBlack)) << "past the line's end";

    // The points now count from the entity, so lifting it by 1 moves the ribbon up about 37 pixels
    // and leaves the middle empty.
    line.useWorldSpace = false;
    e.setPosition({0, 1, 0});
    draw();
    EXPECT_TRUE(near(at(mid, mid), kBlack));
    EXPECT_TRUE(near(at(mid, mid + static_cast<int>(pixelsPerUnit)), rgb(kGreen))) << "moved with its entity";
}

TEST_F(RendererGl, DebugShapesShowOnlyWhileDebugDrawingIsOnAndExpire) {
    const int mid = kSize / 2;
    eng::DebugDraw::sphere({0, 0, 3}, 0.5f, kRed);
    draw();
    EXPECT_TRUE(near(at(mid, mid), kBlack)) << "debug drawing is off";
    EXPECT_TRUE(eng::DebugDraw::shapes().empty()) << "a one-frame shape expires even when not drawn";

    world->debugDraw = true;
    eng::DebugDraw::sphere({0, 0, 3}, 0.5f, kRed);
    // Half a unit below the middle, so the line cannot colour the pixel that the sphere is judged
    // by.
    eng::DebugDraw::line({-1, -0.5f, 3}, {1, -0.5f, 3}, kGreen, 0.05f);
    draw();
    EXPECT_TRUE(near(at(mid, mid), rgb(kRed)));
    EXPECT_EQ(renderer->stats().debugShapes, 2);
    draw();
    EXPECT_TRUE(near(at(mid, mid), kBlack)) << "the sphere lasted one frame";
    EXPECT_EQ(renderer->stats().debugShapes, 1) << "the line lasts 0.05 s";
    // The line's 0.05 s are three steps of 1/60 s, and two have been drawn. Three more go past the
    // end however the last step rounds.
    for (int i = 0; i < 3; ++i) draw();
    EXPECT_EQ(renderer->stats().debugShapes, 0);
}

// Everything the renderer draws, recorded again each frame as game code does.
class EveryFrameShapes : public eng::Component {
public:
    void Update() override {
        eng::DebugDraw::line({-1, 0, 3}, {1, 1, 3}, {1, 1, 1, 1});
        eng::DebugDraw::wireSphere({0, 0, 4}, 0.5f);
        eng::DebugDraw::sphere({0.5f, 0, 4}, 0.2f);
        auto& quads = eng::UiDrawList::current().quads;
        // clear() keeps the vector's capacity, so once it has held 20 quads, refilling it needs no
        // memory.
        quads.clear();
        for (int i = 0; i < 20; ++i) {
            UiQuad q;
            q.center = {10.0f + static_cast<float>(i) * 4, 20};
            q.size = {8, 8};
            q.shape = i % 2 ? UiShape::Circle : UiShape::RoundedRect;
            quads.push_back(q);
        }
    }
};

TEST_F(RendererGl, SteadyFramesAllocateNothing) {
    if (!alloc_counter::available()) GTEST_SKIP() << "allocation counting is off in sanitizer builds";
    world->debugDraw = true;
    body(PrimitiveMesh::Plane, {0, -1, 5}, {kGrey}).entity().setLocalScale({10, 1, 10});
    body(PrimitiveMesh::Capsule, {0, 0, 5}, {kRed, kBlue}).castBlobShadow = true;
    // Half transparent, so the sorted blending is part of the measured frame too.
    body(PrimitiveMesh::Sphere, {1, 0, 4}, {{0, 1, 0, 0.5f}});
    eng::MaterialPropertyBlock b;
    b.SetColor("_BaseColor", kYellow);
    MeshRenderer& tinted = body(PrimitiveMesh::Cone, {-1, 0, 4}, {kGreen});
    Entity& rope = world->createEntity("Rope");
    eng::LineRenderer& line = rope.addComponent<eng::LineRenderer>();
    line.positions = {{-1, 0, 3}, {0, 1, 3}, {1, 0, 3}};
    rope.addComponent<EveryFrameShapes>();
    tinted.SetPropertyBlock(b, 0);
    // Warm-up: caches and reused buffers may grow in these frames, outside the count.
    for (int i = 0; i < 5; ++i) draw();

    alloc_counter::start();
    for (int i = 0; i < 10; ++i) {
        tinted.SetPropertyBlock(b, 0);  // recolouring each frame, as tweens do
        // Not draw(), which would count reading the pixels back as well.
        world->runFrame(1.0f / 60.0f);
    }
    EXPECT_EQ(alloc_counter::stop(), 0u);
    // The counts prove that the measured frames were full; a frame that drew nothing would also
    // allocate nothing.
    EXPECT_EQ(renderer->stats().meshesDrawn, 4);
    EXPECT_EQ(renderer->stats().uiQuads, 20);
}

// ---- the interface pass --------------------------------------------------------

struct UiCase {
    const char* name;
    UiQuad quad;
    // Added to the frame's centre at 64, so offsets have to stay between -64 and 63 to hit the
    // frame.
    std::vector<Vec2> inside, outside;  // pixels from the quad's centre
};
// GoogleTest finds this by argument type; without it a failing case would be shown as raw bytes.
void PrintTo(const UiCase& c, std::ostream* os) { *os << c.name; }

// A yellow square from 14 to 114 on both axes. The corner radius and thickness are set for each
// shape, so a case names just what it is about. With radius 30 the corner's arc is centred at (20,
// 20), and the point (47, 47) is 38 away from it and so outside.
UiQuad quad(UiShape shape, eng::UiFill fill = eng::UiFill::None, float amount = 1, uint8_t origin = 0,
            bool clockwise = true) {
    UiQuad q;
    q.center = {kSize / 2.0f, kSize / 2.0f};
    q.size = {100, 100};
    q.color = {1, 1, 0, 1};
    q.shape = shape;
    q.fill = fill;
    q.fillAmount = amount;
    q.fillOrigin = origin;
    q.fillClockwise = clockwise;
    q.cornerRadius = 30;
    q.thickness = 0.3f;
    return q;
}

UiQuad rotatedBar() {
    UiQuad q = quad(UiShape::Rect);
    q.size = {100, 20};
    // A quarter turn in radians. The bar becomes 20 wide and 100 high, so (0, 40) is covered and
    // (40, 0) is not; a square would look the same turned or not.
    q.rotation = 1.5707964f;
    return q;
}

class RendererUi : public RendererGl, public ::testing::WithParamInterface<UiCase> {};

TEST_P(RendererUi, ShapesAndFillsCoverTheirPixels) {
    const UiCase& c = GetParam();
    // A glyph atlas whose left half is ink.
    static const uint8_t atlas[4 * 4] = {255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0};
    // The font refers to the static array, which is why the array outlives the test. Only the
    // glyph case depends on it.
    eng::UiDrawList::current().font = {atlas, 4, 4, 1};
    eng::UiDrawList::current().quads = {c.quad};
    draw();
    const Vec2 centre(kSize / 2.0f, kSize / 2.0f);
    for (Vec2 p : c.inside)
        EXPECT_TRUE(near(at(static_cast<int>(centre.x + p.x), static_cast<int>(centre.y + p.y)), {255, 255, 0}))
            << "(" << p.x << ", " << p.y << ") should be covered";
    for (Vec2 p : c.outside)
        EXPECT_TRUE(near(at(static_cast<int>(centre.x + p.x), static_cast<int>(centre.y + p.y)), kBlack))
            << "(" << p.x << ", " << p.y << ") should be empty";
}

using eng::UiFill;
// The points pin down where a fill starts and which way it goes. A vertical fill of 0.3 from the
// top covers heights 20 to 50, so (0, 40) is in and (0, 0) is out. A quarter of Radial360 from the
// bottom covers the lower left when clockwise and the lower right otherwise. Radial180 turns about
// the middle of the bottom edge and Radial90 about the lower left corner, where half of it ends on
// the diagonal. An amount of 0 must leave nothing, not even a thin edge.
INSTANTIATE_TEST_SUITE_P(
    Renderer, RendererUi,
    ::testing::Values(
        UiCase{"Rect", quad(UiShape::Rect), {{0, 0}, {45, 45}, {-45, -45}}, {{55, 0}, {0, -55}}},
        UiCase{"RoundedRect", quad(UiShape::RoundedRect), {{0, 0}, {47, 0}, {0, -47}}, {{47, 47}, {-47, -47}}},
        UiCase{"Circle", quad(UiShape::Circle), {{0, 0}, {45, 0}, {0, -45}}, {{40, 40}, {-40, -40}}},
        UiCase{"Ring", quad(UiShape::Ring), {{42, 0}, {0, -42}}, {{0, 0}, {25, 0}, {40, 40}}},
        UiCase{"HandPointer", quad(UiShape::HandPointer), {{-7, 30}, {5, -25}}, {{40, 40}, {-40, 40}}},
        UiCase{"Glyph", quad(UiShape::Glyph), {{-40, 0}, {-30, 30}}, {{40, 0}, {30, -30}}},
        UiCase{"HorizontalFromLeft", quad(UiShape::Rect, UiFill::Horizontal, 0.5f, 0), {{-25, 0}}, {{25, 0}}},
        UiCase{"HorizontalFromRight", quad(UiShape::Rect, UiFill::Horizontal, 0.5f, 1), {{25, 0}}, {{-25, 0}}},
        UiCase{"VerticalFromTop", quad(UiShape::Rect, UiFill::Vertical, 0.3f, 1), {{0, 40}}, {{0, 0}, {0, -40}}},
        UiCase{"EmptyFill", quad(UiShape::Rect, UiFill::Vertical, 0, 0), {}, {{0, 0}, {0, -45}, {0, 45}}},
        UiCase{"Radial360Clockwise", quad(UiShape::Rect, UiFill::Radial360, 0.25f, 0, true), {{-25, -25}},
               {{25, -25}, {-25, 25}, {25, 25}}},
        UiCase{"Radial360CounterClockwise", quad(UiShape::Rect, UiFill::Radial360, 0.25f, 0, false), {{25, -25}},
               {{-25, -25}, {-25, 25}}},
        UiCase{"Radial360FromTopOfACircle", quad(UiShape::Circle, UiFill::Radial360, 0.5f, 2, true),
               {{20, 10}, {20, -10}}, {{-20, 10}, {-20, -10}, {40, 40}}},
        UiCase{"Radial180FromBottom", quad(UiShape::Rect, UiFill::Radial180, 0.5f, 0, true), {{-25, 10}},
               {{25, 10}}},
        UiCase{"Radial90FromBottomLeft", quad(UiShape::Rect, UiFill::Radial90, 0.5f, 0, true), {{-40, 30}},
               {{30, -40}}},
        UiCase{"Rotated", rotatedBar(), {{0, 40}, {0, -40}}, {{40, 0}, {-40, 0}}}),
    gstest::CaseName{});

TEST_F(RendererGl, LaterQuadsDrawOverEarlierOnesAndAlphaBlends) {
    UiQuad back = quad(UiShape::Rect);
    back.color = {0, 0, 1, 1};
    UiQuad front = quad(UiShape::Rect);
    // Reaches 20 pixels from the middle, so 30 to the right shows the back quad alone.
    front.size = {40, 40};
    front.color = {1, 0, 0, 0.5f};
    eng::UiDrawList::current().quads = {back, front};
    MeshRenderer& box = body(PrimitiveMesh::Box, {0, 0, 3}, {kGreen});
    // The front face at depth 2.5 reaches 1.5 from the middle where the view reaches 1.44, so
    // green fills the frame and any hole in the quads would show it.
    box.entity().setLocalScale({3, 3, 1});
    draw();
    EXPECT_TRUE(near(at(kSize / 2, kSize / 2), {128, 0, 128}, 3)) << "over the blue quad, over the scene";
    EXPECT_TRUE(near(at(kSize / 2 + 30, kSize / 2), {0, 0, 255}));
    EXPECT_TRUE(near(at(2, 2), rgb(kGreen))) << "the scene where no quad is";
}

}  // namespace
