// Cameras without a renderer: conversions between world and screen points
// (pixels from the bottom-left, z the depth along the camera's forward axis),
// and which camera is the main one.
#include "platform/render/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/case_name.h"
#include "platform/base/screen.h"
#include "platform/scene/data_error.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/world.h"

namespace {

using eng::Camera;
using eng::Entity;
using eng::Vec3;
using eng::World;

// Checks screen conversions, the choice of the main camera and the validation of clip planes, with
// no picture drawn. The fixture fixes the screen at 540 x 960, so expected pixels can be written
// as plain numbers, and places cameras in its own world. Conversions are compared with points
// built from the entity's axes, while Camera::main() is asked again after each change to tags,
// activity or lifetime. The clip plane cases need no fixture, as they only validate scene text.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The screen size is static state shared by the whole process, so it is saved here and put
        // back in TearDown; otherwise later tests would run with this size.
        savedW_ = eng::Screen::width;
        savedH_ = eng::Screen::height;
        eng::Screen::width = 540;
        eng::Screen::height = 960;
    }
    void TearDown() override {
        eng::Screen::width = savedW_;
        eng::Screen::height = savedH_;
    }

    // Angles are in degrees. The lens fields stay at their defaults unless a test sets them, and
    // the default tag does not mark the camera as main.
    Camera& makeCamera(Vec3 position, Vec3 euler, const char* tag = "Untagged") {
        Entity& e = world.createEntity("Camera");
        e.setTag(tag);
        e.setPosition(position);
        e.setEulerAngles(euler);
        return e.addComponent<Camera>();
    }

    World world;

private:
    int savedW_ = 0, savedH_ = 0;
};

void expectNear(Vec3 actual, Vec3 expected, float tol) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// One camera pose and lens. The field of view is the full vertical angle in degrees and has no
// effect on the orthographic case.
struct Placement {
    const char* name;
    Vec3 position, euler;
    float fieldOfView;
    bool orthographic;
};
void PrintTo(const Placement& c, std::ostream* os) { *os << c.name; }

class CameraPlacements : public CameraTest, public ::testing::WithParamInterface<Placement> {};

// For every placement: points in front of the camera go to the screen and
// back, z is their depth along forward, and the screen's edges sit where the
// vertical field of view and the aspect put them, right and up included.
TEST_P(CameraPlacements, ConvertsBothWaysAndFramesTheView) {
    const Placement& pl = GetParam();
    Camera& cam = makeCamera(pl.position, pl.euler);
    cam.fieldOfView = pl.fieldOfView;
    cam.orthographic = pl.orthographic;
    cam.orthographicSize = 4;
    const Entity& e = cam.entity();
    // Expected points are built from the entity's own axes, not from the camera's conversions, so
    // an error there cannot cancel itself out.
    const Vec3 f = e.forward(), r = e.right(), u = e.up();

    // Each offset is (right, up, forward) from the camera, so its z is also the expected screen
    // depth. Depths run from 0.5 to 40.
    for (const Vec3 offset : {Vec3(0, 0, 5), Vec3(1.5f, -2, 12), Vec3(-3, 1, 0.5f), Vec3(0.2f, 0.3f, 40)}) {
        const Vec3 world = pl.position + r * offset.x + u * offset.y + f * offset.z;
        const Vec3 screen = cam.WorldToScreenPoint(world);
        EXPECT_NEAR(screen.z, offset.z, 1e-3f);
        expectNear(cam.ScreenToWorldPoint(screen), world, 2e-3f);
    }

    const float depth = 7;
    // Half the view's height at this depth: for 60 degrees, 7 * tan(30) = 4.04, and the width
    // follows as 4.04 * 540 / 960 = 2.27. An orthographic view has the same 4 at any depth.
    const float halfH = pl.orthographic ? 4.0f : depth * std::tan(pl.fieldOfView * 0.5f * eng::kDeg2Rad);
    const float halfW = halfH * 540.0f / 960.0f;
    const Vec3 ahead = pl.position + f * depth;
    expectNear(cam.WorldToScreenPoint(ahead), Vec3(270, 480, depth), 1e-2f);
    expectNear(cam.WorldToScreenPoint(ahead + u * halfH), Vec3(270, 960, depth), 1e-2f);
    expectNear(cam.WorldToScreenPoint(ahead + r * halfW), Vec3(540, 480, depth), 1e-2f);
    // Pixel (0, 0) is the bottom-left corner, so this one point checks the sign of both axes.
    expectNear(cam.ScreenToWorldPoint(Vec3(0, 0, depth)), ahead - r * halfW - u * halfH, 1e-3f);
}

// Looking straight down puts forward parallel to the world's vertical, where an up axis derived
// from the world's up would break down. The rolled case catches conversions that ignore rotation
// about the forward axis.
INSTANTIATE_TEST_SUITE_P(Camera, CameraPlacements,
                         ::testing::Values(Placement{"AtTheOrigin", {0, 0, 0}, {0, 0, 0}, 60, false},
                                           Placement{"BehindAndAboveLookingDown", {0, 5, -9}, {25, 0, 0}, 60, false},
                                           Placement{"PitchedTurnedAndRolled", {3, 2, 1}, {-10, 135, 20}, 40, false},
                                           Placement{"StraightDown", {0, 10, 0}, {90, 0, 0}, 75, false},
                                           Placement{"Orthographic", {-2, 1, 4}, {0, 200, 0}, 60, true}),
                         gstest::CaseName{});

TEST_F(CameraTest, PerspectiveDepthZeroIsTheCameraAndOrthographicIsItsPlane) {
    Camera& cam = makeCamera({1, 2, 3}, {0, 90, 0});
    // At depth 0 a perspective view has shrunk to a point, so an arbitrary pixel must give the
    // camera's position.
    expectNear(cam.ScreenToWorldPoint(Vec3(10, 900, 0)), Vec3(1, 2, 3), 1e-5f);
    cam.orthographic = true;
    cam.orthographicSize = 5;
    // The middle of the screen at depth 0 is the camera; the top edge is
    // orthographicSize above it, whatever the depth.
    expectNear(cam.ScreenToWorldPoint(Vec3(270, 480, 0)), Vec3(1, 2, 3), 1e-5f);
    expectNear(cam.ScreenToWorldPoint(Vec3(270, 960, 0)), Vec3(1, 7, 3), 1e-4f);
    // With a yaw of 90 the camera looks along +x, so adding 30 to x changes only the depth and the
    // point stays on the top edge.
    EXPECT_NEAR(cam.WorldToScreenPoint(Vec3(1, 7, 3) + Vec3(30, 0, 0)).y, 960, 1e-2f);
}

TEST_F(CameraTest, ScaledRigDoesNotScaleThePicture) {
    Entity& rig = world.createEntity("Rig");
    rig.setLocalScale({3, 3, 3});
    Camera& cam = makeCamera({0, 0, 0}, {0, 0, 0});
    // The camera now sits under a scale of 3. If that reached the view transform, the point 10
    // ahead would come out at a depth of 3.33.
    cam.entity().setParent(&rig, false);
    const Vec3 p(0, 0, 10);
    expectNear(cam.WorldToScreenPoint(p), Vec3(270, 480, 10), 1e-3f);
    // Relies on the default vertical field of view being 60 degrees: the top edge at depth 10 is
    // 10 * tan(30) = 5.77 up.
    expectNear(cam.ScreenToWorldPoint(Vec3(270, 960, 10)), Vec3(0, 10 * std::tan(30 * eng::kDeg2Rad), 10), 1e-3f);
}

TEST_F(CameraTest, MainIsTheFirstTaggedActiveCameraElseTheFirstActiveOne) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera& plain = makeCamera({0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(Camera::main(), &plain);
    Camera& tagged = makeCamera({0, 0, 0}, {0, 0, 0}, "MainCamera");
    Camera& tagged2 = makeCamera({0, 0, 0}, {0, 0, 0}, "MainCamera");
    // The tag outranks creation order, as the untagged camera is older; between two tagged ones
    // the earlier wins.
    EXPECT_EQ(Camera::main(), &tagged);

    tagged.setEnabled(false);
    EXPECT_EQ(Camera::main(), &tagged2);
    tagged2.entity().setActive(false);
    EXPECT_EQ(Camera::main(), &plain);
    // No candidate is left after this: one tagged camera is disabled and the other sits on an
    // inactive entity.
    world.destroyImmediate(plain.entity());
    EXPECT_EQ(Camera::main(), nullptr);

    tagged.setEnabled(true);
    EXPECT_EQ(Camera::main(), &tagged);
    // Destroys the component but not its entity, so the search must drop the camera itself.
    world.destroyImmediate(tagged);
    EXPECT_EQ(Camera::main(), nullptr) << "a destroyed camera must not be found";
    tagged2.entity().setActive(true);
    EXPECT_EQ(Camera::main(), &tagged2);
}

TEST_F(CameraTest, CamerasOfAWorldThatIsGoneAreNotFound) {
    {
        // Its camera is found without a call to makeCurrent, and the closing brace destroys the
        // world while that camera still exists.
        World other;
        Entity& e = other.createEntity("Camera");
        e.addComponent<Camera>();
        EXPECT_NE(Camera::main(), nullptr);
    }
    // The fixture's world holds no camera, so anything found now would be left over from the
    // destroyed world.
    world.makeCurrent();
    EXPECT_EQ(Camera::main(), nullptr);
}

// The clip planes as data may give them: far beyond near always, near in front
// of a perspective camera, anywhere for an orthographic one.
struct ClipCase {
    const char* name;
    const char* fields;
    const char* badField;  // nullptr when the camera loads
};
void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

class CameraClipPlanes : public ::testing::TestWithParam<ClipCase> {};

TEST_P(CameraClipPlanes, FromData) {
    const ClipCase& c = GetParam();
    // The fields text is a complete JSON object, pasted in as the value of the component's fields.
    const std::string scene = std::string(R"({"entities": [{"name": "Cam", "components": [{"type": "Camera", "fields": )") +
                              c.fields + "}]}]}";
    // Stays empty when validation accepts the scene, which is what the cases without a bad field
    // expect.
    std::string error;
    try {
        eng::validateSceneText("scenes/cam.json", scene);
    } catch (const eng::DataError& e) {
        error = e.what();
    }
    if (!c.badField) {
        EXPECT_EQ(error, "");
        return;
    }
    // The message must give the whole path of entity, component and field, so that whoever edits
    // the data can find the spot.
    EXPECT_NE(error.find(std::string("entity \"Cam\": component Camera: field \"") + c.badField + "\""),
              std::string::npos)
        << error;
}

// Equal planes are rejected as well as reversed ones, and the error names the far plane in both
// cases. A near plane of 0 fails for perspective but loads for orthographic, which also takes -5.
INSTANTIATE_TEST_SUITE_P(
    Cases, CameraClipPlanes,
    ::testing::Values(ClipCase{"PerspectiveNearAtTheEye", R"({"nearClipPlane": 0})", "nearClipPlane"},
                      ClipCase{"FarAtNear", R"({"nearClipPlane": 2, "farClipPlane": 2})", "farClipPlane"},
                      ClipCase{"FarBeforeNear", R"({"nearClipPlane": 5, "farClipPlane": 1})", "farClipPlane"},
                      ClipCase{"OrthographicNearAtTheEye", R"({"orthographic": true, "nearClipPlane": 0})", nullptr},
                      ClipCase{"OrthographicNearBehind",
                               R"({"orthographic": true, "nearClipPlane": -5, "farClipPlane": 10})", nullptr}),
    gstest::CaseName{});

}  // namespace
