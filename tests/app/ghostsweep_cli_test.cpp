// The executable as tools and designers use it: headless runs, the first save
// file, dumps, clearing saves, and clear errors for bad arguments and scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/case_name.h"
#include "common/run_exe.h"
#include "common/temp_dir.h"
#include "core/player_data_codec.h"
#include "platform/io/file_system.h"

namespace {

using gstest::runGhostsweep;
using gstest::TempDir;

gs::PlayerData readSave(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string error;
    gs::PlayerData d;
    EXPECT_TRUE(eng::fs::readAll(path, bytes, error)) << error;
    EXPECT_TRUE(gs::DecodePlayerData(bytes, d, error)) << error;
    return d;
}

// The store writes the starting record the moment it finds no file; a run that
// ends before any frame leaves exactly that file.
TEST(GhostsweepCli, FirstRunWritesTheStartingRecordAndListsNothing) {
    TempDir data;
    const auto r = runGhostsweep({"--headless", "--frames", "0", "--data-dir", data.path()});
    ASSERT_EQ(r.code, 0) << r.err;
    const gs::PlayerData d = readSave(data.file("playerData.dat"));
    EXPECT_EQ(d.currentLevel, 0);
    EXPECT_EQ(d.currentMoney, 0);
    EXPECT_EQ(d.upgrades.hashSize(), 0);
    EXPECT_EQ(d.upgrades.size(), 0u);
    for (const char* name : {"SuckRadius", "RopeLength", "TankCapacity"})
        EXPECT_EQ(r.err.find(name), std::string::npos) << "start-up listing printed: " << r.err;
    EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;
}

// Five frames in, the player has asked for its rope-length upgrade once, which
// enters that key at level 0; quitting saves it. Level and money are untouched.
TEST(GhostsweepCli, FiveFramesSaveWhatThePlayerAskedFor) {
    TempDir data;
    const auto r = runGhostsweep({"--headless", "--frames", "5", "--data-dir", data.path()});
    ASSERT_EQ(r.code, 0) << r.err;
    const gs::PlayerData d = readSave(data.file("playerData.dat"));
    EXPECT_EQ(d.currentLevel, 0);
    EXPECT_EQ(d.currentMoney, 0);
    EXPECT_EQ(d.upgrades.hashSize(), 3);
    ASSERT_EQ(d.upgrades.size(), 1u);
    EXPECT_EQ(d.upgrades.begin()->key, gs::UpgradeType::RopeLength);
    EXPECT_EQ(d.upgrades.begin()->value, 0);
    for (const char* name : {"SuckRadius", "RopeLength", "TankCapacity"})
        EXPECT_EQ(r.err.find(name), std::string::npos) << "start-up listing printed: " << r.err;
}

TEST(GhostsweepCli, DumpWritesEntitiesInHierarchyOrderWithTheirFields) {
    TempDir data;
    const auto r = runGhostsweep(
        {"--headless", "--frames", "3", "--data-dir", data.path(), "--dump", "2:" + data.file("d.json")});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto dump = nlohmann::json::parse(gstest::readText(data.file("d.json")));
    EXPECT_EQ(dump["frame"], 2);
    std::vector<std::string> paths;
    for (const auto& e : dump["entities"]) {
        for (const char* key : {"path", "name", "tag", "active", "position", "rotation", "scale", "components"})
            ASSERT_TRUE(e.contains(key)) << key;
        EXPECT_EQ(e["rotation"].size(), 4u);
        paths.push_back(e["path"]);
    }
    const auto at = [&](const std::string& p) { return std::find(paths.begin(), paths.end(), p) - paths.begin(); };
    ASSERT_LT(at("Level"), static_cast<long>(paths.size()));
    EXPECT_LT(at("Level"), at("Level/Ghosts"));
    EXPECT_LT(at("Level/Ghosts"), at("Level/Ghosts/Ghost (1)"));
    for (const auto& e : dump["entities"]) {
        if (e["path"] == "Level") {
            EXPECT_EQ(e["components"][0]["fields"]["levelData"], "design/levels/level_01.json");
        }
    }
}

TEST(GhostsweepCli, ClearSavesDeletesTheSaveFileWithoutStarting) {
    TempDir data;
    ASSERT_EQ(runGhostsweep({"--headless", "--frames", "1", "--data-dir", data.path()}).code, 0);
    ASSERT_TRUE(eng::fs::exists(data.file("playerData.dat")));
    const std::string analyticsBefore = gstest::readText(data.file("analytics.jsonl"));
    const auto r = runGhostsweep({"--clear-saves", "--data-dir", data.path()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(eng::fs::exists(data.file("playerData.dat")));
    EXPECT_EQ(gstest::readText(data.file("analytics.jsonl")), analyticsBefore) << "the game must not have started";
}

struct BadArgs {
    const char* name;
    std::vector<std::string> args;
    std::string mustName;
};
void PrintTo(const BadArgs& c, std::ostream* os) { *os << c.name; }

class GhostsweepBadArgs : public ::testing::TestWithParam<BadArgs> {};

TEST_P(GhostsweepBadArgs, StopsWithAnErrorNamingTheArgument) {
    const auto r = runGhostsweep(GetParam().args);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(GetParam().mustName), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Table, GhostsweepBadArgs,
    ::testing::Values(BadArgs{"FramesNotANumber", {"--headless", "--frames", "abc"}, "--frames"},
                      BadArgs{"FramesWithoutAValue", {"--headless", "--frames"}, "--frames needs a value"},
                      BadArgs{"NegativeSeed", {"--headless", "--seed", "-4"}, "--seed"},
                      BadArgs{"SizeWithoutAnX", {"--headless", "--size", "540by960"}, "--size"},
                      BadArgs{"DumpFrameNotANumber", {"--headless", "--dump", "x:out.json"}, "--dump"},
                      BadArgs{"ScreenshotNotAPng", {"--headless", "--screenshot", "3:out.jpg"}, "--screenshot"},
                      BadArgs{"SceneOutsideTheScenes", {"--headless", "--scene", "../scenes/main"}, "--scene"},
                      BadArgs{"UnknownOption", {"--headless", "--bogus"}, "\"--bogus\""},
                      BadArgs{"MissingScript", {"--headless", "--script", "/nonexistent/script.txt"}, "--script"},
                      BadArgs{"AssetsWithoutAValue", {"--headless", "--assets"}, "--assets needs a value"},
                      BadArgs{"MissingAssetsFolder", {"--headless", "--assets", "/nonexistent/assets"},
                              "--assets: \"/nonexistent/assets\""},
                      BadArgs{"AssetsFolderThatIsAFile", {"--headless", "--assets", GS_EXE},
                              std::string("--assets: \"") + GS_EXE + "\""}),
    gstest::CaseName{});

TEST(GhostsweepCli, BadScriptLineIsNamedByItsLineNumber) {
    TempDir dir;
    {
        std::ofstream s(dir.file("input.txt"));
        s << "# a drag\nat 1 pointer down 10 20\nat 2 pointer wiggle 3 4\n";
    }
    const auto r = runGhostsweep({"--headless", "--frames", "3", "--data-dir", dir.path(), "--script",
                                  dir.file("input.txt")});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("input.txt:3"), std::string::npos) << r.err;
    EXPECT_FALSE(eng::fs::exists(dir.file("playerData.dat"))) << "nothing may run after a bad script";
}

// An installed or copied build reads the assets/ folder beside it; the build
// in the tree, which has none beside it, reads the source tree's.
TEST(GhostsweepCli, AnAssetsFolderBesideTheProgramIsTheDefault) {
    TempDir dir;
    std::filesystem::copy_file(GS_EXE, dir.file("ghostsweep"));
    std::filesystem::copy(GS_ASSETS_DIR, dir.file("assets"), std::filesystem::copy_options::recursive);
    std::ofstream(dir.file("assets/scenes/only_in_the_copy.json")) << R"({"entities": [{"name": "Alone"}]})";
    const std::vector<std::string> args = {"--headless", "--frames", "1", "--data-dir", dir.file("data"),
                                           "--scene", "only_in_the_copy"};
    const auto copied = gstest::runProgram(dir.file("ghostsweep"), args);
    EXPECT_EQ(copied.code, 0) << copied.err;
    const auto inTree = runGhostsweep(args);
    EXPECT_EQ(inTree.code, 1);
    EXPECT_NE(inTree.err.find(std::string("looked for ") + GS_ASSETS_DIR + "/scenes/only_in_the_copy.json"),
              std::string::npos)
        << inTree.err;
}

TEST(GhostsweepCli, MissingSceneStopsBeforeTheFirstFrame) {
    TempDir data;
    const auto r = runGhostsweep({"--headless", "--frames", "3", "--data-dir", data.path(), "--scene", "no_such_scene"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("scenes/no_such_scene.json"), std::string::npos) << r.err;
}

}  // namespace
