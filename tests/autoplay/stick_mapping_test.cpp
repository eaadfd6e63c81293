// The autoplay player's drag for a world direction, put through scene 0's own
// joystick and controller: the character must walk the way it was sent. The
// directions keep within the rope's reach of level 1's hook, north-east of the
// start (walking away from it, the taut rope holds the character back).
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "autoplay/autoplay_scene.h"
#include "autoplay/stick_mapping.h"
#include "common/case_name.h"
#include "player/player_controller.h"
#include "ui/scene_zero_fixture.h"

namespace {

// A stick of length 1, such as (0.6, 0.8), is a full push: with a range of 110 and 0.5 pixels a
// unit the rim is 55 pixels out, and the drag goes kFullPushOvershoot times that. At 0.1 nothing
// is added: 0.1 * 110 * 0.5 = 5.5 pixels.
TEST(StickMapping, AFullPushDragsPastTheRimAndAPartialOneExactly) {
    const eng::Vec2 full = gs::StickMapping::DragOffset({0.6f, 0.8f}, 110, 0.5f);
    EXPECT_NEAR(glm::length(full), 110 * 0.5f * gs::StickMapping::kFullPushOvershoot, 1e-3f);
    EXPECT_NEAR(full.x / full.y, 0.75f, 1e-5f);
    EXPECT_NEAR(glm::length(gs::StickMapping::DragOffset({0.1f, 0}, 110, 0.5f)), 5.5f, 1e-4f);
    EXPECT_EQ(gs::StickMapping::StickFor({0, 3, 0}), eng::Vec2(0, 0)) << "straight up has no way on the ground";
}

// `world` need be neither flat nor of unit length: the test drops its y and normalizes what is
// left, so (3, 2, -1) is expected to walk along about (0.95, 0, -0.32).
struct DirectionCase {
    const char* name;
    eng::Vec3 world;
};
void PrintTo(const DirectionCase& c, std::ostream* os) { *os << c.name; }

class StickThroughTheJoystick : public gstest::SceneZero, public ::testing::WithParamInterface<DirectionCase> {};

TEST_P(StickThroughTheJoystick, WalksTheCharacterTheWayItWasSent) {
    press(screen<gs::LevelStartUI>().startButton);
    gs::PlayerController* player = gs::PlayerController::instance.get();
    ASSERT_TRUE(player && player->controllerEnabled);

    gs::AutoplayScene scene;
    scene.Refresh(*world, 0);
    const float perUnit = scene.JoystickPixelsPerUnit();
    EXPECT_NEAR(perUnit, 0.5f, 1e-4f) << "scene 0's interface at 540x960";
    const auto at = scene.JoystickPoint(100);
    ASSERT_TRUE(at) << "somewhere to press the joystick";

    const eng::Vec3 dir = GetParam().world;
    // The press gets a frame of its own before the drag, so the joystick sees where the finger
    // went down before it moves. The offset is added to that same point.
    eng::Input::pointerDown(*at);
    step();
    eng::Input::pointerMove(*at + gs::StickMapping::DragOffset(gs::StickMapping::StickFor(dir), scene.JoystickRange(),
                                                               perUnit));
    step();
    const eng::Vec3 want = glm::normalize(eng::Vec3(dir.x, 0, dir.z));
    EXPECT_NEAR(glm::length(player->moveInput), 1.0f, 1e-4f) << "a full push";
    EXPECT_NEAR(glm::dot(player->moveInput, want), 1.0f, 1e-4f) << "the stick reads as the direction sent";

    // Measured only once the stick has been read. Height is dropped, as only the way over the
    // ground counts, and at least half a unit must be covered before the direction means anything.
    // A dot product of 0.98 allows about 11 degrees off.
    const eng::Vec3 from = player->entity().position();
    step(30);
    eng::Vec3 walked = player->entity().position() - from;
    walked.y = 0;
    ASSERT_GT(glm::length(walked), 0.5f);
    EXPECT_GT(glm::dot(glm::normalize(walked), want), 0.98f) << "and the character walks that way";
    eng::Input::pointerUp();
    step();
}

// East and North would show swapped or mirrored axes, the slanting ones a wrong angle.
INSTANTIATE_TEST_SUITE_P(Autoplay, StickThroughTheJoystick,
                         ::testing::Values(DirectionCase{"East", {1, 0, 0}}, DirectionCase{"North", {0, 0, 1}},
                                           DirectionCase{"NorthNorthWest", {-0.3f, 0, 1}},
                                           DirectionCase{"SteepEastSouthEast", {3, 2, -1}}),
                         gstest::CaseName());

}  // namespace
