// The progress store and its save file: the first start, loading and listing an
// existing file, the upgrade-map operations as the file sees them, the three
// moments that save, a scene reload, clearing saves, unreadable files kept aside,
// and a data directory that cannot be written.
#include "core/save_load_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/core_assets.h"
#include "common/read_only_dir.h"
#include "common/scene_fixture.h"
#include "core/player_data.h"
#include "core/player_data_codec.h"
#include "platform/base/application.h"
#include "platform/io/app_paths.h"
#include "platform/io/file_system.h"

namespace {

using gs::PlayerData;
using gs::SaveLoadManager;
using gs::UpgradeMap;
using gs::UpgradeType;

// Runs the progress store against real files in the fixture's data directory and checks the bytes
// on disk, the log and the registered instance. A test typically plants a save file, lets
// makeStore run Awake, which loads that file or falls back to the starting record, and then saves
// through a pause, SaveGame or the store's destruction. The file therefore has to be in place
// before makeStore, and after newWorld, because an outgoing store saves as it goes. Fault
// settings, the data path and the failed-save flag are static, shared by whatever world is
// current.
PlayerData record(int level, int money, UpgradeMap upgrades = {}) {
    PlayerData d;
    d.currentLevel = level;
    d.currentMoney = money;
    d.upgrades = std::move(upgrades);
    return d;
}

// For comparing pairs and their order only; the version and hashSize counters are left out, unlike
// in PlayerData's own equality.
std::vector<UpgradeMap::Entry> entries(const UpgradeMap& m) { return {m.begin(), m.end()}; }

class SaveLoadManagerTest : public gstest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        newWorld();
    }
    void TearDown() override {
        // These faults belong to the file system module and would outlast the test. They go before
        // the base TearDown, so that anything still saved there meets no fault. The write fault is
        // off at nullopt and not at 0, which a test below uses to make a write fail.
        eng::fs::setWriteFaultForTesting(std::nullopt);
        eng::fs::setMoveAsideFaultForTesting(0);
        SceneFixture::TearDown();
    }

    std::string savePath() const { return data.file("playerData.dat"); }

    std::vector<uint8_t> readBytes(const std::string& path) const {
        std::vector<uint8_t> bytes;
        std::string error;
        // EXPECT rather than ASSERT, since ASSERT needs a function returning void; after a failure
        // the caller goes on with whatever was read.
        EXPECT_TRUE(eng::fs::readAll(path, bytes, error)) << error;
        return bytes;
    }
    void writeBytes(const std::vector<uint8_t>& bytes) const {
        std::string error;
        // ASSERT returns from this helper alone, so a test goes on after a failed write, already
        // marked as failed.
        ASSERT_TRUE(eng::fs::writeAtomic(savePath(), bytes, error)) << error;
    }
    void writeSave(const PlayerData& d) const { writeBytes(gs::EncodePlayerData(d)); }
    PlayerData readSave() const {
        PlayerData d;
        std::string error;
        EXPECT_TRUE(gs::DecodePlayerData(readBytes(savePath()), d, error)) << error;
        return d;
    }

    // A store whose designer-set starting record is `start`, created (Awake) in
    // the current world as a scene would create it.
    // The names of the unreadable files kept beside the save, sorted.
    std::vector<std::string> keptAside() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(data.path())) {
            const std::string name = e.path().filename().string();
            if (name.starts_with("playerData.dat.unreadable")) names.push_back(name);
        }
        // directory_iterator gives entries in no fixed order, so the expected lists need a sort.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> errors() const {
        std::vector<std::string> texts;
        for (const auto& l : log.lines)
            if (l.channel == eng::LogChannel::Error) texts.push_back(l.text);
        return texts;
    }

    // The reference is good only while the store lives: a second store in the same world is
    // destroyed at the end of the frame, and quit destroys the first.
    SaveLoadManager& makeStore(const PlayerData& start = {}) {
        eng::Entity& e = world->createEntity("SaveLoadManager");
        // Holds Awake back until setActive(true). Were the entity active, Awake would run inside
        // addComponent, before playerData is set, and would use an empty starting record.
        e.setActive(false);
        auto& store = e.addComponent<SaveLoadManager>();
        store.playerData = start;
        e.setActive(true);
        return store;
    }
};

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------

TEST_F(SaveLoadManagerTest, FirstStartWritesTheStartingRecordAtOnceAndListsNothing) {
    ASSERT_FALSE(eng::fs::exists(savePath()));
    SaveLoadManager& store = makeStore(record(4, 9));
    ASSERT_TRUE(eng::fs::exists(savePath())) << "written in the creation hook, before any frame";
    const PlayerData saved = readSave();
    EXPECT_EQ(saved, record(4, 9));
    // A map that never held an entry has no buckets; the first insert would make it 3.
    EXPECT_EQ(saved.upgrades.hashSize(), 0);
    EXPECT_EQ(&store, SaveLoadManager::Instance.get());
    // The streamed message is built only on failure, so front() is not called on an empty log.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front().text;
}

TEST_F(SaveLoadManagerTest, LoadsAnExistingFileAndListsItsUpgradesInInsertionOrder) {
    UpgradeMap upgrades;
    upgrades.set(UpgradeType::RopeLength, 1);
    upgrades.set(UpgradeType::SuckRadius, 2);
    upgrades.set(UpgradeType::RopeLength, 3);  // an overwrite keeps the key's place
    // Differs from the store's own starting record in every member, so the comparison shows which
    // one won. Three sets leave version 3, though only two keys are held.
    const PlayerData onDisk = record(2, 30, upgrades);
    writeSave(onDisk);

    SaveLoadManager& store = makeStore(record(4, 9));
    EXPECT_EQ(store.GetPlayerData(), onDisk) << "the file's record replaces the starting one, counters included";
    std::vector<std::string> lines;
    for (const auto& l : log.lines) lines.push_back(l.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"RopeLength 3", "SuckRadius 2"}));
}

// ---------------------------------------------------------------------------
// Upgrade map, as the next file holds it
// ---------------------------------------------------------------------------

TEST_F(SaveLoadManagerTest, UpgradeOperationsReachTheNextFile) {
    // One store serves all the steps, so each row starts from what the row above left and their
    // order matters. For example, IncreaseUpgrade turns the 0 stored by the first row into 1.
    SaveLoadManager& store = makeStore();
    struct Step {
        const char* what;
        std::function<int(SaveLoadManager&)> apply;  // the answer, for GetUpgrade
        int answer;
        std::vector<UpgradeMap::Entry> file;
        int32_t hashSize;
    };
    const Step steps[] = {
        {"asking for an absent key answers 0 and stores it",
         [](SaveLoadManager& s) { return s.GetUpgrade(UpgradeType::TankCapacity); },
         0,
         {{UpgradeType::TankCapacity, 0}},
         3},
        {"setting an absent key appends it",
         [](SaveLoadManager& s) {
             s.SetUpgrade(UpgradeType::SuckRadius, 2);
             return s.GetUpgrade(UpgradeType::SuckRadius);
         },
         2,
         {{UpgradeType::TankCapacity, 0}, {UpgradeType::SuckRadius, 2}},
         3},
        {"increasing goes up by one in place",
         [](SaveLoadManager& s) {
             s.IncreaseUpgrade(UpgradeType::TankCapacity);
             return s.GetUpgrade(UpgradeType::TankCapacity);
         },
         1,
         {{UpgradeType::TankCapacity, 1}, {UpgradeType::SuckRadius, 2}},
         3},
        {"reset empties the map and keeps its buckets",
         [](SaveLoadManager& s) {
             s.ResetUpgrades();
             return 0;
         },
         0,
         {},
         3},
        {"after a reset an upgrade reads 0 again",
         [](SaveLoadManager& s) { return s.GetUpgrade(UpgradeType::SuckRadius); },
         0,
         {{UpgradeType::SuckRadius, 0}},
         3},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        EXPECT_EQ(st.apply(store), st.answer);
        // Nothing reaches the file without a save, and apply runs first because GetUpgrade itself
        // may add a key.
        store.SaveGame();
        const PlayerData saved = readSave();
        EXPECT_EQ(entries(saved.upgrades), st.file);
        EXPECT_EQ(saved.upgrades.hashSize(), st.hashSize);
    }
}

// ---------------------------------------------------------------------------
// When the file is written
// ---------------------------------------------------------------------------

TEST_F(SaveLoadManagerTest, APauseSavesAndTheResumeAfterItDoesNot) {
    SaveLoadManager& store = makeStore();
    // Awake has already written a file; removing it makes a new one proof of a save by the pause.
    ASSERT_TRUE(eng::fs::removeFile(savePath()));
    store.GetPlayerData().currentMoney = 11;
    world->sendApplicationPause(true);
    ASSERT_TRUE(eng::fs::exists(savePath()));
    EXPECT_EQ(readSave().currentMoney, 11);
    ASSERT_TRUE(eng::fs::removeFile(savePath()));
    world->sendApplicationPause(false);
    EXPECT_FALSE(eng::fs::exists(savePath()));
}

TEST_F(SaveLoadManagerTest, ProgressReachesTheFileOnlyWhenTheStoreIsDestroyed) {
    SaveLoadManager& store = makeStore(record(0, 0));
    store.GetPlayerData().currentLevel = 7;
    store.SetUpgrade(UpgradeType::RopeLength, 2);
    step(5);
    EXPECT_EQ(readSave(), record(0, 0)) << "changing the record saves nothing by itself";
    // Destroys the store, which saves as it goes; the store reference must not be used after this
    // line.
    quit();
    const PlayerData saved = readSave();
    EXPECT_EQ(saved.currentLevel, 7);
    EXPECT_EQ(entries(saved.upgrades), (std::vector<UpgradeMap::Entry>{{UpgradeType::RopeLength, 2}}));
}

TEST_F(SaveLoadManagerTest, AReloadLeavesTheFileAndTheRegisteredStoreKeepsNewerProgress) {
    gstest::CoreFixtureAssets assets;
    // A file unlike the scene's starting record (level 4, money 9), so that a
    // duplicate that saved anything but what it read would show.
    UpgradeMap upgrades;
    upgrades.set(UpgradeType::RopeLength, 1);
    writeSave(record(2, 30, upgrades));
    const std::vector<uint8_t> before = readBytes(savePath());
    loadScene("core/scenes/store.json");
    step();
    SaveLoadManager* store = SaveLoadManager::Instance.get();
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->GetPlayerData().currentMoney, 30);
    store->GetPlayerData().currentMoney = 50;
    // The live store is now ahead of the file: money 50 against 30, and one more upgrade. A reload
    // that dropped the store or read the file into it again would lose both.
    store->SetUpgrade(UpgradeType::TankCapacity, 1);

    world->loadScene(0);
    step(3);  // the reload, then the frame at whose end the duplicate goes
    EXPECT_EQ(readBytes(savePath()), before) << "the duplicate store saved something other than the file";
    EXPECT_EQ(SaveLoadManager::Instance.get(), store);
    EXPECT_EQ(store->GetPlayerData().currentMoney, 50);
    // RopeLength came from the file and TankCapacity from play, so both sources are present, in
    // insertion order.
    EXPECT_EQ(entries(store->GetPlayerData().upgrades),
              (std::vector<UpgradeMap::Entry>{{UpgradeType::RopeLength, 1}, {UpgradeType::TankCapacity, 1}}));
    std::vector<SaveLoadManager*> stores;
    world->findObjectsOfType(stores, true);
    EXPECT_EQ(stores.size(), 1u);
}

TEST_F(SaveLoadManagerTest, ADuplicateStoreNeitherReadsNorWritesTheFile) {
    // A file with a damaged tail: a duplicate that read it and saved it back
    // would drop the tail, and its time would change even where bytes did not.
    UpgradeMap upgrades;
    upgrades.set(UpgradeType::RopeLength, 1);
    std::vector<uint8_t> bytes = gs::EncodePlayerData(record(2, 30, upgrades));
    bytes.insert(bytes.end(), {0xDE, 0xAD});
    writeBytes(bytes);
    // A day back, so that a rewrite shows in the time stamp however coarse the clock is.
    const auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    std::filesystem::last_write_time(savePath(), longAgo);
    SaveLoadManager& store = makeStore(record(4, 9));
    store.GetPlayerData().currentMoney = 50;
    // Drops what the first store logged while loading, the tail warning and the upgrade list, so
    // that a line found later comes from the duplicate.
    log.lines.clear();

    makeStore(record(4, 9));  // a reload's duplicate
    EXPECT_EQ(SaveLoadManager::Instance.get(), &store);
    step();  // the duplicate goes at the end of the frame
    EXPECT_EQ(readBytes(savePath()), bytes);
    EXPECT_EQ(std::filesystem::last_write_time(savePath()), longAgo) << "the file was written again";
    EXPECT_TRUE(log.lines.empty()) << "the duplicate read the file: " << log.lines.front().text;

    // A pause while a duplicate lives saves the registered store's progress,
    // never the duplicate's starting record.
    makeStore(record(4, 9));
    // Sent before any step, while the duplicate is still alive. Money 50 in the file points to the
    // registered store; the duplicate would have written level 4, money 9.
    world->sendApplicationPause(true);
    step();
    EXPECT_EQ(readSave(), record(2, 50, upgrades));
}

TEST_F(SaveLoadManagerTest, ClearSavesDeletesTheFileOnlyWhileTheGameIsNotRunning) {
    struct Case {
        bool playing;
        bool fileRemains;
    };
    for (const Case tc : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(tc.playing ? "while playing" : "not playing");
        writeSave(record(1, 1));
        eng::Application::isPlaying = tc.playing;
        SaveLoadManager::ClearSaves();
        EXPECT_EQ(eng::fs::exists(savePath()), tc.fileRemains);
    }
    eng::Application::isPlaying = false;
    SaveLoadManager::ClearSaves();  // no file: nothing to do
    EXPECT_FALSE(eng::fs::exists(savePath()));
}

// ---------------------------------------------------------------------------
// A failed save
// ---------------------------------------------------------------------------

TEST_F(SaveLoadManagerTest, AFailedSaveIsReportedAndRememberedForTheExitCode) {
    SaveLoadManager& store = makeStore(record(1, 2));
    // The flag is static, so this also checks that an earlier test's failure does not carry over.
    EXPECT_FALSE(SaveLoadManager::AnySaveFailed());
    store.GetPlayerData().currentMoney = 5;
    // Set after makeStore, so the first save succeeds and leaves record(1, 2) for the check that
    // the old file survives.
    eng::fs::setWriteFaultForTesting(0);
    world->sendApplicationPause(true);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find("could not write the save file " + savePath()), std::string::npos) << errors()[0];
    EXPECT_EQ(readSave(), record(1, 2)) << "a failed write leaves the previous save";
    EXPECT_TRUE(SaveLoadManager::AnySaveFailed());

    // The fault is not cleared here, yet the next save works: one setting fails one write.
    world->sendApplicationPause(false);
    world->sendApplicationPause(true);  // the next save is tried again, and works
    EXPECT_EQ(readSave(), record(1, 5));
    EXPECT_EQ(errors().size(), 1u);
    EXPECT_TRUE(SaveLoadManager::AnySaveFailed()) << "the run still lost a save";
}

// ---------------------------------------------------------------------------
// Unreadable file
// ---------------------------------------------------------------------------

std::vector<uint8_t> withClassRenamed(std::vector<uint8_t> bytes) {
    const std::string_view name = "\x0APlayerData";
    auto it = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
    // Turns the name into "PlayerDatX". The length stays 10, as the prefix byte says, so the
    // stream still parses and only the class check can refuse it.
    if (it != bytes.end()) *(it + static_cast<std::ptrdiff_t>(name.size()) - 1) = 'X';
    return bytes;
}

std::vector<uint8_t> withLibraryRenamed(std::vector<uint8_t> bytes) {
    const std::string_view name = "GhostSweep, Version";
    // Finds the first mention alone, which is the library's own record; later type names keep the
    // old spelling.
    auto it = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
    if (it != bytes.end()) *(it + 9) = 'q';  // "GhostSweeq", the same length
    return bytes;
}

const std::vector<uint8_t> kGarbage{'n', 'o', 't', ' ', 'a', ' ', 's', 'a', 'v', 'e'};

TEST_F(SaveLoadManagerTest, AGoodSaveWithBytesAfterItLoadsAndWarnsOnce) {
    UpgradeMap upgrades;
    upgrades.set(UpgradeType::TankCapacity, 2);
    const PlayerData onDisk = record(7, 120, upgrades);
    std::vector<uint8_t> bytes = gs::EncodePlayerData(onDisk);
    // The tail holds 0x0B, the value of the end record, so the loader has to stop at the first end
    // record it reaches and count all 5 bytes after it.
    bytes.insert(bytes.end(), {0xDE, 0xAD, 0x00, 0x0B, 0xFF});
    writeBytes(bytes);

    SaveLoadManager& store = makeStore(record(4, 9));
    EXPECT_EQ(store.GetPlayerData(), onDisk);
    EXPECT_EQ(log.countChannel(eng::LogChannel::Error), 0);
    ASSERT_EQ(log.countChannel(eng::LogChannel::Warning), 1);
    const auto warning = std::find_if(log.lines.begin(), log.lines.end(),
                                      [](const auto& l) { return l.channel == eng::LogChannel::Warning; });
    EXPECT_NE(warning->text.find("playerData.dat"), std::string::npos) << warning->text;
    EXPECT_NE(warning->text.find("5 bytes"), std::string::npos) << warning->text;
    EXPECT_EQ(log.count("TankCapacity 2"), 1) << "listed as any loaded file is";
    EXPECT_TRUE(keptAside().empty()) << "nothing was lost, so nothing is kept aside";

    store.SaveGame();
    EXPECT_EQ(readBytes(savePath()), gs::EncodePlayerData(onDisk)) << "the next save drops the tail";
}

TEST_F(SaveLoadManagerTest, AnUnreadableFileIsKeptAsideAndTheStartingRecordUsed) {
    const std::vector<uint8_t> good = gs::EncodePlayerData(record(3, 40));
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The repeated key has to be built with restore, since set would overwrite the first value and
    // leave one entry. The last case is a file of zero bytes, which counts as unreadable and not
    // as missing.
    const Case cases[] = {
        {"not a save file", kGarbage},
        {"cut short", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2))},
        {"another class", withClassRenamed(good)},
        {"another library", withLibraryRenamed(good)},
        {"a key given twice",
         gs::EncodePlayerData(
             record(3, 40, UpgradeMap::restore(2, 3, {{UpgradeType::SuckRadius, 1}, {UpgradeType::SuckRadius, 2}})))},
        {"empty", {}},
    };
    const std::string copyPath = savePath() + ".unreadable-1";
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        newWorld();  // the previous case's store saves as it goes, so write the bad file after
        // Frees the first number, so that each case can expect the suffix -1; the result is
        // ignored because the first case has no copy to remove.
        eng::fs::removeFile(copyPath);
        writeBytes(tc.bytes);
        log.lines.clear();

        SaveLoadManager& store = makeStore(record(4, 9));
        EXPECT_EQ(store.GetPlayerData(), record(4, 9));
        ASSERT_EQ(errors().size(), 1u);
        const std::string error = errors()[0];
        EXPECT_NE(error.find("could not read the save file " + savePath()), std::string::npos) << error;
        EXPECT_NE(error.find("kept as " + copyPath), std::string::npos) << error;
        EXPECT_EQ(keptAside(), std::vector<std::string>{"playerData.dat.unreadable-1"});
        EXPECT_EQ(readBytes(copyPath), tc.bytes);

        // With the bad file moved away its path is free, so saving works again, and the copy must
        // stay as it was.
        store.SaveGame();
        EXPECT_EQ(readSave(), record(4, 9)) << "the next save writes the starting record";
        EXPECT_EQ(readBytes(copyPath), tc.bytes);
        // An unreadable file that was kept aside does not count as a failed save.
        EXPECT_FALSE(SaveLoadManager::AnySaveFailed());
    }
}

TEST_F(SaveLoadManagerTest, EachUnreadableFileIsKeptUnderItsOwnName) {
    const std::vector<std::vector<uint8_t>> badFiles{kGarbage, {}, withClassRenamed(gs::EncodePlayerData(record(3, 40)))};
    for (const auto& bytes : badFiles) {
        // Destroys the previous store, which writes its starting record to the save path;
        // writeBytes then replaces that with the next bad file.
        newWorld();
        writeBytes(bytes);
        makeStore(record(4, 9));
    }
    quit();
    EXPECT_EQ(log.countChannel(eng::LogChannel::Error), 3);
    EXPECT_EQ(keptAside(), (std::vector<std::string>{"playerData.dat.unreadable-1", "playerData.dat.unreadable-2",
                                                      "playerData.dat.unreadable-3"}));
    // Suffixes start at 1 and the index at 0: badFiles[0] is kept as -1, badFiles[2] as -3.
    for (size_t i = 0; i < badFiles.size(); ++i)
        EXPECT_EQ(readBytes(savePath() + ".unreadable-" + std::to_string(i + 1)), badFiles[i]) << i;
    EXPECT_EQ(readSave(), record(4, 9));
}

TEST_F(SaveLoadManagerTest, AnUnreadableFileThatCannotBeKeptAsideIsNeverOverwritten) {
    writeBytes(kGarbage);
    // Makes the move fail as a full disk would. The bad file then stays the only copy, so the
    // store must give up saving for the rest of the run.
    eng::fs::setMoveAsideFaultForTesting(ENOSPC);
    SaveLoadManager& store = makeStore(record(4, 9));
    EXPECT_EQ(store.GetPlayerData(), record(4, 9)) << "play goes on from the starting record";
    ASSERT_EQ(errors().size(), 1u);
    const std::string error = errors()[0];
    EXPECT_NE(error.find("could not read the save file " + savePath()), std::string::npos) << error;
    EXPECT_NE(error.find(std::strerror(ENOSPC)), std::string::npos) << error;
    EXPECT_NE(error.find("progress will not be kept this run"), std::string::npos) << error;

    store.GetPlayerData().currentMoney = 50;
    makeStore();  // a reload's duplicate reads the same file again
    step();
    // Pause and destruction both normally save; here neither may touch the file or log a second
    // error.
    world->sendApplicationPause(true);
    quit();
    EXPECT_EQ(readBytes(savePath()), kGarbage) << "no save may replace the file";
    EXPECT_TRUE(keptAside().empty());
    EXPECT_EQ(errors().size(), 1u) << "said once, not at every save: " << errors().back();
    // The flag also covers a run that gave up saving, not just a write that failed.
    EXPECT_TRUE(SaveLoadManager::AnySaveFailed());
}

// ---------------------------------------------------------------------------
// A data directory that cannot be written
// ---------------------------------------------------------------------------

TEST_F(SaveLoadManagerTest, AReadOnlyDataDirectoryIsReportedOnceAndNothingIsSaved) {
    UpgradeMap upgrades;
    upgrades.set(UpgradeType::RopeLength, 2);
    struct Case {
        const char* what;
        // nullopt means no file at all, which differs from a vector of zero bytes.
        std::optional<std::vector<uint8_t>> file;
        PlayerData inUse;
        size_t errors;  // the directory's, and one for an unreadable file
    };
    const Case cases[] = {
        {"a good save", gs::EncodePlayerData(record(3, 40, upgrades)), record(3, 40, upgrades), 1},
        {"no save", std::nullopt, record(4, 9), 1},
        {"an unreadable save", kGarbage, record(4, 9), 2},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        // A directory per case keeps one case's file and permissions away from the next.
        const std::string dir = data.file(tc.what);
        std::filesystem::create_directory(dir);
        eng::AppPaths::persistentDataPath = dir;
        const std::string path = dir + "/playerData.dat";
        std::string error;
        if (tc.file) {
            // Has to come before ReadOnlyDir, after which the directory takes no new file.
            ASSERT_TRUE(eng::fs::writeAtomic(path, *tc.file, error)) << error;
        }
        gstest::ReadOnlyDir readOnly(dir);
        if (!readOnly.ok()) GTEST_SKIP() << "no way to make a directory read-only here";
        // Comes after the path and the permissions are set, so the new world's store meets the
        // read-only directory from its first moment.
        newWorld();
        log.lines.clear();

        SaveLoadManager& store = makeStore(record(4, 9));
        EXPECT_EQ(store.GetPlayerData(), tc.inUse);
        // The directory's error comes first, then, for the garbage file, the one about reading it;
        // the count is checked before indexing.
        ASSERT_EQ(errors().size(), tc.errors);
        EXPECT_EQ(errors()[0], "the data directory " + dir + " cannot be written (" + readOnly.reason() +
                                   "): progress will not be kept this run");
        if (tc.errors == 2) {
            EXPECT_NE(errors()[1].find("could not read the save file " + path), std::string::npos) << errors()[1];
        }

        store.GetPlayerData().currentMoney = 77;
        world->sendApplicationPause(true);
        makeStore();  // a reload's duplicate
        step();
        quit();
        EXPECT_EQ(errors().size(), tc.errors) << "no error per save: " << errors().back();
        // The missing save must stay missing and an existing one keep its bytes, the unreadable
        // one included.
        EXPECT_EQ(eng::fs::exists(path), tc.file.has_value());
        if (tc.file) {
            EXPECT_EQ(readBytes(path), *tc.file);
        }
        EXPECT_TRUE(SaveLoadManager::AnySaveFailed());
    }
}

}  // namespace
