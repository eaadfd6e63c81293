// The game over screen on scene 0: shown when the level fails; its retry
// button reloads the same level with the upgrades bought in it.
#include "ui/game_over_ui.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/game_events.h"
#include "ui/scene_zero_fixture.h"

namespace {

using gs::UpgradeType;

class GameOverScreen : public gstest::SceneZero {};

TEST_F(GameOverScreen, AFailureShowsItAndRetryReloadsTheSameLevelKeepingItsUpgrades) {
    gs::SaveLoadManager* store = gs::SaveLoadManager::Instance.get();
    gs::GameOverUI& over = screen<gs::GameOverUI>();
    EXPECT_FALSE(shown(over.canvas));
    press(screen<gs::LevelStartUI>().startButton);
    store->SetUpgrade(UpgradeType::SuckRadius, 1);
    gs::GameEvents::InvokeLevelFailedEvent();
    EXPECT_TRUE(shown(over.canvas));
    EXPECT_EQ(analytics("fail"), 1);

    press(over.retryButton);  // the scene reloads at the end of the click's frame

    EXPECT_EQ(gs::SaveLoadManager::Instance.get(), store);
    EXPECT_EQ(progress().currentLevel, 0);
    EXPECT_EQ(store->GetUpgrade(UpgradeType::SuckRadius), 1) << "a retry keeps what was bought";
    EXPECT_FALSE(shown(screen<gs::GameOverUI>().canvas));
    EXPECT_EQ(screen<gs::LevelStartUI>().levelLabel->text, "LEVEL 1");

    tap({270, 300});
    EXPECT_EQ(analytics("start"), 2) << "one start for each attempt";

    gs::GameEvents::InvokeLevelFailedEvent();
    screen<gs::GameOverUI>().RetryButton();  // pressed again before the reload
    screen<gs::GameOverUI>().RetryButton();
    step();
    std::vector<gs::GameOverUI*> screens;
    world->findObjectsOfType(screens, true);
    EXPECT_EQ(screens.size(), 1u);
    EXPECT_FALSE(shown(screen<gs::GameOverUI>().canvas)) << "the scene was built again";
    EXPECT_EQ(store->GetUpgrade(UpgradeType::SuckRadius), 1);
}

}  // namespace
