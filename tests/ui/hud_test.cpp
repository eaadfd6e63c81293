// The HUD of scene 0 with its real buttons, pop-up template, level and store:
// level label and progress, button texts and states, the first level's upgrade
// tutorial, presses that the buttons take from the joystick, the pooled catch
// pop-ups and the reload button.
#include "ui/hud.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "common/case_name.h"
#include "common/scene_fixture.h"
#include "core/game_events.h"
#include "core/level_info.h"
#include "core/save_load_manager.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/scene/entity.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic_raycaster.h"
#include "platform/ui/rect_transform.h"
#include "player/player_controller.h"
#include "player/virtual_joystick.h"
#include "ui/ghost_caught_popup.h"
#include "ui/upgrade_button.h"

namespace {

using gs::Hud;
using gs::UpgradeButton;
using gs::UpgradeType;

// The order here is the bit order of pointedSet and the order of TutorialCase::levels: radius is
// bit 0, rope bit 1, tank bit 2. Reordering it would change the meaning of every mask in the
// tutorial tests.
constexpr std::array<UpgradeType, 3> kTypes = {UpgradeType::SuckRadius, UpgradeType::RopeLength,
                                               UpgradeType::TankCapacity};

// level_01's tables: next costs 5, 12, 25 (radius and rope) and 6, 14, 30 (tank).
class HudTest : public gstest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        loadScene("scenes/main.json");
        step(2);
        // A plain pointer into the loaded scene: it is good only until the scene is built again,
        // so the reload test has to look the HUD up anew.
        hud = world->findObjectOfType<Hud>();
        ASSERT_NE(hud, nullptr);
        store = gs::SaveLoadManager::Instance.get();
        level = gs::LevelInfo::Instance.get();
        ASSERT_NE(store, nullptr);
        ASSERT_NE(level, nullptr);
        // The gauge's panel is another screen's; a stand-in shows what the HUD does to it.
        panel = &world->createEntity("BackpackPanel");
        // From here on the HUD switches this entity, so the tests can read its decision from
        // panel->activeSelf().
        hud->backpackUI = eng::Ref<eng::Entity>(panel);
        gs::GameEvents::OnLevelStarted.add<&HudTest::CountStart>(this);
    }
    void TearDown() override {
        // The listener is bound to this fixture object, so it has to go before the fixture does,
        // or a later level start would call into a destroyed test.
        gs::GameEvents::OnLevelStarted.remove<&HudTest::CountStart>(this);
        SceneFixture::TearDown();
    }
    // Counts every level start whatever raised it, which lets a test tell its own start() from one
    // caused by a touch.
    void CountStart(int) { ++levelStarts; }

    UpgradeButton& button(UpgradeType t) {
        const eng::Ref<UpgradeButton>* b = hud->upgradeButtons.Find(t);
        EXPECT_TRUE(b && b->get()) << "the scene's HUD has a button for every upgrade";
        return **b;
    }
    std::string text(UpgradeType t) { return button(t).label->text; }
    bool interactable(UpgradeType t) { return button(t).button->interactable(); }
    bool shown(UpgradeType t) { return button(t).entity().activeInHierarchy(); }
    // Needs both signs of the tutorial: the button's marker is active and the button carries a
    // canvas of its own. With only one of them the button counts as not pointed at.
    bool pointed(UpgradeType t) {
        UpgradeButton& b = button(t);
        return b.tutorialUI->activeSelf() && b.getComponent<eng::Canvas>() != nullptr;
    }
    // The buttons the tutorial points at, as a bit per type.
    int pointedSet() {
        int bits = 0;
        // The conditional is worked out before the |=, so each type adds its own bit or nothing.
        // With only the rope pointed at, i = 1 gives 1 << 1 = 0b010.
        for (size_t i = 0; i < kTypes.size(); ++i) bits |= pointed(kTypes[i]) ? 1 << i : 0;
        return bits;
    }
    bool overlay() { return hud->tutorialUI->activeSelf(); }
    // A label or level read at the start comes from the store, so a test that wants another level
    // sets currentLevel before calling this.
    void start() {
        gs::GameEvents::InvokeLevelStartedEvent();
        step();
    }
    // Takes the levels in the order of kTypes. Call it before showing the buttons, so that the HUD
    // decides from these levels.
    void setLevels(int radius, int rope, int tank) {
        store->SetUpgrade(UpgradeType::SuckRadius, radius);
        store->SetUpgrade(UpgradeType::RopeLength, rope);
        store->SetUpgrade(UpgradeType::TankCapacity, tank);
    }
    // A press and release over the centre of an element, as a finger does.
    void tap(eng::RectTransform& rect) {
        const eng::Vec3 p = rect.position();
        eng::Input::pointerDown({p.x, p.y});
        // The press gets a frame to itself before the release, and the release gets one too, so a
        // click's effects are in place when tap returns.
        step();
        eng::Input::pointerUp();
        step();
    }
    void tap(UpgradeType t) { tap(*button(t).entity().getComponent<eng::RectTransform>()); }

    Hud* hud = nullptr;
    gs::SaveLoadManager* store = nullptr;
    gs::LevelInfo* level = nullptr;
    eng::Entity* panel = nullptr;
    int levelStarts = 0;
};

TEST_F(HudTest, HiddenUntilTheLevelStartsThenShowsTheLevelNumberAndProgress) {
    EXPECT_FALSE(hud->canvas->enabled());
    store->playerData.currentLevel = 4;
    start();
    EXPECT_TRUE(hud->canvas->enabled());
    EXPECT_EQ(hud->levelLabel->text, "LEVEL 5");
    EXPECT_EQ(hud->levelProgress->fillAmount(), 0);
    for (UpgradeType t : kTypes) EXPECT_FALSE(shown(t)) << "the buttons wait for the upgrade zone";

    // The fill is kept within 0 to 1: 0.5 passes unchanged, 1.7 is cut to 1 and -0.2 is raised to
    // 0.
    for (auto [raised, shownFill] : {std::pair{0.5f, 0.5f}, {1.7f, 1.0f}, {-0.2f, 0.0f}}) {
        gs::GameEvents::OnLevelProgress.raise(raised);
        EXPECT_EQ(hud->levelProgress->fillAmount(), shownFill) << raised;
    }
    // The last case above left the bar at 0, so it is raised first; otherwise the check after the
    // second start would pass even if the start reset nothing.
    gs::GameEvents::OnLevelProgress.raise(0.5f);
    start();
    EXPECT_EQ(hud->levelProgress->fillAmount(), 0) << "a repeated start gives the same HUD";
    EXPECT_EQ(hud->levelLabel->text, "LEVEL 5");

    gs::GameEvents::InvokeLevelFailedEvent();
    EXPECT_FALSE(hud->canvas->enabled());
    // Shows the HUD again, so that the hidden canvas below is the work of the completion and not
    // left over from the failure.
    start();
    gs::GameEvents::InvokeLevelCompletedEvent();
    EXPECT_FALSE(hud->canvas->enabled());
}

TEST_F(HudTest, ALevelStartWhileInTheZoneHidesTheButtons) {
    start();
    // Does what entering the upgrade zone does to the HUD, without moving the player there.
    hud->SetUpgradeButtonsVisible(true);
    for (UpgradeType t : kTypes) EXPECT_TRUE(shown(t));
    start();
    for (UpgradeType t : kTypes) EXPECT_FALSE(shown(t));
}

// One state of the radius button: the money held, the purchases already made and what the button
// should then show.
struct ButtonCase {
    const char* name;
    int money;
    int radiusLevel;
    const char* text;
    bool interactable;
};
// GoogleTest finds this overload by the argument's type and prints the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }

class ButtonState : public HudTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ButtonState, ShowsTheNextCostOrMaxAndCanBePressedWhileTheMoneyCoversIt) {
    const ButtonCase c = GetParam();
    start();
    store->playerData.currentMoney = c.money;
    store->SetUpgrade(UpgradeType::SuckRadius, c.radiusLevel);
    // Money was written as a plain field, which notifies nobody, so the buttons have to be shown
    // after the writes to pick up these values.
    hud->SetUpgradeButtonsVisible(true);
    EXPECT_EQ(text(UpgradeType::SuckRadius), c.text);
    EXPECT_EQ(interactable(UpgradeType::SuckRadius), c.interactable);
    // A button that cannot be pressed looks it: its background is dimmed.
    const eng::Color tint = button(UpgradeType::SuckRadius).button->targetGraphic()->tint();
    // Comparing two booleans checks both directions: a button that can be pressed must not be
    // dimmed either.
    EXPECT_EQ(tint.r < 1, !c.interactable);
}

// The level counts purchases made, so level 0 shows 5 and level 1 shows 12. After the third
// purchase, at 25, nothing is left and level 3 shows MAX; level 7, past the end, has to do the
// same. The cases with 4 and 5 coins sit on either side of the first cost.
INSTANTIATE_TEST_SUITE_P(
    Hud, ButtonState,
    ::testing::Values(ButtonCase{"OneCoinShort", 4, 0, "5", false}, ButtonCase{"ExactlyTheCost", 5, 0, "5", true},
                      ButtonCase{"SecondRow", 12, 1, "12", true}, ButtonCase{"LastRowBought", 1000, 3, "MAX", false},
                      ButtonCase{"PastTheTable", 1000, 7, "MAX", false}),
    gstest::CaseName());

TEST_F(HudTest, APurchaseRefreshesEveryButtonFromTheNewBalance) {
    store->playerData.currentLevel = 1;  // no tutorial in the way
    start();
    // Exactly the first two rope costs, 5 + 12. After the first purchase the balance of 12 equals
    // the next cost, so the button must stay pressable; after the second the balance is 0 and no
    // button can be.
    store->playerData.currentMoney = 17;
    hud->SetUpgradeButtonsVisible(true);
    tap(UpgradeType::RopeLength);
    EXPECT_EQ(store->GetUpgrade(UpgradeType::RopeLength), 1);
    EXPECT_EQ(store->playerData.currentMoney, 12);
    EXPECT_EQ(text(UpgradeType::RopeLength), "12");
    EXPECT_TRUE(interactable(UpgradeType::RopeLength));
    tap(UpgradeType::RopeLength);
    EXPECT_EQ(store->playerData.currentMoney, 0);
    for (UpgradeType t : kTypes) EXPECT_FALSE(interactable(t)) << gs::UpgradeTypeName(t);
}

// A press that an upgrade button takes buys, and reaches neither the stick
// (the character stays) nor the first-touch level start, even before the
// level's first touch (the level was started by the start button).
TEST_F(HudTest, APressOnAnUpgradeButtonBuysAndNeitherSteersNorStartsTheLevel) {
    gs::PlayerController* pc = gs::PlayerController::instance.get();
    ASSERT_NE(pc, nullptr);
    int stickStarts = 0;
    // Adds a.Started to the count, so a joystick action that is not a start leaves the total as it
    // was.
    struct StickCount {
        int* n;
        void On(gs::JoystickAction a) { *n += a.Started; }
    } counter{&stickStarts};
    pc->joystick->OnStarted.add<&StickCount::On>(&counter);
    start();
    ASSERT_EQ(levelStarts, 1);
    // Pays for the radius at 5 and leaves nothing for the tank at 6. It is also not above any
    // cost, so the first level's tutorial stays off and its overlay cannot be what stops the
    // second tap.
    store->playerData.currentMoney = 5;
    hud->SetUpgradeButtonsVisible(true);
    const eng::Vec3 before = pc->entity().position();

    tap(UpgradeType::SuckRadius);
    EXPECT_EQ(store->GetUpgrade(UpgradeType::SuckRadius), 1) << "the press bought";
    tap(UpgradeType::TankCapacity);
    EXPECT_EQ(store->GetUpgrade(UpgradeType::TankCapacity), 0) << "a press on a button that cannot be pressed buys nothing";
    EXPECT_EQ(levelStarts, 1) << "the presses were not taken for a first touch";
    EXPECT_EQ(stickStarts, 0);
    EXPECT_EQ(pc->moveInput, eng::Vec3(0, 0, 0));
    EXPECT_NEAR(glm::length(pc->entity().position() - before), 0, 0.05f);
    // The counter is a local object, so its listener has to be removed before the test returns.
    pc->joystick->OnStarted.remove<&StickCount::On>(&counter);
}

// One decision of the tutorial: the level, the money and the three upgrade levels go in, and the
// set of buttons pointed at comes out.
struct TutorialCase {
    const char* name;
    int currentLevel;
    int money;
    std::array<int, 3> levels;
    int radiusRows;  // rows of the radius table (0: as the level has it)
    int pointedAt;   // bit per type, radius first; 0 for no tutorial
};
void PrintTo(const TutorialCase& c, std::ostream* os) { *os << c.name; }

class TutorialDecision : public HudTest, public ::testing::WithParamInterface<TutorialCase> {};

TEST_P(TutorialDecision, PointsAtTheFirstUnboughtUpgradeTheMoneyIsStrictlyAbove) {
    const TutorialCase c = GetParam();
    if (c.radiusRows > 0) {
        // Works on a full copy, so shortening the table leaves the level's loaded data as it was
        // for anyone else who holds it.
        auto tables = std::make_shared<gs::LevelData>(*level->levelData);
        tables->suckRadiusUpgrades.resize(c.radiusRows);
        level->levelData = eng::AssetRef<gs::LevelData>(tables, "edited");
    }
    store->playerData.currentLevel = c.currentLevel;
    start();
    store->playerData.currentMoney = c.money;
    setLevels(c.levels[0], c.levels[1], c.levels[2]);
    // The decision is made when the buttons are shown, so the tables, money and levels must all be
    // set by now.
    hud->SetUpgradeButtonsVisible(true);
    EXPECT_EQ(pointedSet(), c.pointedAt);
    // The overlay, the gauge's panel and the HUD's own flag have to agree with the buttons, so
    // that no case leaves the interface half in the tutorial.
    EXPECT_EQ(overlay(), c.pointedAt != 0);
    EXPECT_EQ(panel->activeSelf(), c.pointedAt == 0) << "the gauge's panel goes while the tutorial shows";
    EXPECT_EQ(hud->upgradeTutorial, c.pointedAt != 0);
}

// With 6 coins the radius at 5 is taken first, giving 0b001. Once it is bought, the rope, also at
// 5, is next and gives 0b010. With 5 coins neither 5 > 5 nor 5 > 6 holds, so nothing is pointed
// at. A table cut to one row leaves nothing to buy at level 0, so the radius is passed over
// although its level is still 0.
INSTANTIATE_TEST_SUITE_P(
    Hud, TutorialDecision,
    ::testing::Values(TutorialCase{"FirstAffordable", 0, 6, {0, 0, 0}, 0, 0b001},
                      TutorialCase{"MoneyEqualToTheCostIsNotEnough", 0, 5, {0, 0, 0}, 0, 0},
                      TutorialCase{"SkipsABoughtUpgrade", 0, 6, {1, 0, 0}, 0, 0b010},
                      TutorialCase{"SkipsAnUpgradeWithNothingToBuy", 0, 6, {0, 0, 0}, 1, 0b010},
                      TutorialCase{"NothingAfterEveryUpgradeWasBought", 0, 100, {1, 1, 1}, 0, 0},
                      TutorialCase{"NeverAfterTheFirstLevel", 1, 100, {0, 0, 0}, 0, 0},
                      TutorialCase{"TooPoorForAny", 0, 3, {0, 0, 0}, 0, 0}),
    gstest::CaseName());

TEST_F(HudTest, TheTutorialLiftsTheButtonAboveTheOverlayAndMovesOnWithEachPurchase) {
    start();
    store->playerData.currentMoney = 20;
    hud->SetUpgradeButtonsVisible(true);
    ASSERT_EQ(pointedSet(), 0b001);
    UpgradeButton& radius = button(UpgradeType::SuckRadius);
    const eng::Canvas* own = radius.getComponent<eng::Canvas>();
    ASSERT_NE(own, nullptr);
    // The button's own canvas is sorted apart from the HUD's, which puts it over the overlay, and
    // the hit tester beside it lets the button go on taking presses there.
    EXPECT_TRUE(own->overrideSorting);
    EXPECT_EQ(own->sortingOrder, 5);
    EXPECT_NE(radius.getComponent<eng::GraphicRaycaster>(), nullptr);

    // The overlay keeps presses off the buttons it covers.
    tap(UpgradeType::RopeLength);
    // The 20 coins would cover the rope's 5, so the overlay alone explains why nothing was bought.
    EXPECT_EQ(store->GetUpgrade(UpgradeType::RopeLength), 0);

    tap(UpgradeType::SuckRadius);  // 20 - 5: the rope (5) is next
    EXPECT_EQ(store->playerData.currentMoney, 15);
    EXPECT_EQ(pointedSet(), 0b010);
    // The lift has to be undone when the tutorial moves on, or the radius button would stay above
    // the overlay and keep taking presses.
    EXPECT_EQ(radius.getComponent<eng::Canvas>(), nullptr);
    EXPECT_EQ(radius.getComponent<eng::GraphicRaycaster>(), nullptr);
    tap(UpgradeType::RopeLength);  // 15 - 5: the tank (6) is next
    EXPECT_EQ(pointedSet(), 0b100);
    EXPECT_FALSE(panel->activeSelf());
    tap(UpgradeType::TankCapacity);  // 10 - 6: nothing at level 0 is left
    EXPECT_EQ(store->playerData.currentMoney, 4);
    // All three upgrades are now at level 1, and the tutorial only looks for upgrades still at
    // level 0.
    EXPECT_EQ(pointedSet(), 0);
    EXPECT_FALSE(overlay());
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FALSE(hud->upgradeTutorial);
}

TEST_F(HudTest, LeavingDuringTheTutorialBringsThePanelBackAndALaterPurchaseEndsIt) {
    start();
    store->playerData.currentMoney = 6;
    hud->SetUpgradeButtonsVisible(true);
    ASSERT_EQ(pointedSet(), 0b001);
    hud->SetUpgradeButtonsVisible(false);
    EXPECT_EQ(pointedSet(), 0);
    // pointedSet gives 0 as soon as the canvas is gone, even with the marker left on, so the
    // marker is checked by itself.
    EXPECT_FALSE(button(UpgradeType::SuckRadius).tutorialUI->activeSelf());
    EXPECT_FALSE(overlay());
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(hud->upgradeTutorial) << "leaving does not end the tutorial";

    // Back with exactly the cost: nothing is pointed at, but the tutorial is
    // still on, so the purchase looks for a next step and ends it.
    store->playerData.currentMoney = 5;
    hud->SetUpgradeButtonsVisible(true);
    EXPECT_EQ(pointedSet(), 0);
    // Switched off by hand, so that finding it active below can only be the work of the purchase
    // that ends the tutorial.
    panel->setActive(false);
    tap(UpgradeType::SuckRadius);
    EXPECT_EQ(store->GetUpgrade(UpgradeType::SuckRadius), 1);
    EXPECT_FALSE(hud->upgradeTutorial);
    EXPECT_TRUE(panel->activeSelf());
}

TEST_F(HudTest, ShowingAButtonsTutorialTwiceLeavesOneCanvasAndOneHitTester) {
    start();
    hud->SetUpgradeButtonsVisible(true);
    UpgradeButton& b = button(UpgradeType::RopeLength);
    // Called on the button directly, so the result does not depend on whether the HUD would choose
    // this button for its tutorial.
    b.ShowTutorial();
    b.ShowTutorial();
    std::vector<eng::Canvas*> canvases;
    std::vector<eng::GraphicRaycaster*> testers;
    b.entity().getComponentsInChildren(canvases);
    b.entity().getComponentsInChildren(testers);
    EXPECT_EQ(canvases.size(), 1u);
    EXPECT_EQ(testers.size(), 1u);
    b.HideTutorial();
    // The second call finds nothing left to remove and must do no harm.
    b.HideTutorial();
    EXPECT_EQ(b.getComponent<eng::Canvas>(), nullptr);
    step();
    // Only the added parts may go: the button itself has to be still there a frame after their
    // removal.
    EXPECT_TRUE(shown(UpgradeType::RopeLength));
}

// ---- catch pop-ups -----------------------------------------------------------

class PopupTest : public HudTest {
protected:
    // An empty ghost reference is enough, because a pop-up is placed by the player's position and
    // not by the ghost's.
    void catchOne() { gs::GameEvents::OnCaughtGhost.raise(eng::Ref<gs::Ghost>()); }
    std::vector<gs::GhostCaughtPopup*> popups() {
        std::vector<gs::GhostCaughtPopup*> out;
        // The second argument asks for inactive objects too; without it the copies waiting in the
        // pool would be missed.
        hud->popupPool.holder()->getComponentsInChildren(out, true);
        return out;
    }
    // Counts the copies in use, since a pop-up is active only from its catch until it goes back to
    // the pool.
    int activePopups() {
        int n = 0;
        for (auto* p : popups()) n += p->entity().activeSelf();
        return n;
    }
};

TEST_F(PopupTest, FifteenWaitInactiveInsideTheHudBeforeTheirFirstUse) {
    eng::Entity* holder = hud->popupPool.holder();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->name(), "Pool GhostCaughtPopup");
    // As children of the HUD the pop-ups belong to its scene and go with it on a reload.
    EXPECT_EQ(holder->parent(), &hud->entity());
    ASSERT_EQ(popups().size(), 15u);
    for (auto* p : popups()) {
        EXPECT_FALSE(p->entity().activeSelf());
        EXPECT_EQ(p->label.get(), nullptr) << "no creation hook before the first activation";
    }
}

TEST_F(PopupTest, APopupRisesAboveThePlayerGrowsAndGoesBackToThePool) {
    start();
    catchOne();
    gs::GhostCaughtPopup* p = popups()[0];
    ASSERT_TRUE(p->entity().activeSelf());
    ASSERT_NE(p->label.get(), nullptr);
    EXPECT_EQ(p->label->text, "+1");
    eng::RectTransform& rect = *p->label->rectTransform();
    // Worked out right after the catch with no frame in between, so neither the player nor the
    // camera can have moved since the pop-up was placed.
    const eng::Vec3 head = eng::Camera::main()->WorldToScreenPoint(
        gs::PlayerController::instance->entity().position() + eng::Vec3(0, 2, 0));
    EXPECT_NEAR(rect.position().x, head.x, 0.01f);
    EXPECT_NEAR(rect.position().y, head.y, 0.01f);
    // Taken before the first frame of the animation, as the rise of 50 is measured from here in
    // layout units and not in pixels.
    const float startY = rect.anchoredPosition().y;
    EXPECT_NEAR(p->entity().localScale().x, 0.4f, 1e-4f) << "the first use grows from the template's scale";

    step(12);  // 0.2 s: faded in
    EXPECT_NEAR(p->label->alpha(), 1, 1e-4f);
    step(20);  // 0.53 s: risen and grown, now fading out
    EXPECT_NEAR(rect.anchoredPosition().y, startY + 50, 1e-3f) << "the rise goes through the layout";
    EXPECT_NEAR(p->entity().localScale().x, 1, 1e-4f);
    EXPECT_TRUE(p->entity().activeSelf());
    // This makes 44 frames since the catch, about 0.73 s, just past the animation's 0.7 s.
    step(12);
    EXPECT_FALSE(p->entity().activeSelf()) << "back in the pool after 0.7 s";
    EXPECT_NEAR(p->label->alpha(), 0, 1e-4f);

    catchOne();
    EXPECT_EQ(popups()[0], p) << "the first free copy is used again";
    EXPECT_NEAR(p->entity().localScale().x, 1, 1e-4f) << "later uses start at full size";
}

TEST_F(PopupTest, TwentyCatchesWithinTheirAnimationGrowThePoolToTwentyForGood) {
    start();
    for (int i = 0; i < 20; ++i) {
        catchOne();
        // Two catches share a frame, so all twenty fall well inside the 0.7 s a pop-up lasts. None
        // is back in time to be reused: the first fifteen use up the waiting copies and the other
        // five have to be created.
        if (i % 2) step();  // ten frames: 0.17 s
    }
    EXPECT_EQ(hud->popupPool.size(), 20u);
    EXPECT_EQ(activePopups(), 20);
    step(60);
    EXPECT_EQ(activePopups(), 0);
    EXPECT_EQ(popups().size(), 20u) << "pop-ups are deactivated, never destroyed";
    // With every copy free again, one more catch must take one of them instead of adding a
    // twenty-first.
    catchOne();
    EXPECT_EQ(hud->popupPool.size(), 20u);
}

// ---- reload ------------------------------------------------------------------

TEST_F(HudTest, TheReloadButtonFailsTheLevelAndBuildsTheSceneAgain) {
    int failures = 0;
    struct FailCount {
        int* n;
        void On(int, int) { ++*n; }
    } counter{&failures};
    gs::GameEvents::OnLevelFailed.add<&FailCount::On>(&counter);
    start();
    // A reference, unlike the plain pointer hud, reads as null once its object is destroyed, so it
    // can be asked safely after the reload.
    const eng::Ref<Hud> before(hud);
    tap(*hud->reloadButton->getComponent<eng::RectTransform>());
    gs::GameEvents::OnLevelFailed.remove<&FailCount::On>(&counter);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(log.count("Evento: game over 0 score 0"), 1);
    EXPECT_EQ(before.get(), nullptr) << "the scene was built again";
    // The fixture's hud still points at the destroyed object, so the new one has to be found in
    // the world.
    Hud* after = world->findObjectOfType<Hud>();
    ASSERT_NE(after, nullptr);
    EXPECT_FALSE(after->canvas->enabled()) << "the new level waits for its start";
}

}  // namespace
