// The level start screen on scene 0: its label, the drag tutorial's loop, and
// the two ways a level starts (the start button, a first touch beside it),
// each reporting one start.
#include "ui/level_start_ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/game_events.h"
#include "core/player_data_codec.h"
#include "platform/io/file_system.h"
#include "player/player_controller.h"
#include "ui/scene_zero_fixture.h"
#include "ui/virtual_hand.h"

namespace {

using gs::LevelStartUI;

class LevelStartScreen : public gstest::SceneZero {
protected:
    LevelStartUI& start() { return screen<LevelStartUI>(); }
    eng::Vec2 handAt() { return start().hand->AnchoredPosition(); }
    bool handShown() { return start().hand->handImage->enabled(); }

    void expectStartedOnceAndHidden() {
        EXPECT_EQ(analytics("start"), 1) << "one level, one start in the outbox";
        EXPECT_EQ(log.count("Evento: level started 0"), 1);
        EXPECT_FALSE(shown(start().canvas));
        EXPECT_TRUE(gs::PlayerController::instance->controllerEnabled);
    }
};

TEST_F(LevelStartScreen, NamesTheLevelCountingFromOneWhileTheOtherScreensAreHidden) {
    for (const int level : {0, 4}) {
        SCOPED_TRACE(level);
        quit();
        gs::PlayerData saved;
        saved.currentLevel = level;
        std::string error;
        ASSERT_TRUE(eng::fs::writeAtomic(data.file("playerData.dat"), gs::EncodePlayerData(saved), error)) << error;
        loadScene("scenes/main.json");
        step(2);
        EXPECT_EQ(start().levelLabel->text, "LEVEL " + std::to_string(level + 1));
        EXPECT_TRUE(shown(start().canvas));
        EXPECT_TRUE(handShown());
        EXPECT_FALSE(shown(screen<gs::LevelCompleted>().canvas));
        EXPECT_FALSE(shown(screen<gs::GameOverUI>().canvas));
    }
}

TEST_F(LevelStartScreen, APressOnTheStartButtonStartsTheLevelOnce) {
    eng::RectTransform& stick = *gs::PlayerController::instance->joystick->_background;
    const eng::Vec2 rest = stick.anchoredPosition();
    const eng::Vec3 button = start().startButton->entity().getComponent<eng::RectTransform>()->position();
    eng::Input::pointerDown({button.x, button.y});
    step();
    EXPECT_EQ(stick.anchoredPosition(), rest) << "the press the button takes never reaches the joystick";
    eng::Input::pointerUp();
    step();
    expectStartedOnceAndHidden();

    tap({270, 300});  // the player's first touch of the stick after the button
    EXPECT_EQ(analytics("start"), 1) << "the level had started already";
    EXPECT_EQ(log.count("Evento: level started 0"), 1);
}

TEST_F(LevelStartScreen, AFirstTouchBesideTheButtonStartsTheLevelOnce) {
    const eng::Vec3 button = start().startButton->entity().getComponent<eng::RectTransform>()->position();
    tap({270, 860});  // over the title and the hint, which let touches through
    expectStartedOnceAndHidden();

    tap({button.x, button.y});  // where the button was: the hidden screen takes nothing
    tap({270, 300});
    EXPECT_EQ(analytics("start"), 1);
}

TEST_F(LevelStartScreen, RepeatedStartsLeaveTheScreenHiddenAndTheTutorialStopped) {
    start().StartButton();
    start().StartButton();  // a second press before the screen was hidden
    EXPECT_EQ(analytics("start"), 1);
    gs::GameEvents::InvokeLevelStartedEvent();  // someone else raises it again
    step(200);
    EXPECT_FALSE(shown(start().canvas));
    EXPECT_FALSE(handShown());
    EXPECT_FALSE(start().hand->tapImage->enabled());
    EXPECT_FALSE(start().hand->lineImage->enabled());
    const eng::Vec2 still = handAt();
    step(60);
    EXPECT_EQ(handAt(), still) << "the tutorial still runs";
}

TEST_F(LevelStartScreen, TheTutorialDragsDownLeftAndReturnsHalfASecondAfterEachRelease) {
    const eng::Vec2 from = start().startingPos;
    const eng::Vec2 to = from + eng::Vec2(-212.132f, -212.132f);  // 300 units at -135°
    auto at = [&](eng::Vec2 p) { return std::abs(handAt().x - p.x) < 0.01f && std::abs(handAt().y - p.y) < 0.01f; };
    // Frames at which the hand arrives at the drag's end and is back home.
    int arrived[2] = {-1, -1};
    int home[2] = {-1, -1};
    int drag = 0;
    for (int frame = 0; frame < 330 && drag < 2; ++frame) {
        step();
        if (arrived[drag] < 0 && at(to)) arrived[drag] = frame;
        if (arrived[drag] >= 0 && at(from)) home[drag++] = frame;
    }
    ASSERT_EQ(drag, 2) << "two whole drags in 5.5 s";
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // The release (0.3 s), then the rest (0.5 s), at 60 frames a second.
        // A tween first runs in the frame after it is made and a task resumes
        // in the frame after the tween it waits for ends, so each step of the
        // chain may add a frame.
        EXPECT_NEAR(home[i] - arrived[i], 48, 4);
    }
    // One round: press 0.5 s, slide 1 s, release 0.3 s, rest 0.5 s.
    EXPECT_NEAR(home[1] - home[0], 138, 4);
}

}  // namespace
