// The camera rig's follow: settling, angle smoothing as plain numbers, and
// the time step it advances by.
#include "player/camera_controller.h"

#include <gtest/gtest.h>

#include "common/scene_fixture.h"
#include "platform/base/time.h"
#include "platform/scene/entity.h"
#include "platform/scene/world.h"

namespace {

// Drives the controller by calling FixedUpdate directly, without stepping the world, so the time
// values set here stay as they are for each step.
class CameraControllerTest : public gstest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        eng::World& w = newWorld();
        player = &w.createEntity("Player");
        rig = &w.createEntity("Rig");
        cam = &rig->addComponent<gs::CameraController>();
        cam->player = player;
        eng::Time::timeScale = 1;
        eng::Time::unscaledDeltaTime = 1.0f / 60.0f;
    }
    void TearDown() override {
        eng::Time::timeScale = 1;
        SceneFixture::TearDown();
    }
    // At the 1/60 s set in SetUp, 5 steps cover about 0.08 s and 600 cover 10 s.
    void physicsSteps(int n) {
        for (int i = 0; i < n; ++i) cam->FixedUpdate();
    }
    eng::Entity* player = nullptr;
    eng::Entity* rig = nullptr;
    gs::CameraController* cam = nullptr;
};

TEST_F(CameraControllerTest, SettlesOnAStillPlayer) {
    player->setPosition(eng::Vec3(4, 0, -3));
    physicsSteps(5);
    // The player stands 5 units from the rig's start at the origin, so the two bounds ask for some
    // movement but not an arrival.
    const eng::Vec3 early = rig->position();
    EXPECT_GT(glm::length(early), 0.1f);
    EXPECT_LT(glm::length(early - player->position()), 4.9f) << "smoothed, not jumped";
    physicsSteps(600);
    EXPECT_NEAR(glm::length(rig->position() - player->position()), 0, 1e-3f);
    EXPECT_NEAR(glm::length(cam->positionVelocity), 0, 1e-2f);
}

TEST_F(CameraControllerTest, AdvancesByUnscaledFrameTimeWhateverTheTimeScale) {
    player->setPosition(eng::Vec3(5, 0, 0));
    eng::Time::timeScale = 0.1f;
    // No frame runs to derive deltaTime from the scale, so it is set by hand. A follow that used
    // it would cover a tenth of the time and end short of the second run.
    eng::Time::deltaTime = eng::Time::unscaledDeltaTime * 0.1f;
    physicsSteps(10);
    const float scaledRun = rig->position().x;

    rig->setPosition(eng::Vec3(0));
    // The smoothing carries its velocity from step to step, so the position alone would not give
    // the second run the same start.
    cam->positionVelocity = eng::Vec3(0);
    eng::Time::timeScale = 1;
    eng::Time::deltaTime = eng::Time::unscaledDeltaTime;
    physicsSteps(10);
    EXPECT_FLOAT_EQ(scaledRun, rig->position().x);

    // And the step is the frame time, not the fixed step: a longer frame moves further.
    rig->setPosition(eng::Vec3(0));
    cam->positionVelocity = eng::Vec3(0);
    // Ten steps now span 0.33 s instead of 0.17 s.
    eng::Time::unscaledDeltaTime = 1.0f / 30.0f;
    physicsSteps(10);
    EXPECT_GT(rig->position().x, scaledRun + 0.1f);
}

TEST_F(CameraControllerTest, FollowsRotationAsPlainNumbersTheLongWayRound) {
    cam->followPlayerRotation = true;
    rig->setEulerAngles(eng::Vec3(0, 359, 0));
    player->setEulerAngles(eng::Vec3(0, 1, 0));
    physicsSteps(8);
    // The short way, from 359 up to 361, would keep the yaw above 350 or below 2, so a value
    // between them proves the long way. The negative velocity confirms the direction.
    const float yaw = rig->eulerAngles().y;
    // Toward 1 from 359 as numbers goes down through 180, not across 0.
    EXPECT_LT(yaw, 350);
    EXPECT_GT(yaw, 2);
    EXPECT_LT(cam->rotationVelocity.y, 0);
    physicsSteps(600);
    EXPECT_NEAR(rig->eulerAngles().y, 1, 0.05f);

    cam->followPlayerRotation = false;
    player->setEulerAngles(eng::Vec3(0, 90, 0));
    physicsSteps(30);
    EXPECT_NEAR(rig->eulerAngles().y, 1, 0.05f) << "rotation follows only when asked";
}

}  // namespace
