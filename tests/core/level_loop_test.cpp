// The whole level loop on scene 0: spawn, play through by catching, complete,
// and carry the progress over to the next run.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "catching/ghost.h"
#include "common/scene_fixture.h"
#include "core/game_design.h"
#include "core/game_events.h"
#include "core/level_info.h"
#include "core/player_data_codec.h"
#include "core/save_load_manager.h"
#include "platform/io/file_system.h"
#include "ui/level_completed.h"

namespace {

using gstest::SceneFixture;

// Plays levels by raising the game's own events and checks what they leave in the log, the
// analytics file, the progress store and the next level spawned. Each test loads the scene and
// steps two frames before it touches LevelInfo::Instance, then catches the pending ghosts through
// the caught-ghost event. The last catch completes the level and advances currentLevel, which
// picks the template at the next load. Level, store and events are reached through statics, so no
// test passes them around.
std::vector<nlohmann::json> readAnalytics(const std::string& dir) {
    std::vector<nlohmann::json> out;
    std::ifstream in(dir + "/analytics.jsonl");
    // A missing file gives an empty vector, because getline fails at once; a malformed line makes
    // parse throw and fails the test.
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
}

// Raises the catch of every ghost the level still waits for, as the vacuum would.
int catchAllGhosts() {
    // Works on a copy, so a handler that changes the level's own list during a raise cannot upset
    // the loop or the count returned.
    std::vector<eng::Ref<gs::Ghost>> pending = gs::LevelInfo::Instance->ghosts;
    for (auto& g : pending) gs::GameEvents::OnCaughtGhost.raise(g.get());
    return static_cast<int>(pending.size());
}

std::string spawnedTemplateOf(const gs::LevelInfo& level) {
    return level.levelData.path();  // each template names its own table file
}

class LevelLoop : public SceneFixture {};

TEST_F(LevelLoop, PlayThroughCompletesAndProgressSurvivesARestart) {
    loadScene("scenes/main.json");
    step(2);
    gs::LevelInfo* level = gs::LevelInfo::Instance.get();
    ASSERT_NE(level, nullptr) << "the level template was not spawned";
    EXPECT_EQ(spawnedTemplateOf(*level), "design/levels/level_01.json");
    ASSERT_GT(level->GhostsAmount, 0);

    gs::GameEvents::InvokeLevelStartedEvent();
    EXPECT_EQ(log.count("Evento: level started 0"), 1);
    const int caught = catchAllGhosts();
    step();

    EXPECT_EQ(log.count("LEVEL COMPLETE"), 1);
    EXPECT_EQ(log.count("Evento: level complete0 score " + std::to_string(caught)), 1);
    // Levels count from 0, so finishing the first one stores 1, the index of level_02.json after
    // the restart.
    EXPECT_EQ(gs::SaveLoadManager::Instance->GetPlayerData().currentLevel, 1);

    const auto events = readAnalytics(data.path());
    // Guards the indexing below. Other records may lie between start and complete, hence back()
    // and not events[2].
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0]["event"], "init");
    EXPECT_EQ(events[1]["event"], "start");
    // The level is written as a string but the score as a number, and json equality tells "0" from
    // 0.
    EXPECT_EQ(events[1]["level"], "0");
    EXPECT_FALSE(events[1].contains("score"));
    EXPECT_EQ(events.back()["event"], "complete");
    EXPECT_EQ(events.back()["level"], "0");
    EXPECT_EQ(events.back()["score"], caught);
    EXPECT_EQ(events.back()["session"], events[0]["session"]);

    quit();  // the store saves in its destruction hook

    loadScene("scenes/main.json");
    step(2);
    EXPECT_EQ(gs::SaveLoadManager::Instance->GetPlayerData().currentLevel, 1);
    ASSERT_NE(gs::LevelInfo::Instance.get(), nullptr);
    EXPECT_EQ(spawnedTemplateOf(*gs::LevelInfo::Instance), "design/levels/level_02.json");
}

TEST_F(LevelLoop, NextLevelReloadKeepsTheStoreAndSpawnsTheNextTemplate) {
    loadScene("scenes/main.json");
    step(2);
    gs::GameEvents::InvokeLevelStartedEvent();
    catchAllGhosts();
    gs::SaveLoadManager* store = gs::SaveLoadManager::Instance.get();
    world->loadScene(0);  // the next-level button
    step(3);
    EXPECT_EQ(gs::SaveLoadManager::Instance.get(), store) << "the registered store survives the reload";
    std::vector<gs::SaveLoadManager*> stores;
    world->findObjectsOfType(stores);
    EXPECT_EQ(stores.size(), 1u) << "the reload's duplicate store is gone after one frame";
    std::vector<gs::GameDesign*> designs;
    world->findObjectsOfType(designs);
    EXPECT_EQ(designs.size(), 1u);
    EXPECT_EQ(spawnedTemplateOf(*gs::LevelInfo::Instance), "design/levels/level_02.json");
    // Levels repeat in order: the level after the last template plays the first again.
    store->GetPlayerData().currentLevel = static_cast<int>(gs::GameDesign::Instance->gameDesignAsset->levels.size());
    // With N templates the indexes run from 0 to N - 1, so N is the first value past the end and
    // has to come back to level_01.
    world->loadScene(0);
    step(2);
    EXPECT_EQ(spawnedTemplateOf(*gs::LevelInfo::Instance), "design/levels/level_01.json");
}

TEST_F(LevelLoop, CatchCounterIncludesTheLastGhostInTheScore) {
    loadScene("scenes/main.json");
    step(2);
    gs::GameEvents::InvokeLevelStartedEvent();
    // No catch count is negative, so -1 exposes a listener that was not called.
    int scoreSeen = -1;
    struct Listener {
        int* out;
        void OnLevelCompleted(int, int score) { *out = score; }
    } listener{&scoreSeen};
    gs::GameEvents::OnLevelCompleted.add<&Listener::OnLevelCompleted>(&listener);
    const int caught = catchAllGhosts();
    // The event outlives this function while the listener is a local, so leaving it registered
    // would let a later raise call through a dead pointer.
    gs::GameEvents::OnLevelCompleted.remove<&Listener::OnLevelCompleted>(&listener);
    EXPECT_EQ(scoreSeen, caught);
    EXPECT_EQ(gs::LevelCompleted::ghostsCaught, caught);
}

TEST_F(LevelLoop, LevelProgressIsCaughtOverAmountAndExtraCatchesStillComplete) {
    loadScene("scenes/main.json");
    step(2);
    gs::LevelInfo& level = *gs::LevelInfo::Instance;
    std::vector<float> progress;
    struct Listener {
        std::vector<float>* out;
        void OnLevelProgress(float p) { out->push_back(p); }
    } listener{&progress};
    gs::GameEvents::OnLevelProgress.add<&Listener::OnLevelProgress>(&listener);
    const int amount = level.GhostsAmount;
    catchAllGhosts();
    // A ghost that was not collected at set-up counts, and completes again.
    gs::GameEvents::OnCaughtGhost.raise(nullptr);
    gs::GameEvents::OnLevelProgress.remove<&Listener::OnLevelProgress>(&listener);
    // One progress value per catch plus one for the null ghost; with 4 ghosts that is 0.25, 0.5,
    // 0.75, 1.0 and then 1.25.
    ASSERT_EQ(progress.size(), static_cast<size_t>(amount + 1));
    EXPECT_FLOAT_EQ(progress.front(), 1.0f / static_cast<float>(amount));
    EXPECT_FLOAT_EQ(progress[static_cast<size_t>(amount - 1)], 1.0f);
    EXPECT_GT(progress.back(), 1.0f);
    EXPECT_EQ(log.count("LEVEL COMPLETE"), 2);
    // Both completions advance the level, from 0 to 2.
    EXPECT_EQ(gs::SaveLoadManager::Instance->GetPlayerData().currentLevel, 2);
}

}  // namespace
