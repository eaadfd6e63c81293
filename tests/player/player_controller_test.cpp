// The player controller on scene 0 with its real joystick, rope, level and
// store: the movement step, animation states, level events, purchases, the
// development keys and the first touch, which reaches the stick only through
// the interface and starts the level once.
#include "player/player_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "common/case_name.h"
#include "common/scene_fixture.h"
#include "core/game_events.h"
#include "core/level_info.h"
#include "core/save_load_manager.h"
#include "platform/anim/animator.h"
#include "platform/base/time.h"
#include "platform/input/input.h"
#include "platform/physics/motion_math.h"
#include "platform/scene/entity.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic_raycaster.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace {

using gs::PlayerController;
using gs::UpgradeType;

// Loads scene 0 anew for each test and takes the controller and the store from their singletons.
// Tests then call the controller's methods directly, raise game events or feed input and step
// frames, depending on how much of the path they cover.
class PlayerControllerTest : public gstest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        loadScene("scenes/main.json");
        step(2);
        pc = PlayerController::instance.get();
        ASSERT_NE(pc, nullptr);
        ASSERT_NE(pc->rb.get(), nullptr);
        ASSERT_NE(pc->cursor.get(), nullptr) << "the rope cursor must exist by the controller's creation hook";
        store = gs::SaveLoadManager::Instance.get();
        ASSERT_NE(store, nullptr);
    }
    // Waits until the tether has reached the hook and holds a loaded rope.
    void waitForRope() {
        // The tether arrives over several frames, so this polls for up to 120 of them and stops as
        // soon as a pin constraint batch exists.
        for (int i = 0; i < 120 && pc->rope->GetPinConstraints().batchCount() == 0; ++i) step();
        ASSERT_EQ(pc->rope->GetPinConstraints().batchCount(), 1);
    }
    eng::Animator& animator() { return *pc->fsm->anim; }

    // Both pointers are borrowed from the loaded scene, not owned, and are taken again in each
    // SetUp.
    PlayerController* pc = nullptr;
    gs::SaveLoadManager* store = nullptr;
};

// One stick length and what a single movement step must make of it. When moves is false the factor
// is not used.
struct MoveCase {
    const char* name;
    float stick;
    bool moves;
    float factor;  // the speed factor f the stick's length gives
};
// GoogleTest finds this overload by argument type and prints the case's name in its messages
// instead of the struct's raw bytes.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class MovementStep : public PlayerControllerTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MovementStep, SetsVelocityFromTheStickWithTheSpeedJumpAtPointTwo) {
    const MoveCase c = GetParam();
    pc->controllerEnabled = true;
    pc->moveInput = eng::Vec3(c.stick, 0, 0);
    // The vertical and z parts are not zero, so the test can tell a velocity that was replaced
    // from one that was left alone.
    const eng::Vec3 before(0, -3, 0.5f);
    pc->rb->velocity = before;
    pc->entity().setRotation(eng::identityQuat());
    // Called directly, so no physics simulation comes between the step and the reading of the
    // velocity.
    pc->FixedUpdate();
    const eng::Vec3 v = pc->rb->velocity;
    const float yaw = pc->entity().eulerAngles().y;
    if (!c.moves) {
        EXPECT_EQ(v, before) << "the body keeps the physics engine's velocity";
        EXPECT_FLOAT_EQ(yaw, 0);
        return;
    }
    // s = f x moveSpeed x 20 x fixed dt; velocity = m x s.
    const float speed = c.stick * c.factor * (pc->data.moveSpeed * 20) * 0.02f;
    // The expected speeds span several orders of magnitude, so the tolerance has a small fixed
    // part for the slowest case and a relative part for the others.
    EXPECT_NEAR(v.x, speed, 1e-7f + 1e-5f * speed);
    EXPECT_FLOAT_EQ(v.y, 0) << "a pushed stick zeroes the vertical velocity";
    EXPECT_FLOAT_EQ(v.z, 0);
    // One step turns by fixed dt x rotateSpeed = 0.1 of the 90 degrees toward +x.
    EXPECT_NEAR(yaw, 9, 1e-3f);
}

// f = 2 x length below a length of 0.2, else 1.
INSTANTIATE_TEST_SUITE_P(Defaults, MovementStep,
                         ::testing::Values(MoveCase{"InsideTheDeadZone", 0.001f, false, 0},
                                           MoveCase{"JustPastTheDeadZone", 0.0011f, true, 0.0022f},
                                           MoveCase{"JustBelowTheJump", 0.19f, true, 0.38f},
                                           MoveCase{"AtTheJump", 0.2f, true, 1},
                                           MoveCase{"FullStick", 1.0f, true, 1}),
                         gstest::CaseName{});

// A full stick is held, so the unchanged velocity and yaw can come only from the disabled flag.
TEST_F(PlayerControllerTest, DisabledControllerNeitherMovesNorTurns) {
    pc->controllerEnabled = false;
    pc->moveInput = eng::Vec3(1, 0, 0);
    pc->rb->velocity = eng::Vec3(0, 0, 0);
    pc->FixedUpdate();
    EXPECT_EQ(pc->rb->velocity, eng::Vec3(0, 0, 0));
    EXPECT_FLOAT_EQ(pc->entity().eulerAngles().y, 0);
}

TEST_F(PlayerControllerTest, MovementActionsSwitchWalkAndIdleAndKeepTheLastValue) {
    // The first flag marks the start of a touch and the second its end; a drag has neither.
    pc->OnMovement(gs::JoystickAction({0, 0}, true, false));
    EXPECT_TRUE(animator().GetBool("Walk"));
    EXPECT_FALSE(animator().GetBool("Idle"));
    // Clears the trigger by hand, since no frame runs here to consume it. Otherwise the next check
    // could not tell an old Walk from a new one.
    animator().ResetTrigger("Walk");

    pc->OnMovement(gs::JoystickAction({0.6f, -0.8f}, false, false));
    EXPECT_FALSE(animator().GetBool("Walk")) << "a drag changes no state";
    EXPECT_FALSE(animator().GetBool("Idle"));
    // The stick's second axis becomes z in the world, and y stays 0.
    EXPECT_EQ(pc->moveInput, eng::Vec3(0.6f, 0, -0.8f));

    pc->OnMovement(gs::JoystickAction({0, 0}, false, true));
    EXPECT_TRUE(animator().GetBool("Idle"));
    EXPECT_EQ(pc->moveInput, eng::Vec3(0, 0, 0));
}

TEST_F(PlayerControllerTest, LevelEventsSwitchTheControllerAndCompletionResetsUpgrades) {
    EXPECT_FALSE(pc->controllerEnabled);
    gs::GameEvents::OnLevelStarted.raise(0);
    EXPECT_TRUE(pc->controllerEnabled);

    store->SetUpgrade(UpgradeType::RopeLength, 2);
    gs::GameEvents::OnLevelFailed.raise(0, 0);
    EXPECT_FALSE(pc->controllerEnabled);
    EXPECT_EQ(store->GetUpgrade(UpgradeType::RopeLength), 2) << "failing keeps the upgrades";

    // The failure has already switched the controller off, so it is started again to let the
    // completion show that it switches it off too.
    gs::GameEvents::OnLevelStarted.raise(0);
    gs::GameEvents::OnLevelCompleted.raise(0, 0);
    EXPECT_FALSE(pc->controllerEnabled);
    EXPECT_EQ(store->GetUpgrade(UpgradeType::RopeLength), 0);
}

// A purchase attempt from a given level and purse. The price is the table entry of the next level,
// so level 0 pays 5 and level 2 pays 25.
struct BuyCase {
    const char* name;
    int level;  // rope-length upgrade level before the purchase
    int money;
    bool bought;
};
void PrintTo(const BuyCase& c, std::ostream* os) { *os << c.name; }

class Purchase : public PlayerControllerTest, public ::testing::WithParamInterface<BuyCase> {};

// The event binds a free function at compile time, so the count lives at namespace scope and each
// test must reset it before subscribing.
int upgradesSeen = 0;
void countUpgrade(UpgradeType) { ++upgradesSeen; }

// level_01's rope-length table: costs 0, 5, 12, 25 for values 6, 8, 10, 13.
TEST_P(Purchase, FollowsTheCostChecks) {
    const BuyCase c = GetParam();
    waitForRope();
    // Read once the tether holds a loaded rope, so a refused purchase can be compared with a
    // settled rest length.
    const float lengthBefore = pc->rope->restLength();
    store->SetUpgrade(UpgradeType::RopeLength, c.level);
    store->playerData.currentMoney = c.money;
    upgradesSeen = 0;
    gs::GameEvents::OnUpgrade.add<&countUpgrade>();
    gs::GameEvents::OnTryBuyUpgrade.raise(UpgradeType::RopeLength);
    // The event is static and outlives the test, so the handler is removed straight after the
    // raise, before any check.
    gs::GameEvents::OnUpgrade.remove<&countUpgrade>();

    if (c.bought) {
        EXPECT_EQ(store->GetUpgrade(UpgradeType::RopeLength), c.level + 1);
        // The successful cases hold exactly the price, so paying it leaves nothing.
        EXPECT_EQ(store->playerData.currentMoney, 0);
        EXPECT_EQ(upgradesSeen, 1);
        // The store already holds the raised level here, so the current value is the new one:
        // going from level 0 to 1 expects a length of 8.
        EXPECT_NEAR(pc->rope->restLength(), gs::LevelInfo::Instance->GetCurrentUpgradeValue(UpgradeType::RopeLength),
                    1e-4f)
            << "the rope takes the new upgrade's length";
    } else {
        EXPECT_EQ(store->GetUpgrade(UpgradeType::RopeLength), c.level);
        EXPECT_EQ(store->playerData.currentMoney, c.money);
        EXPECT_EQ(upgradesSeen, 0);
        EXPECT_FLOAT_EQ(pc->rope->restLength(), lengthBefore);
    }
}

// 5 against a price of 5 buys and 4 does not, which fixes the comparison at its boundary. Level 3
// is the table's last entry, so no amount of money helps there.
INSTANTIATE_TEST_SUITE_P(RopeLength, Purchase,
                         ::testing::Values(BuyCase{"EqualMoney", 0, 5, true}, BuyCase{"OneShort", 0, 4, false},
                                           BuyCase{"EqualMoneyLaterStep", 2, 25, true},
                                           BuyCase{"MaxedOutNeverBuys", 3, 100000, false}),
                         [](const auto& info) { return std::string(info.param.name); });

int completedSeen = 0;
void countCompleted(int, int) { ++completedSeen; }

// One key pressed for one frame, with the controller on or off, and the effects expected of it.
// The disabled cases expect no effect at all.
struct KeyCase {
    const char* name;
    eng::KeyCode key;
    bool enabled;
    int money;      // expected money after the frame (starts at 0)
    int completed;  // level-completed events raised
    bool logsLength;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class DevelopmentKeys : public PlayerControllerTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(DevelopmentKeys, ActOnlyWhileEnabled) {
    const KeyCase c = GetParam();
    waitForRope();
    pc->controllerEnabled = c.enabled;
    store->playerData.currentMoney = 0;
    completedSeen = 0;
    // Loading the scene and waiting for the rope may log too, so only lines added after this point
    // are searched.
    const size_t linesBefore = log.lines.size();
    gs::GameEvents::OnLevelCompleted.add<&countCompleted>();
    eng::Input::keyDown(c.key);
    step();
    eng::Input::keyUp(c.key);
    gs::GameEvents::OnLevelCompleted.remove<&countCompleted>();

    EXPECT_EQ(store->playerData.currentMoney, c.money);
    EXPECT_EQ(completedSeen, c.completed);
    bool loggedNumber = false;
    for (size_t i = linesBefore; i < log.lines.size(); ++i) {
        const std::string& t = log.lines[i].text;
        // A line such as "6.5" counts, while one with any letter or space does not. The empty
        // check is needed because an empty line has no foreign character either and would pass as
        // a number.
        if (!t.empty() && t.find_first_not_of("0123456789.") == std::string::npos) loggedNumber = true;
    }
    EXPECT_EQ(loggedNumber, c.logsLength) << "the rest length is logged as a number alone";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DevelopmentKeys,
    ::testing::Values(KeyCase{"FCompletes", eng::KeyCode::F, true, 0, 1, false},
                      KeyCase{"GAddsFive", eng::KeyCode::G, true, 5, 0, false},
                      KeyCase{"WLogsLength", eng::KeyCode::W, true, 0, 0, true},
                      KeyCase{"SLogsLength", eng::KeyCode::S, true, 0, 0, true},
                      KeyCase{"FDisabled", eng::KeyCode::F, false, 0, 0, false},
                      KeyCase{"GDisabled", eng::KeyCode::G, false, 0, 0, false},
                      KeyCase{"WDisabled", eng::KeyCode::W, false, 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerControllerTest, FirstTouchStartsTheLevelOnceAndShowsTheJoystick) {
    eng::RectTransform& background = *pc->joystick->_background;
    // Remembered before the press, because the stick's background moves to the finger.
    const eng::Vec2 rest = background.anchoredPosition();

    eng::Input::pointerDown({270, 300});
    step();
    EXPECT_EQ(log.count("Evento: level started 0"), 1);
    EXPECT_TRUE(pc->controllerEnabled);
    EXPECT_TRUE(background.entity().activeSelf());
    EXPECT_NE(background.anchoredPosition(), rest) << "the stick moved under the finger";
    // Depending on how far the animator has got in this frame, the Walk trigger is still set or
    // has already been consumed by entering the Walk state.
    EXPECT_TRUE(animator().GetBool("Walk") || animator().currentStateName() == "Walk");

    eng::Input::pointerMove({400, 300});
    step();
    EXPECT_GT(pc->moveInput.x, 0.5f) << "the drag reached the joystick";
    eng::Input::pointerUp();
    step();
    // The flag is read after the release, when the first touch is over.
    EXPECT_TRUE(pc->firstInput);
    EXPECT_EQ(pc->moveInput, eng::Vec3(0, 0, 0));

    eng::Input::pointerDown({270, 300});
    step();
    eng::Input::pointerUp();
    step();
    EXPECT_EQ(log.count("Evento: level started 0"), 1) << "later presses raise nothing here";
}

// ---- one touch, one path to the stick ----------------------------------------------

int levelStarts = 0;
// Counts raises of the event itself, independently of the log line and the analytics file.
void countLevelStart(int) { ++levelStarts; }
int clicks = 0;
void countClick() { ++clicks; }

// Scene 0 with a log of what the stick raised and of level starts. The
// joystick's touch area is the whole screen.
class FirstTouch : public PlayerControllerTest {
protected:
    void SetUp() override {
        // The base must run first, since it finds the controller whose joystick is subscribed to
        // below. Starts are counted from the subscription on.
        PlayerControllerTest::SetUp();
        levelStarts = 0;
        gs::GameEvents::OnLevelStarted.add<&countLevelStart>();
        gs::VirtualJoystick& j = *pc->joystick;
        j.OnStarted.add<&FirstTouch::started>(this);
        j.OnPerformed.add<&FirstTouch::performed>(this);
        j.OnCanceled.add<&FirstTouch::canceled>(this);
    }
    void TearDown() override {
        // The handlers point at this test object, so they are removed before the base tears down.
        // The joystick is looked up again and skipped if there is no controller or joystick.
        if (gs::VirtualJoystick* j = pc ? pc->joystick.get() : nullptr) {
            j->OnStarted.remove<&FirstTouch::started>(this);
            j->OnPerformed.remove<&FirstTouch::performed>(this);
            j->OnCanceled.remove<&FirstTouch::canceled>(this);
        }
        gs::GameEvents::OnLevelStarted.remove<&countLevelStart>();
        PlayerControllerTest::TearDown();
    }
    void started(gs::JoystickAction) { stick.push_back("started"); }
    void performed(gs::JoystickAction) { stick.push_back("performed"); }
    void canceled(gs::JoystickAction) { stick.push_back("canceled"); }

    // Runs one frame and answers what the stick raised in it.
    std::vector<std::string> frame() {
        // Drops whatever earlier frames left, including those run through step() directly, so the
        // result belongs to this frame alone.
        stick.clear();
        step();
        return stick;
    }
    int analyticsStarts() const {
        // Each line of the file is one record, and a match adds 1. If the file cannot be opened
        // the loop does not run and the count is 0.
        std::ifstream in(data.file("analytics.jsonl"));
        int n = 0;
        for (std::string line; std::getline(in, line);) n += line.find("\"event\":\"start\"") != std::string::npos;
        return n;
    }

    // What the stick raised, in order, so a test can check sequence and repeats as well as
    // presence.
    std::vector<std::string> stick;
};

using Raised = std::vector<std::string>;

TEST_F(FirstTouch, EveryTouchReachesTheStickOnceInEachPhase) {
    // The same gesture runs twice, because the first touch also starts the level and must still
    // reach the stick just as a later one does.
    for (int touch = 0; touch < 2; ++touch) {
        SCOPED_TRACE(touch == 0 ? "the first touch" : "a later touch");
        eng::Input::pointerDown({270, 300});
        EXPECT_EQ(frame(), Raised{"started"});
        eng::Input::pointerMove({400, 300});
        EXPECT_EQ(frame(), Raised{"performed"});
        EXPECT_EQ(frame(), Raised{}) << "a finger held still moves nothing";
        eng::Input::pointerUp();
        EXPECT_EQ(frame(), Raised{"canceled"});
    }
    EXPECT_EQ(levelStarts, 1);
}

TEST_F(FirstTouch, ATapWithinOneFrameEndsTheFirstTouchSoTheLevelStartsOnce) {
    // Press and release are both queued before the frame, so a single frame has to deliver both,
    // in order.
    eng::Input::pointerDown({270, 300});
    eng::Input::pointerUp();
    // The extra parentheses keep the preprocessor from taking the comma inside the braces as a
    // separator between macro arguments.
    EXPECT_EQ(frame(), (Raised{"started", "canceled"}));
    EXPECT_TRUE(pc->firstInput);
    EXPECT_TRUE(pc->controllerEnabled);

    step(5);
    // A second touch, elsewhere and some frames later, would raise another start if the tap had
    // left the first touch open.
    eng::Input::pointerDown({200, 500});
    frame();
    eng::Input::pointerUp();
    frame();
    EXPECT_EQ(levelStarts, 1);
    EXPECT_EQ(log.count("Evento: level started 0"), 1);
    EXPECT_EQ(analyticsStarts(), 1) << "one level, one start in the outbox";
}

TEST_F(FirstTouch, APressAButtonTakesReachesNeitherTheStickNorTheFirstTouch) {
    // A canvas above the joystick's, with a button 100 px square at the screen's centre.
    eng::Entity& hud = world->createEntity("Hud");
    // The higher sorting order puts this canvas in front, so the button gets the press before the
    // joystick's full-screen touch area.
    hud.addComponent<eng::Canvas>().sortingOrder = 1;
    hud.addComponent<eng::GraphicRaycaster>();
    eng::Entity& b = world->createEntity("Button");
    b.setParent(&hud, false);
    eng::RectTransform& rect = b.addComponent<eng::RectTransform>();
    // The canvas scale of 0.5 makes these 200 units 100 px, so the button covers x from 220 to 320
    // and y from 430 to 530. The press at (270, 480) hits it and the one at (270, 200) falls below
    // it.
    rect.setSizeDelta({200, 200});
    b.addComponent<eng::Image>();
    eng::Button& button = b.addComponent<eng::Button>();
    clicks = 0;
    button.onClick.add<&countClick>();
    step();

    eng::Input::pointerDown({270, 480});
    EXPECT_EQ(frame(), Raised{});
    eng::Input::pointerUp();
    EXPECT_EQ(frame(), Raised{});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(levelStarts, 0);
    // The button's press must not use up the first touch, or the next press could no longer start
    // the level.
    EXPECT_FALSE(pc->firstInput);

    eng::Input::pointerDown({270, 200});
    EXPECT_EQ(frame(), Raised{"started"}) << "a press beside the button is the first touch";
    EXPECT_EQ(levelStarts, 1);
    button.onClick.remove<&countClick>();
}

}  // namespace
