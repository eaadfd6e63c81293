// The level completed screen on scene 0: the catch count it keeps, what it
// shows when the last ghost is caught, and the next-level button's reload.
#include "ui/level_completed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catching/ghost.h"
#include "core/game_design.h"
#include "core/game_events.h"
#include "core/level_info.h"
#include "ui/money_ui.h"
#include "ui/scene_zero_fixture.h"

namespace {

using gs::LevelCompleted;
using gs::UpgradeType;

class LevelCompletedScreen : public gstest::SceneZero {
protected:
    // Asks for the screen on every call and keeps no pointer, because the next button's reload
    // replaces the screen in the middle of a test.
    LevelCompleted& completed() { return screen<LevelCompleted>(); }
};

TEST_F(LevelCompletedScreen, CountsEachCatchWhileHiddenAndShowsTheLevelAndCountAtTheLast) {
    gs::GameEvents::InvokeLevelStartedEvent();
    // A copy of the list, so nothing that reacts to a catch can change what the loop walks over.
    const std::vector<eng::Ref<gs::Ghost>> ghosts = gs::LevelInfo::Instance->ghosts;
    ASSERT_GE(ghosts.size(), 2u);
    // Leaves the last ghost out, as catching it ends the level. With three ghosts the loop catches
    // two and the label reads 1, then 2. At least two ghosts are required above so that this runs
    // at all.
    for (size_t i = 0; i + 1 < ghosts.size(); ++i) {
        gs::GameEvents::OnCaughtGhost.raise(ghosts[i]);
        EXPECT_EQ(completed().ghostCaughtLabel->text, std::to_string(i + 1));
        EXPECT_FALSE(shown(completed().canvas));
    }
    // Set before the last catch, because the screen takes the amount when it is shown.
    screen<gs::MoneyUI>().moneyEarned = 12;  // as the coins of this scene left it
    // Nothing else here completes the level: the last catch alone has to do it.
    gs::GameEvents::OnCaughtGhost.raise(ghosts.back());
    const std::string count = std::to_string(ghosts.size());
    EXPECT_TRUE(shown(completed().canvas));
    EXPECT_EQ(completed().currentLevelText->text, "Level 1\nCompleted");
    EXPECT_EQ(completed().ghostCaughtLabel->text, count);
    EXPECT_EQ(completed().moneyEarnedLabel->text, "+12");
    EXPECT_EQ(log.count("Evento: level complete0 score " + count), 1) << "the last ghost counts in the score";
}

TEST_F(LevelCompletedScreen, ACompletionWithoutCatchesKeepsTheCountTheSceneGave) {
    gs::GameEvents::InvokeLevelStartedEvent();
    gs::GameEvents::InvokeLevelCompletedEvent();  // the development key's completion
    EXPECT_TRUE(shown(completed().canvas));
    EXPECT_EQ(completed().ghostCaughtLabel->text, "0");
    EXPECT_EQ(completed().moneyEarnedLabel->text, "+0") << "no coin was collected";
}

TEST_F(LevelCompletedScreen, TheNextButtonReloadsIntoTheNextLevelWithItsUpgradesCleared) {
    gs::SaveLoadManager* store = gs::SaveLoadManager::Instance.get();
    gs::GameDesign* design = gs::GameDesign::Instance.get();
    press(screen<gs::LevelStartUI>().startButton);
    // Upgrades and money are both given before the completion, to show that it clears the first
    // and leaves the second alone.
    store->SetUpgrade(UpgradeType::RopeLength, 2);
    progress().currentMoney = 20;
    gs::GameEvents::InvokeLevelCompletedEvent();
    EXPECT_TRUE(progress().upgrades.empty()) << "completing the level clears its upgrades";

    press(completed().nextButton);  // the scene reloads at the end of the click's frame
    step();  // the new scene's first frame: the level is spawned, the duplicates go

    EXPECT_EQ(gs::SaveLoadManager::Instance.get(), store) << "the progress store survives the reload";
    EXPECT_EQ(gs::GameDesign::Instance.get(), design);
    // The reloaded scene brings a store and a design object of its own, so each is counted,
    // inactive ones included, to see that only the surviving one remains.
    std::vector<gs::SaveLoadManager*> stores;
    world->findObjectsOfType(stores, true);
    std::vector<gs::GameDesign*> designs;
    world->findObjectsOfType(designs, true);
    EXPECT_EQ(stores.size(), 1u);
    EXPECT_EQ(designs.size(), 1u);

    EXPECT_EQ(progress().currentLevel, 1) << "one level further, however often it was pressed";
    EXPECT_EQ(progress().currentMoney, 20);
    EXPECT_EQ(store->GetUpgrade(UpgradeType::RopeLength), 0);
    EXPECT_EQ(screen<gs::LevelStartUI>().levelLabel->text, "LEVEL 2");
    EXPECT_TRUE(shown(screen<gs::LevelStartUI>().canvas));
    EXPECT_FALSE(shown(completed().canvas));
    ASSERT_NE(gs::LevelInfo::Instance.get(), nullptr);
    // Levels count from 0 in the progress and from 1 in names: currentLevel 1 loads level_02 and
    // is labelled LEVEL 2, while the log line below keeps the 1.
    EXPECT_EQ(gs::LevelInfo::Instance->levelData.path(), "design/levels/level_02.json");

    press(screen<gs::LevelStartUI>().startButton);
    EXPECT_EQ(log.count("Evento: level started 1"), 1);
}

TEST_F(LevelCompletedScreen, PressesRepeatedBeforeTheReloadMakeOneReload) {
    gs::GameEvents::InvokeLevelCompletedEvent();
    // Called directly with no frame between, so both presses come before the reload, which happens
    // in the step below.
    completed().NextButton();
    completed().NextButton();
    step();
    std::vector<LevelCompleted*> screens;
    world->findObjectsOfType(screens, true);
    EXPECT_EQ(screens.size(), 1u);
    // A press that counted twice would leave 2 here and skip a level.
    EXPECT_EQ(progress().currentLevel, 1);
    EXPECT_FALSE(shown(completed().canvas)) << "the scene was built again";
}

}  // namespace
