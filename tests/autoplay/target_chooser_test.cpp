// What the autoplay player goes for, from hand-made situations: one row per
// rule of the choice, and the memory it keeps (its current ghost, give-ups).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "autoplay/target_chooser.h"
#include "common/case_name.h"
#include "platform/scene/world.h"

namespace {

using Kind = gs::AutoplayTarget::Kind;

// A level in play: the player at the origin, the hook 1 unit east, a rope of
// 6 and a vacuum of radius 2 (reach: the rope less its margin from the hook, or
// the vacuum's radius from the player), a tank of 2, both zones placed,
// nothing affordable.
class ChooserWorld : public ::testing::Test {
protected:
    // The world owns the entity; the tests hold only a reference to it, so that a choice can be
    // compared by entity or by name.
    eng::Ref<eng::Entity> entity(const char* name) { return eng::Ref<eng::Entity>(&world.createEntity(name)); }
    // Each test changes only what its rule is about. The money, 3, is below the lowest cost, 5, so
    // no upgrade is in play until a test raises it. Costs and buttons share one order, that of
    // gs::UpgradeType.
    gs::Situation playing() {
        gs::Situation s;
        s.playing = true;
        s.hook = eng::Vec3(1, 0, 0);
        s.ropeLength = 6;
        s.suckRadius = 2;
        s.tankCapacity = 2;
        s.sellZone = {true, {-4, 0, 0}, sellZone, false};
        s.upgradeZone = {true, {0, 0, -4}, upgradeZone, false};
        s.money = 3;
        s.nextCost = {5, 5, 6};
        return s;
    }
    // The rope a catch takes is left at its default here; a test about that sets it on the ghost
    // afterwards.
    void addGhost(gs::Situation& s, eng::Vec3 at, const eng::Ref<eng::Entity>& e) { s.ghosts.push_back({at, e}); }

    // Declared before the entities because their initializers create them in it: members are
    // initialized in order of declaration.
    eng::World world;
    eng::Ref<eng::Entity> sellZone = entity("SellZone");
    eng::Ref<eng::Entity> upgradeZone = entity("UpgradeZone");
    eng::Ref<eng::Entity> near = entity("Near");
    eng::Ref<eng::Entity> far = entity("Far");
    eng::Ref<eng::Entity> outOfReach = entity("OutOfReach");
    gs::TargetChooser chooser;
};

// One row: an edit to the standard situation and the choice expected from it. The entity is given
// by name, since the table is built before any test's world exists.
struct ChoiceCase {
    const char* name;
    // Runs after the three ghosts are added, so it may index, erase or replace them.
    std::function<void(gs::Situation&, ChooserWorld&)> setUp;
    Kind kind;
    const char* entity;  // the entity walked to, or nullptr
    eng::Vec2 press;     // a tap's point
};
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

// Each row gets a fresh world and chooser, so no ghost, settled zone or give-up carries over from
// another row.
class TargetChoice : public ChooserWorld, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(TargetChoice, Chooses) {
    gs::Situation s = playing();
    // Two ghosts in reach (near and far from the player) and one beyond it.
    addGhost(s, {0, 0, 5}, far);
    // The order is part of the table's contract: rows use index 1 for the near ghost and 2 for the
    // one out of reach, and erase the first two to leave only the last. With the far one first,
    // taking the first ghost in the list would fail.
    addGhost(s, {2, 0, 1}, near);
    addGhost(s, {12, 0, 0}, outOfReach);
    GetParam().setUp(s, *this);
    const gs::AutoplayTarget t = chooser.Choose(s, 100);
    EXPECT_EQ(gs::AutoplayTargetKindName(t.kind), std::string(gs::AutoplayTargetKindName(GetParam().kind)));
    // A null name leaves the entity unchecked, as for taps and waiting.
    if (GetParam().entity) {
        ASSERT_TRUE(t.entity);
        EXPECT_EQ(t.entity->name(), GetParam().entity);
    }
    if (t.IsTap()) {
        EXPECT_EQ(t.press, GetParam().press);
    }
}

// Unlike each of the other points in the table, so a tap on the wrong button shows.
const eng::Vec2 kButton{270, 300};

INSTANTIATE_TEST_SUITE_P(
    Autoplay, TargetChoice,
    ::testing::Values(
        ChoiceCase{"NearestFreeGhostInReach", [](gs::Situation&, ChooserWorld&) {}, Kind::Ghost, "Near", {}},
        ChoiceCase{"GhostBeyondTheRopeIsSkippedForOneInReach",
                   [](gs::Situation& s, ChooserWorld&) { s.player = {11, 0, 0}; }, Kind::Ghost, "Near", {}},
        ChoiceCase{"GhostJustPastTheRopeIsNotInReach",
                   [](gs::Situation& s, ChooserWorld&) {
                       // The rope's end, and half the vacuum's radius further:
                       // the tether stops the player short of it.
                       s.ghosts = {{{7.5f, 0, 0}, s.ghosts[2].entity}};
                       // The ghost is 6.5 from the hook, on a rope of 6. One is held so that there
                       // is something else to do: with an empty tank, a lone ghost out of reach is
                       // tried anyway.
                       s.held = 1;
                   },
                   Kind::SellZone, "SellZone", {}},
        ChoiceCase{"GhostWithinTheVacuumOfTheRopesEndIsInReach",
                   [](gs::Situation& s, ChooserWorld&) {
                       // The player is 5.5 from the hook, within the rope. The ghost is 7 from the
                       // hook, past the rope, but only 1.5 from the player, inside the vacuum's
                       // radius of 2.
                       s.player = {6.5f, 0, 0};
                       s.ghosts = {{{8, 0, 0}, s.ghosts[2].entity}};
                       s.held = 1;
                   },
                   Kind::Ghost, "OutOfReach", {}},
        ChoiceCase{"AGhostWhoseCatchTakesMoreRopeRoundTheBlocksIsNotInReach",
                   [](gs::Situation& s, ChooserWorld&) { s.ghosts[1].ropeToCatch = 9; }, Kind::Ghost, "Far", {}},
        ChoiceCase{"TheRopeACatchTakesDecidesReachOverTheStraightLine",
                   [](gs::Situation& s, ChooserWorld&) {
                       // 7 from the hook in a straight line, but caught from
                       // nearer with 5 of rope.
                       s.ghosts = {{{8, 0, 0}, s.ghosts[2].entity, 5}};
                       // With one held, a ghost wrongly ruled out would send the player to the
                       // sell zone instead of being tried anyway.
                       s.held = 1;
                   },
                   Kind::Ghost, "OutOfReach", {}},
        ChoiceCase{"OnlyGhostsOutOfReachAreTriedAnyway",
                   [](gs::Situation& s, ChooserWorld&) { s.ghosts.erase(s.ghosts.begin(), s.ghosts.begin() + 2); },
                   Kind::Ghost, "OutOfReach", {}},
        ChoiceCase{"FullTankGoesToTheSellZone", [](gs::Situation& s, ChooserWorld&) { s.held = 2; }, Kind::SellZone,
                   "SellZone", {}},
        ChoiceCase{"HalfFullTankKeepsCatching", [](gs::Situation& s, ChooserWorld&) { s.held = 1; }, Kind::Ghost,
                   "Near", {}},
        ChoiceCase{"InTheSellZoneItStaysUntilTheTankIsEmpty",
                   [](gs::Situation& s, ChooserWorld&) {
                       // One of two held would normally mean more catching, as in the row above;
                       // being inside the zone is what changes the choice.
                       s.held = 1;
                       s.sellZone.inside = true;
                   },
                   Kind::SellZone, "SellZone", {}},
        ChoiceCase{"HeldGhostsAndNoneInReachAreSold",
                   [](gs::Situation& s, ChooserWorld&) {
                       // The ghost 11 from the hook is still there, but selling what is held comes
                       // before trying it.
                       s.held = 1;
                       s.ghosts.erase(s.ghosts.begin(), s.ghosts.begin() + 2);
                   },
                   Kind::SellZone, "SellZone", {}},
        ChoiceCase{"AffordableUpgradeGoesToTheUpgradeZone", [](gs::Situation& s, ChooserWorld&) { s.money = 5; },
                   Kind::UpgradeZone, "UpgradeZone", {}},
        ChoiceCase{"AFullTankIsSoldBeforeBuying",
                   [](gs::Situation& s, ChooserWorld&) {
                       // Enough for any upgrade, so only the full tank, 2 of 2, can put the sell
                       // zone first.
                       s.money = 50;
                       s.held = 2;
                   },
                   Kind::SellZone, "SellZone", {}},
        ChoiceCase{"MaxedUpgradesAreNotAffordable",
                   [](gs::Situation& s, ChooserWorld&) {
                       // A cost of -1 marks an upgrade with nothing left to buy. A bare comparison
                       // with the money would call it affordable, since 50 is more than -1.
                       s.money = 50;
                       s.nextCost = {-1, -1, -1};
                   },
                   Kind::Ghost, "Near", {}},
        ChoiceCase{"InTheZoneCentreItPressesTheCheapestAffordableButton",
                   [](gs::Situation& s, ChooserWorld&) {
                       // 7 pays for any one of the three, so the price decides: 5, the middle one.
                       s.money = 7;
                       s.nextCost = {6, 5, 6};
                       // Standing at the centre matters as well as being inside: off the centre,
                       // the player walks further in first.
                       s.player = s.upgradeZone.position;
                       s.upgradeZone.inside = true;
                       s.upgradeButton = {eng::Vec2{1, 1}, kButton, eng::Vec2{3, 3}};
                   },
                   Kind::UpgradeButton, nullptr, kButton},
        ChoiceCase{"NoGhostInReachBuysTheRope",
                   [](gs::Situation& s, ChooserWorld&) {
                       // Only the ghost out of reach is left. The rope, the middle upgrade, costs
                       // 6 against 5 for the others, so buying the cheapest would press the wrong
                       // button.
                       s.ghosts.erase(s.ghosts.begin(), s.ghosts.begin() + 2);
                       s.money = 7;
                       s.nextCost = {5, 6, 5};
                       s.player = s.upgradeZone.position;
                       s.upgradeZone.inside = true;
                       s.upgradeButton = {eng::Vec2{1, 1}, kButton, eng::Vec2{3, 3}};
                   },
                   Kind::UpgradeButton, nullptr, kButton},
        ChoiceCase{"TheTutorialsButtonGoesFirst",
                   [](gs::Situation& s, ChooserWorld&) {
                       // All three are affordable and the tutorial's is the dearest, so neither
                       // the price nor the order of the buttons could pick it.
                       s.money = 7;
                       s.nextCost = {5, 5, 6};
                       s.player = s.upgradeZone.position;
                       s.upgradeZone.inside = true;
                       s.upgradeButton = {eng::Vec2{1, 1}, eng::Vec2{2, 2}, kButton};
                       s.tutorialUpgrade = static_cast<int>(gs::UpgradeType::TankCapacity);
                   },
                   Kind::UpgradeButton, nullptr, kButton},
        ChoiceCase{"AButtonThatCannotBePressedIsPassedOver",
                   [](gs::Situation& s, ChooserWorld&) {
                       // The cheapest, at 5, has no point to press. The other two both cost 6, and
                       // the first of them is taken.
                       s.money = 7;
                       s.nextCost = {6, 5, 6};
                       s.player = s.upgradeZone.position;
                       s.upgradeZone.inside = true;
                       s.upgradeButton = {kButton, std::nullopt, eng::Vec2{3, 3}};
                   },
                   Kind::UpgradeButton, nullptr, kButton},
        ChoiceCase{"InTheZoneButOffCentreItWalksIn",
                   [](gs::Situation& s, ChooserWorld&) {
                       // The money is enough and every button could be pressed; only the 1.2 units
                       // from the centre keep it walking.
                       s.money = 7;
                       s.player = s.upgradeZone.position + eng::Vec3(1.2f, 0, 0);
                       s.upgradeZone.inside = true;
                       s.upgradeButton = {kButton, kButton, kButton};
                   },
                   Kind::UpgradeZone, "UpgradeZone", {}},
        ChoiceCase{"StartScreenPressesTheStartButton",
                   [](gs::Situation& s, ChooserWorld&) {
                       // A first touch is possible too, at another point, so this also shows that
                       // the start button is preferred.
                       s.playing = false;
                       s.startShown = true;
                       s.startButton = kButton;
                       s.firstTouch = eng::Vec2{10, 10};
                   },
                   Kind::StartButton, nullptr, kButton},
        ChoiceCase{"WithoutAStartButtonAFirstTouchStarts",
                   [](gs::Situation& s, ChooserWorld&) {
                       s.playing = false;
                       s.firstTouch = kButton;
                   },
                   Kind::FirstTouch, nullptr, kButton},
        ChoiceCase{"CompletedScreenPressesNext",
                   [](gs::Situation& s, ChooserWorld&) {
                       s.playing = false;
                       s.completedShown = true;
                       s.nextButton = kButton;
                   },
                   Kind::NextButton, nullptr, kButton},
        ChoiceCase{"CompletedScreenWaitsForItsButton",
                   [](gs::Situation& s, ChooserWorld&) {
                       // The screen is up but its button has no point yet, so there is nothing to
                       // tap.
                       s.playing = false;
                       s.completedShown = true;
                   },
                   Kind::Wait, nullptr, {}},
        ChoiceCase{"GameOverPressesRetry",
                   [](gs::Situation& s, ChooserWorld&) {
                       s.playing = false;
                       s.gameOverShown = true;
                       s.retryButton = kButton;
                   },
                   Kind::RetryButton, nullptr, kButton},
        ChoiceCase{"NothingLeftWaits", [](gs::Situation& s, ChooserWorld&) { s.ghosts.clear(); }, Kind::Wait, nullptr,
                   {}}),
    gstest::CaseName());

// The same place as in InTheZoneButOffCentreItWalksIn, asked three times: the situation never
// changes, so each different answer comes from the chooser's memory.
TEST_F(ChooserWorld, InAZoneItSettledInOffCentreItPressesTheButton) {
    gs::Situation s = playing();
    s.money = 7;
    s.player = s.upgradeZone.position + eng::Vec3(1.2f, 0, 0);
    s.upgradeZone.inside = true;
    s.upgradeButton = {kButton, kButton, kButton};
    EXPECT_EQ(chooser.Choose(s, 1).kind, Kind::UpgradeZone);
    chooser.SettleIn(upgradeZone);
    EXPECT_EQ(chooser.Choose(s, 2).kind, Kind::UpgradeButton) << "held off the centre, here is as good as there";
    chooser.Forget();
    EXPECT_EQ(chooser.Choose(s, 3).kind, Kind::UpgradeZone) << "a new scene";
}

// The chooser keeps its ghost so that two at similar distances don't send the player back and
// forth. With the current one 4 away, another must be nearer than 2: 3 is not enough, 1.9 is.
TEST_F(ChooserWorld, KeepsItsGhostUntilAnotherIsLessThanHalfAsFar) {
    gs::Situation s = playing();
    addGhost(s, {0, 0, 4}, far);
    EXPECT_EQ(chooser.Choose(s, 1).entity, far);
    addGhost(s, {0, 0, -3}, near);  // nearer, but not by half
    EXPECT_EQ(chooser.Choose(s, 2).entity, far);
    // Index 1 is the near ghost, added second; moving it in place keeps both ghosts in the choice.
    s.ghosts[1].position = {0, 0, -1.9f};
    EXPECT_EQ(chooser.Choose(s, 3).entity, near);
}

// The frame given is the first at which the entity counts again: near is out at 10 and back at 50.
// By then far is the current ghost, 5 away, and near wins only because its distance, about 2.24,
// is under half of that.
TEST_F(ChooserWorld, AGhostOrZoneGivenUpIsLeftOutUntilItsFrame) {
    gs::Situation s = playing();
    addGhost(s, {2, 0, 1}, near);
    addGhost(s, {0, 0, 5}, far);
    chooser.GiveUp(near, 50);
    EXPECT_EQ(chooser.Choose(s, 10).entity, far);
    EXPECT_EQ(chooser.Choose(s, 50).entity, near) << "back in the choice at its frame";

    // A full tank would go to the sell zone. With that given up until frame 80, the choice falls
    // through to the ghosts instead of waiting.
    s.held = 2;
    chooser.GiveUp(sellZone, 80);
    EXPECT_EQ(chooser.Choose(s, 60).kind, Kind::Ghost) << "with the sell zone given up, a full tank still walks on";
    // Frame 61 is still before 80, so only the forgetting can bring the zone back.
    chooser.Forget();
    EXPECT_EQ(chooser.Choose(s, 61).kind, Kind::SellZone) << "a new scene forgets every give-up";
}

}  // namespace
