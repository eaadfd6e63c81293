// Designers' mistakes as the game meets them: each case copies assets/ to a
// temporary folder, changes one value in one file, and runs the built game on
// the copy (--assets). A value that makes no sense stops the game before its
// first frame with exit code 1 and one line naming the file, the entity path
// and the field; a value the game reads with a meaning of its own still loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/case_name.h"
#include "common/run_exe.h"
#include "common/temp_dir.h"

namespace {

using ordered_json = nlohmann::ordered_json;

struct Change {
    const char* name;
    const char* file;       // under assets/
    const char* entity;     // path of the entity in a scene or template; "" in a design asset
    const char* component;  // type of the component on it; "" in a design asset
    const char* field;      // JSON pointer into the component's or asset's "fields"
    const char* value;      // written as it stands, so that it can be any JSON text
    std::vector<std::string> mustSay;  // parts of the error line; none when the game must load
};
void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

ordered_json* findEntity(ordered_json& list, const std::string& path) {
    const size_t slash = path.find('/');
    const std::string first = path.substr(0, slash);
    for (ordered_json& e : list) {
        if (e.value("name", std::string("Entity")) != first) continue;
        if (slash == std::string::npos) return &e;
        if (ordered_json* found = findEntity(e["children"], path.substr(slash + 1))) return found;
    }
    return nullptr;
}

// The "fields" object that the change writes into.
ordered_json& fieldsOf(ordered_json& file, const Change& c) {
    if (*c.entity == '\0') return file["fields"];
    const std::string path = c.entity;
    ordered_json* e = nullptr;
    if (file.contains("entities")) {
        e = findEntity(file["entities"], path);
    } else {  // a template: the file is its root
        const size_t slash = path.find('/');
        e = slash == std::string::npos ? &file : findEntity(file["children"], path.substr(slash + 1));
    }
    if (!e) throw std::runtime_error("no entity " + path + " in " + c.file);
    for (ordered_json& comp : (*e)["components"])
        if (comp["type"] == c.component) return comp["fields"];
    throw std::runtime_error(std::string("no ") + c.component + " on " + c.entity);
}

// Writes `c.value` at its place in a copy of the file, as text, so that even a
// number no JSON library would hold (1e400) reaches the game as written.
void applyChange(const std::string& assets, const Change& c) {
    const std::string path = assets + "/" + c.file;
    ordered_json file = ordered_json::parse(gstest::readText(path));
    const std::string marker = "@@changed value@@";
    fieldsOf(file, c)[ordered_json::json_pointer(c.field)] = marker;
    std::string text = file.dump(2);
    const size_t at = text.find("\"" + marker + "\"");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, marker.size() + 2, c.value);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class BadDesignerFiles : public ::testing::TestWithParam<Change> {};

TEST_P(BadDesignerFiles, StopBeforeTheFirstFrameNamingFileEntityAndField) {
    const Change& c = GetParam();
    gstest::TempDir dir;
    const std::string assets = dir.file("assets");
    std::filesystem::copy(GS_ASSETS_DIR, assets, std::filesystem::copy_options::recursive);
    ASSERT_NO_FATAL_FAILURE(applyChange(assets, c));

    const auto r = gstest::runGhostsweep(
        {"--headless", "--frames", "1", "--assets", assets, "--data-dir", dir.file("data")});
    if (c.mustSay.empty()) {
        EXPECT_EQ(r.code, 0) << r.err;
        return;
    }
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    for (const std::string& part : c.mustSay) EXPECT_NE(r.err.find(part), std::string::npos) << r.err;
}

// The entity path of a design asset's error is the one that refers to it,
// at the end of the line.
const char* const kDesign = "design/game_design.json";
const char* const kLevel1 = "design/levels/level_01.json";
const char* const kCommon = "design/rarities/common.json";
const char* const kMain = "scenes/main.json";
const char* const kLevelTemplate = "templates/levels/level_01.json";

INSTANTIATE_TEST_SUITE_P(
    Cases, BadDesignerFiles,
    ::testing::Values(
        Change{"SpeedPast32Bits", kDesign, "", "", "/playerData/moveSpeed", "1e39",
               {"design/game_design.json: field \"playerData.moveSpeed\"", "does not fit a 32-bit float",
                "scenes/main.json: entity \"GameDesign\""}},
        Change{"SpeedPastADouble", kDesign, "", "", "/playerData/moveSpeed", "1e400",
               {"design/game_design.json: field \"playerData.moveSpeed\"", "the number 1e400 is too large",
                "scenes/main.json: entity \"GameDesign\""}},
        Change{"UpgradeCostBelowZero", kLevel1, "", "", "/suckRadiusUpgrades/2/cost", "-5",
               {"design/levels/level_01.json: field \"suckRadiusUpgrades[2].cost\"", "0 or more, or -1",
                "templates/levels/level_01.json: entity \"Level\": component LevelInfo: field \"levelData\""}},
        Change{"UpgradeValueBelowZero", kLevel1, "", "", "/ropeLengthUpgrades/1/value", "-8",
               {"design/levels/level_01.json: field \"ropeLengthUpgrades[1].value\"", "must be 0 or more",
                "entity \"Level\""}},
        Change{"EmptyUpgradeTable", kLevel1, "", "", "/tankCapacityUpgrades", "[]",
               {"design/levels/level_01.json: field \"tankCapacityUpgrades\"", "needs at least one entry",
                "entity \"Level\""}},
        Change{"MoneyRangeOutOfOrder", kCommon, "", "", "/money", R"({"min": 3, "max": 1})",
               {"design/rarities/common.json: field \"money\"", "min must not be more than max",
                "templates/levels/level_01.json: entity \"Level/Ghosts/Ghost\": component Ghost: field \"data\""}},
        Change{"MoneyBelowZero", kCommon, "", "", "/money/min", "-1",
               {"design/rarities/common.json: field \"money\"", "must be 0 or more", "entity \"Level/Ghosts/Ghost\""}},
        Change{"RarityColourAboveOne", kCommon, "", "", "/color/1", "1.5",
               {"design/rarities/common.json: field \"color\"", "0..1", "entity \"Level/Ghosts/Ghost\""}},
        Change{"SceneColourBelowZero", kMain, "CameraRig/Main Camera", "Camera", "/backgroundColor/0", "-0.2",
               {"scenes/main.json: entity \"CameraRig/Main Camera\": component Camera: field \"backgroundColor\"",
                "0..1"}},
        Change{"ColliderSizeBelowZero", kLevelTemplate, "Level/Walls/Block", "BoxCollider", "/size/0", "-1",
               {"templates/levels/level_01.json: entity \"Level/Walls/Block\": component BoxCollider: field \"size\"",
                "must be 0 or more"}},
        Change{"ColliderRadiusBelowZero", kMain, "Player/Hitbox", "SphereCollider", "/radius", "-0.7",
               {"scenes/main.json: entity \"Player/Hitbox\": component SphereCollider: field \"radius\"",
                "must be 0 or more"}},
        Change{"CapsuleRadiusBelowZero", kMain, "Player", "CapsuleCollider", "/radius", "-0.4",
               {"entity \"Player\": component CapsuleCollider: field \"radius\"", "must be 0 or more"}},
        Change{"NoMassOnADynamicBody", kMain, "Player", "Rigidbody", "/mass", "0",
               {"scenes/main.json: entity \"Player\": component Rigidbody: field \"mass\"", "not kinematic"}},
        Change{"NoFieldOfView", kMain, "CameraRig/Main Camera", "Camera", "/fieldOfView", "0",
               {"scenes/main.json: entity \"CameraRig/Main Camera\": component Camera: field \"fieldOfView\"",
                "more than 0 and less than 180"}},
        Change{"NoRopeParticlePool", kMain, "Player/RopeNew", "RopeNew", "/particlePoolSize", "0",
               {"scenes/main.json: entity \"Player/RopeNew\": component RopeNew: field \"particlePoolSize\"",
                "more than 0"}},
        Change{"NegativeRopeParticlePool", kMain, "Player/RopeNew", "RopeNew", "/particlePoolSize", "-20",
               {"entity \"Player/RopeNew\"", "field \"particlePoolSize\"", "more than 0"}},
        Change{"RopeWithoutSegments", "design/rope/round.json", "", "", "/segments", "0",
               {"design/rope/round.json: field \"segments\"", "must be 3 or more",
                "scenes/main.json: entity \"Player/RopeNew\": component RopeNew: field \"section\""}},
        Change{"StartMoneyBelowZero", kMain, "SaveLoadManager", "SaveLoadManager", "/playerData/currentMoney", "-1",
               {"scenes/main.json: entity \"SaveLoadManager\": component SaveLoadManager: field "
                "\"playerData.currentMoney\"",
                "must be 0 or more"}},
        Change{"LevelEntryNamingAFolder", kDesign, "", "", "/levels/1", "\"templates/levels\"",
               {"templates/levels: is a folder, not a file", "design/game_design.json: field \"levels[1]\"",
                "scenes/main.json: entity \"GameDesign\""}},
        // Values the game reads with a meaning of its own.
        Change{"RowCostOfMinusOneEndsTheTable", kLevel1, "", "", "/suckRadiusUpgrades/3/cost", "-1", {}},
        Change{"MoneyRangeOfOneValue", kCommon, "", "", "/money", R"({"min": 2, "max": 2})", {}}),
    gstest::CaseName{});

}  // namespace
