// The on-screen stick driven through the toolkit's real pointer notifications
// (Input → event system → joystick), as a finger or a script drives it.
#include "player/virtual_joystick.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/game_types.h"
#include "platform/scene/type_registry.h"
#include "platform/ui/ui_fixture.h"

namespace {

using eng::Vec2;

// Holds the action by value, so a test can still check what an early notification carried after
// later ones have arrived.
struct Recorded {
    std::string kind;
    gs::JoystickAction action;
};

// Puts the three notifications into one list, so tests can check their order across events as well
// as their number. The same instance is used to subscribe and to unsubscribe.
struct Listener {
    std::vector<Recorded> seen;
    void Started(gs::JoystickAction a) { seen.push_back({"started", a}); }
    void Performed(gs::JoystickAction a) { seen.push_back({"performed", a}); }
    void Canceled(gs::JoystickAction a) { seen.push_back({"canceled", a}); }
};

// At 540x960 the canvas scale is 0.5: the 800x800-unit touch area spans
// 70..470 x 280..680 pixels around the screen centre (270, 480).
class VirtualJoystickTest : public gstest::UiFixture {
protected:
    // The order matters: both references are set before the first frame runs the start hooks, and
    // the listener subscribes after that frame, so its list holds only what a test itself causes.
    void SetUp() override {
        UiFixture::SetUp();
        gs::registerGameTypes();
        canvas = &makeCanvas("Canvas");
        // Alpha 0 keeps the touch area invisible while it still takes the presses; the joystick
        // component sits on this entity, not on the visible background.
        eng::Image& area = makeImage(canvas->entity(), "Joystick", {0, 0}, {800, 800}, {1, 1, 1, 0});
        background = &makeBox(area.entity(), "Background", {0, -300}, {200, 200});
        handle = &makeBox(background->entity(), "Handle", {0, 0}, {80, 80});
        joystick = &area.entity().addComponent<gs::VirtualJoystick>();
        joystick->_background = eng::Ref<eng::RectTransform>(background);
        joystick->_handle = eng::Ref<eng::RectTransform>(handle);
        makeEventSystem();
        frame();  // start hooks: the stick takes its rest place
        joystick->OnStarted.add<&Listener::Started>(&listener);
        joystick->OnPerformed.add<&Listener::Performed>(&listener);
        joystick->OnCanceled.add<&Listener::Canceled>(&listener);
    }
    // Unsubscribes through the joystick pointer before the base fixture tears down, while the
    // stick and the listener both still exist.
    void TearDown() override {
        joystick->OnStarted.remove<&Listener::Started>(&listener);
        joystick->OnPerformed.remove<&Listener::Performed>(&listener);
        joystick->OnCanceled.remove<&Listener::Canceled>(&listener);
        UiFixture::TearDown();
    }

    eng::Canvas* canvas = nullptr;
    eng::RectTransform* background = nullptr;
    eng::RectTransform* handle = nullptr;
    gs::VirtualJoystick* joystick = nullptr;
    Listener listener;
};

// Both parts are hidden first, so the active checks at the end prove that the press itself shows
// them. The handle stays at (0, 0) because its position is relative to the background, which is
// what moves under the finger.
TEST_F(VirtualJoystickTest, PressMovesTheStickUnderTheFingerAndShowsIt) {
    background->entity().setActive(false);
    handle->entity().setActive(false);
    pointerDown({300, 500});  // 30, 20 px right and up of the centre: 60, 40 units
    ASSERT_EQ(listener.seen.size(), 1u);
    EXPECT_EQ(listener.seen[0].kind, "started");
    EXPECT_TRUE(listener.seen[0].action.Started);
    EXPECT_FALSE(listener.seen[0].action.Canceled);
    gstest::expectVec(listener.seen[0].action.Value, {0, 0});
    gstest::expectVec(background->anchoredPosition(), {60, 40});
    gstest::expectVec(handle->anchoredPosition(), {0, 0});
    EXPECT_TRUE(background->entity().activeSelf());
    EXPECT_TRUE(handle->entity().activeSelf());
}

// One row of the drag table. Pixels become units by dividing by the canvas scale of 0.5, and the
// value is the handle's offset divided by the range, 50 units here.
struct DragCase {
    const char* name;
    Vec2 to;              // pointer, pixels, after a press at the centre
    Vec2 expectedHandle;  // units
    Vec2 expectedValue;
};
// Makes googletest print a failing row by its name rather than as raw bytes.
void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class VirtualJoystickDrag : public VirtualJoystickTest, public ::testing::WithParamInterface<DragCase> {};

// The press gives the first record and the single move the second, so index 1 is the drag's own
// notification.
TEST_P(VirtualJoystickDrag, HandleStaysWithinTheRangeAndValueIsScaledByIt) {
    pointerDown({270, 480});
    pointerMove(GetParam().to);
    ASSERT_EQ(listener.seen.size(), 2u);
    EXPECT_EQ(listener.seen[1].kind, "performed");
    EXPECT_FALSE(listener.seen[1].action.Started);
    EXPECT_FALSE(listener.seen[1].action.Canceled);
    gstest::expectVec(listener.seen[1].action.Value, GetParam().expectedValue);
    gstest::expectVec(handle->anchoredPosition(), GetParam().expectedHandle);
}

// A 10 px move is 20 units, and 20 / 50 gives 0.4; 25 px is exactly 50 units and gives 1. Beyond
// that the direction is kept and the length cut to 50: (-100, -100) px is (-200, -200) units,
// which becomes -35.3553 on each axis and a value of -0.707107.
INSTANTIATE_TEST_SUITE_P(
    Table, VirtualJoystickDrag,
    ::testing::Values(DragCase{"Inside", {280, 480}, {20, 0}, {0.4f, 0}},
                      DragCase{"ExactlyAtTheRange", {270, 505}, {0, 50}, {0, 1}},
                      DragCase{"BeyondTheRangeStopsAtTheRim", {370, 480}, {50, 0}, {1, 0}},
                      DragCase{"DiagonalBeyond", {170, 380}, {-35.3553f, -35.3553f}, {-0.707107f, -0.707107f}}),
    [](const auto& info) { return std::string(info.param.name); });

// The press is off the centre, so the background has really moved by the time the release has to
// bring it back to (0, -300).
TEST_F(VirtualJoystickTest, PressAndReleaseWithoutDragRaiseStartedThenCanceledOnly) {
    pointerDown({250, 470});
    pointerUp();
    ASSERT_EQ(listener.seen.size(), 2u);
    EXPECT_EQ(listener.seen[0].kind, "started");
    EXPECT_EQ(listener.seen[1].kind, "canceled");
    EXPECT_TRUE(listener.seen[1].action.Canceled);
    gstest::expectVec(listener.seen[1].action.Value, {0, 0});
    // Back at rest, hidden.
    gstest::expectVec(background->anchoredPosition(), {0, -300});
    gstest::expectVec(handle->anchoredPosition(), {0, 0});
    EXPECT_FALSE(background->entity().activeSelf());
    EXPECT_FALSE(handle->entity().activeSelf());
}

// The drag is measured from the latest press: 5 px from (200, 400) is 10 units. Measured from the
// first press at x 270 it would be -65 px, and the handle would sit at the left rim instead.
TEST_F(VirtualJoystickTest, ASecondPressStartsFromItsOwnPoint) {
    pointerDown({270, 480});
    pointerMove({290, 480});
    pointerUp();
    pointerDown({200, 400});  // -70, -80 px from the centre
    pointerMove({205, 400});
    gstest::expectVec(background->anchoredPosition(), {-140, -160});
    gstest::expectVec(handle->anchoredPosition(), {10, 0});
}

// A valid press comes first, so the stick is shown and away from its rest place; a rejected call
// that still moved, hid or notified would then be noticed.
TEST_F(VirtualJoystickTest, AMissingEventIsAnArgumentErrorNamingEventDataAndChangesNothing) {
    pointerDown({300, 500});
    listener.seen.clear();
    const Vec2 bg = background->anchoredPosition();
    // Only std::invalid_argument is caught; an exception of another type escapes and fails the
    // test.
    auto expectArgumentError = [](const std::function<void()>& call) {
        try {
            call();
            ADD_FAILURE() << "a missing event was accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("eventData"), std::string::npos) << e.what();
        }
    };
    eng::PointerEventData* missing = nullptr;
    gs::VirtualJoystick& stick = *joystick;
    expectArgumentError([&] { stick.OnPointerDown(missing); });
    expectArgumentError([&] { stick.OnDrag(missing); });
    expectArgumentError([&] { stick.OnPointerUp(missing); });
    EXPECT_TRUE(listener.seen.empty());
    gstest::expectVec(background->anchoredPosition(), bg);
    EXPECT_TRUE(background->entity().activeSelf());
}

// Calls the handlers directly with hand-filled event data, bypassing the input and event system.
// Positions are still screen pixels, so the 10 px drag gives 0.4 as in the table.
TEST_F(VirtualJoystickTest, TheThreePointerOperationsCanBeInvokedByName) {
    eng::PointerEventData data;
    data.position = {270, 480};
    EXPECT_TRUE(eng::invoke(*joystick, "OnPointerDown", &data));
    data.position = {280, 480};
    EXPECT_TRUE(eng::invoke(*joystick, "OnDrag", &data));
    EXPECT_TRUE(eng::invoke(*joystick, "OnPointerUp", &data));
    ASSERT_EQ(listener.seen.size(), 3u);
    gstest::expectVec(listener.seen[1].action.Value, {0.4f, 0});
}

}  // namespace
