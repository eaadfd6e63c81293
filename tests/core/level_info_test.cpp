// Level set-up and progress: the upgrade-table lookups and their -1 answers,
// the lookups that read the stored upgrade level, a level set up without
// ghosts, and which template the generator spawns (or that it spawns none).
#include "core/level_info.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "catching/ghost.h"
#include "common/core_assets.h"
#include "common/scene_fixture.h"
#include "core/game_design.h"
#include "core/game_design_asset.h"
#include "core/game_events.h"
#include "core/level_generator.h"
#include "core/save_load_manager.h"

namespace {

using gs::GameEvents;
using gs::LevelData;
using gs::LevelInfo;
using gs::SaveLoadManager;
using gs::UpgradeData;
using gs::UpgradeType;

// Both casts name none of the three upgrade tables, so the lookups must reach their answer for an
// unknown type instead of indexing a table.
constexpr UpgradeType kUnknownHigh = static_cast<UpgradeType>(3);
constexpr UpgradeType kUnknownLow = static_cast<UpgradeType>(-1);

// All three parameters have the same type, so the compiler cannot catch swapped tables: the order
// is suck radius, rope length, tank capacity. The data is built in memory, and the path only
// labels the reference.
eng::AssetRef<LevelData> makeLevelData(std::vector<UpgradeData> suck, std::vector<UpgradeData> rope,
                                       std::vector<UpgradeData> tank) {
    auto data = std::make_shared<LevelData>();
    data->suckRadiusUpgrades = std::move(suck);
    data->ropeLengthUpgrades = std::move(rope);
    data->tankCapacityUpgrades = std::move(tank);
    return eng::AssetRef<LevelData>(std::move(data), "test/level_data");
}

// A level with a store in a world built in code; no ghosts unless a test adds them.
class LevelInfoTest : public gstest::SceneFixture {
protected:
    // The world has to be made before the entities, since both components live in it. The level
    // starts with no levelData; a test that needs tables assigns them itself.
    void SetUp() override {
        SceneFixture::SetUp();
        newWorld();
        store = &world->createEntity("SaveLoadManager").addComponent<SaveLoadManager>();
        level = &world->createEntity("Level").addComponent<LevelInfo>();
    }
    // Both pointers belong to the world, so they are good only until that world is replaced or
    // torn down.
    SaveLoadManager* store = nullptr;
    LevelInfo* level = nullptr;
};

// ---------------------------------------------------------------------------
// Lookups by row
// ---------------------------------------------------------------------------

TEST_F(LevelInfoTest, GetValueAndCountAnswerMinusOneOutsideTheTables) {
    // Suck radius: 3 rows; rope length: 1 row; tank capacity: empty.
    level->levelData = makeLevelData({{0, 3.0f}, {5, 3.5f}, {12, 4.0f}}, {{0, 6.0f}}, {});
    struct Case {
        UpgradeType type;
        int id;
        float value;
    };
    // Each table is probed at its edges: with 3 suck-radius rows, ids 0 and 2 are the first and
    // last valid ones, while 3 and -1 fall just outside. The empty tank table has no valid id, so
    // even row 0 answers -1.
    const Case cases[] = {
        {UpgradeType::SuckRadius, 0, 3.0f},
        {UpgradeType::SuckRadius, 2, 4.0f},
        {UpgradeType::SuckRadius, 3, -1},
        {UpgradeType::SuckRadius, -1, -1},
        {UpgradeType::RopeLength, 0, 6.0f},
        {UpgradeType::RopeLength, 1, -1},
        {UpgradeType::TankCapacity, 0, -1},
        {kUnknownHigh, 0, -1},
        {kUnknownLow, 0, -1},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE("type " + std::to_string(static_cast<int>(tc.type)) + " row " + std::to_string(tc.id));
        EXPECT_EQ(level->GetValue(tc.type, tc.id), tc.value);
    }
    EXPECT_EQ(level->GetUpgradesCount(UpgradeType::SuckRadius), 3);
    EXPECT_EQ(level->GetUpgradesCount(UpgradeType::RopeLength), 1);
    // An empty table counts 0 rows, which differs from the -1 given for a type that has no table.
    EXPECT_EQ(level->GetUpgradesCount(UpgradeType::TankCapacity), 0);
    EXPECT_EQ(level->GetUpgradesCount(kUnknownHigh), -1);
    EXPECT_EQ(level->GetCurrentUpgradeValue(kUnknownHigh), -1);
    EXPECT_EQ(level->GetNextUpgradeCost(kUnknownHigh), -1);
    // Asking outside the tables is an ordinary question with the answer -1, so it must not log an
    // error.
    EXPECT_EQ(log.countChannel(eng::LogChannel::Error), 0);
}

// SetUp leaves levelData unset, and this test relies on that. Even the row count is -1 here, not
// 0, and unlike a bad row or type the lack of data is logged as an error.
TEST_F(LevelInfoTest, MissingLevelDataAnswersMinusOneAndSaysSo) {
    EXPECT_EQ(level->GetValue(UpgradeType::SuckRadius, 0), -1);
    EXPECT_EQ(level->GetUpgradesCount(UpgradeType::SuckRadius), -1);
    EXPECT_EQ(level->GetCurrentUpgradeValue(UpgradeType::RopeLength), -1);
    EXPECT_EQ(level->GetNextUpgradeCost(UpgradeType::RopeLength), -1);
    EXPECT_GE(log.countChannel(eng::LogChannel::Error), 1);
    EXPECT_TRUE(log.contains("has no levelData"));
}

// ---------------------------------------------------------------------------
// Lookups at the stored upgrade level
// ---------------------------------------------------------------------------

TEST_F(LevelInfoTest, CurrentValueAndNextCostFollowTheStoredLevel) {
    const std::vector<UpgradeData> three{{0, 3.0f}, {5, 3.5f}, {12, 4.0f}};
    struct Case {
        const char* what;
        std::vector<UpgradeData> table;  // the suck-radius table
        int storedLevel;                 // -1: the key was never stored
        float current;
        int nextCost;
    };
    // The current value comes from the row at the stored level and the cost from the row after it:
    // at level 1 the value is 3.5 (row 1) and the next cost 12 (row 2). At level 2 there is no row
    // 3, so the cost is -1. That makes -1 ambiguous: a row that really costs -1 cannot be told
    // from the end of the table.
    const Case cases[] = {
        {"never bought reads as level 0", three, -1, 3.0f, 5},
        {"level 0 of 3 rows", three, 0, 3.0f, 5},
        {"level 1 of 3 rows", three, 1, 3.5f, 12},
        {"level 2 of 3 rows is the last", three, 2, 4.0f, -1},
        {"a level past the table", three, 3, -1, -1},
        {"a one-row table can never be bought", {{0, 6.0f}}, 0, 6.0f, -1},
        {"an empty table", {}, 0, -1, -1},
        {"a row costing -1 looks like the end", {{0, 3.0f}, {-1, 3.5f}, {12, 4.0f}}, 0, 3.0f, -1},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        level->levelData = makeLevelData(tc.table, {}, {});
        // Clears what the previous pass stored, so that the "never bought" case holds wherever it
        // stands in the list.
        store->ResetUpgrades();
        if (tc.storedLevel >= 0) store->SetUpgrade(UpgradeType::SuckRadius, tc.storedLevel);
        // When the key was never stored, this lookup itself stores level 0, so the cost lookup
        // after it already finds an entry.
        EXPECT_EQ(level->GetCurrentUpgradeValue(UpgradeType::SuckRadius), tc.current);
        EXPECT_EQ(level->GetNextUpgradeCost(UpgradeType::SuckRadius), tc.nextCost);
    }
}

// These getters also write: reading an upgrade that has no entry adds one to the player data. Code
// that only displays a value therefore changes what the store holds.
TEST_F(LevelInfoTest, AskingForAnUpgradeNeverBoughtStoresItAtLevelZero) {
    level->levelData = makeLevelData({{0, 3.0f}, {5, 3.5f}}, {{0, 6.0f}, {7, 8.0f}}, {});
    EXPECT_EQ(level->GetNextUpgradeCost(UpgradeType::RopeLength), 7);
    EXPECT_EQ(level->GetCurrentUpgradeValue(UpgradeType::SuckRadius), 3.0f);
    // Rope length comes first because it was asked for first; the vector comparison checks the
    // order of the entries as well as their content.
    const std::vector<gs::UpgradeMap::Entry> expected{{UpgradeType::RopeLength, 0}, {UpgradeType::SuckRadius, 0}};
    const auto& map = store->GetPlayerData().upgrades;
    EXPECT_EQ(std::vector<gs::UpgradeMap::Entry>(map.begin(), map.end()), expected);
}

// ---------------------------------------------------------------------------
// Progress
// ---------------------------------------------------------------------------

struct ProgressListener {
    std::vector<float> progress;
    int completions = 0;
    void OnLevelProgress(float p) { progress.push_back(p); }
    void OnLevelCompleted(int, int) { ++completions; }
};

TEST_F(LevelInfoTest, ALevelWithoutGhostsWaitsThenTheFirstCatchCompletesIt) {
    EXPECT_EQ(level->GhostsAmount, 0);
    // Zero caught already equals zero ghosts, yet frames alone must not complete the level; only a
    // catch may trigger the check.
    step(3);
    EXPECT_EQ(log.count("LEVEL COMPLETE"), 0) << "an empty level waits for a catch";

    ProgressListener listener;
    GameEvents::OnLevelProgress.add<&ProgressListener::OnLevelProgress>(&listener);
    GameEvents::OnLevelCompleted.add<&ProgressListener::OnLevelCompleted>(&listener);
    gs::Ghost& late = world->createEntity("Late ghost").addComponent<gs::Ghost>();
    // Raising the event stands in for a real catch. The handlers run inside this call, so the
    // listener has its results when it returns.
    GameEvents::OnCaughtGhost.raise(&late);
    // The listener is a local, so it must leave the events before the test ends. This comes ahead
    // of the ASSERT below, which would return early and leave a dangling pointer registered.
    GameEvents::OnLevelProgress.remove<&ProgressListener::OnLevelProgress>(&listener);
    GameEvents::OnLevelCompleted.remove<&ProgressListener::OnLevelCompleted>(&listener);

    ASSERT_EQ(listener.progress.size(), 1u);
    // Progress is caught over total, here 1 / 0 in floating point, which gives positive infinity.
    // Whoever handles OnLevelProgress has to cope with that value.
    EXPECT_TRUE(std::isinf(listener.progress[0]) && listener.progress[0] > 0) << listener.progress[0];
    EXPECT_EQ(level->GhostsCaught, 1);
    EXPECT_EQ(listener.completions, 1);
    EXPECT_EQ(log.count("LEVEL COMPLETE"), 1);
    EXPECT_EQ(store->GetPlayerData().currentLevel, 1);
}

// ---------------------------------------------------------------------------
// Level generator, with the fixture design of three templates "Level A/B/C"
// ---------------------------------------------------------------------------

struct GeneratedListener {
    int raised = 0;
    size_t levelsSeen = 0;  // LevelInfo components alive when the event came
    void OnLevelGenerated() {
        ++raised;
        std::vector<LevelInfo*> levels;
        // Counting inside the handler shows what exists at the moment of the event. Each raise
        // overwrites levelsSeen, so it describes the latest one.
        eng::World::current().findObjectsOfType(levels);
        levelsSeen = levels.size();
    }
};

class LevelInfoGenerator : public gstest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        newWorld();
        store = &world->createEntity("SaveLoadManager").addComponent<SaveLoadManager>();
        auto& design = world->createEntity("GameDesign").addComponent<gs::GameDesign>();
        // The design has to be in place before generate() runs, because the generator picks its
        // template from it.
        design.gameDesignAsset =
            eng::AssetStore::instance().loadAsset<gs::GameDesignAsset>("core/design/game_design.json");
        GameEvents::OnLevelGenerated.add<&GeneratedListener::OnLevelGenerated>(&listener);
    }
    void TearDown() override {
        // Done here and not in the test bodies, because TearDown also runs after a failed ASSERT;
        // the listener member is still alive at this point.
        GameEvents::OnLevelGenerated.remove<&GeneratedListener::OnLevelGenerated>(&listener);
        SceneFixture::TearDown();
    }
    // Adds the generator and runs the frame whose start hook spawns the level.
    void generate(bool doNotInstantiateLevel) {
        // The flag is set before the step because the start hook reads it in that frame.
        world->createEntity("LevelGenerator").addComponent<gs::LevelGenerator>().doNotInstantiateLevel =
            doNotInstantiateLevel;
        step();
    }
    // As a member it is constructed before SetUp loads the design and destroyed only after
    // TearDown.
    gstest::CoreFixtureAssets assets;
    GeneratedListener listener;
    SaveLoadManager* store = nullptr;
};

TEST_F(LevelInfoGenerator, LevelsCycleThroughTheTemplatesInOrder) {
    struct Case {
        int currentLevel;
        const char* spawned;
    };
    // The index wraps round the three templates: 3 % 3 = 0 gives "Level A" again and 5 % 3 = 2
    // gives "Level C".
    const Case cases[] = {{0, "Level A"}, {2, "Level C"}, {3, "Level A"}, {5, "Level C"}};
    for (const Case& tc : cases) {
        SCOPED_TRACE("level " + std::to_string(tc.currentLevel));
        store->GetPlayerData().currentLevel = tc.currentLevel;
        // Each pass adds another generator and the old ones stay in the world, but their start
        // hooks have already run, so one pass raises one event.
        generate(false);
        LevelInfo* spawned = LevelInfo::Instance.get();
        ASSERT_NE(spawned, nullptr);
        EXPECT_EQ(spawned->entity().name(), tc.spawned);
        EXPECT_EQ(spawned->entity().parent(), nullptr) << "the level is a root of the scene";
        EXPECT_EQ(spawned->entity().position(), eng::Vec3(0, 0, 5)) << "at the template's own placement";
        EXPECT_EQ(spawned->GhostsAmount, 1);
        // The level must be gone before the next pass, or the listener would count two levels and
        // the singleton would still be taken.
        world->destroyImmediate(spawned->entity());
    }
    EXPECT_EQ(listener.raised, 4);
    EXPECT_EQ(listener.levelsSeen, 1u) << "the level exists when OnLevelGenerated is raised";
}

// Skipping the spawn must not skip the event, since listeners wait for it either way.
TEST_F(LevelInfoGenerator, DoNotInstantiateLevelSpawnsNothingAndStillRaisesGenerated) {
    generate(true);
    EXPECT_EQ(listener.raised, 1);
    EXPECT_EQ(world->findObjectOfType<LevelInfo>(true), nullptr);
    EXPECT_EQ(world->findObjectOfType<gs::Ghost>(true), nullptr);
    EXPECT_EQ(log.countChannel(eng::LogChannel::Error), 0);
}

}  // namespace
