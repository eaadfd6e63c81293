// The progress record as designers write it (SaveLoadManager's playerData) and
// as the state dump shows it: one form, from PlayerData's field table.
#include "core/player_data_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/player_data.h"
#include "platform/scene/data_error.h"
#include "platform/scene/field_io.h"
#include "platform/scene/scene_loader.h"

namespace {

using gs::PlayerData;
using gs::UpgradeType;

// Checks PlayerData's JSON form in both directions, and the messages given when a scene's
// playerData field is wrong. The good record is read straight through readFields with its members
// out of order, and written back in table order with the upgrades in the order they were set. The
// bad ones are placed in a small scene and go through validateSceneText, whose DataError has to
// name the path down to the field.
TEST(PlayerDataFields, ReadsTheStartingRecordAndDumpsTheLiveOne) {
    PlayerData d;
    eng::LoadContext ctx;
    eng::readFields(eng::json::parse(R"({"currentMoney": 9, "upgrades": [], "currentLevel": 4})"), d, ctx);
    EXPECT_EQ(d.currentLevel, 4);
    EXPECT_EQ(d.currentMoney, 9);
    EXPECT_TRUE(d.upgrades.empty());

    d.upgrades.set(UpgradeType::RopeLength, 2);
    d.upgrades.set(UpgradeType::SuckRadius, 1);
    EXPECT_EQ(eng::writeFields(d, {}).dump(),
              R"({"currentLevel":4,"currentMoney":9,"upgrades":[{"key":"RopeLength","value":2},)"
              R"({"key":"SuckRadius","value":1}]})");
}

struct BadRecord {
    const char* name;
    const char* playerData;  // the field's JSON
    std::vector<std::string> expected;
};

// gtest finds this overload by argument-dependent lookup and prints the case name in place of the
// struct's raw bytes.
void PrintTo(const BadRecord& c, std::ostream* os) { *os << c.name; }

class PlayerDataFieldsBad : public testing::TestWithParam<BadRecord> {};

TEST_P(PlayerDataFieldsBad, ErrorNamesTheFieldInsideTheRecord) {
    const BadRecord& c = GetParam();
    // The entity and component names are fixed here because the expected text of UnknownMember
    // quotes them.
    const std::string scene = std::string(R"({"entities": [{"name": "Store", "components": [)"
                                          R"({"type": "SaveLoadManager", "fields": {"playerData": )") +
                              c.playerData + "}}]}]}";
    // Stays empty when nothing is thrown, so the assertion after the catch also fails a record
    // that was wrongly accepted.
    std::string message;
    try {
        eng::validateSceneText("scenes/store.json", scene);
    } catch (const eng::DataError& e) {
        message = e.what();
    }
    ASSERT_FALSE(message.empty());
    for (const auto& part : c.expected) EXPECT_NE(message.find(part), std::string::npos) << message;
}

// The name of a case becomes part of its test name, so it must be unique and hold no spaces.
// MoneyPastInt32 uses 3000000000 because the int32 limit is 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerDataFieldsBad,
    testing::Values(
        BadRecord{"UnknownMember", R"({"currentLevel": 1, "money": 3})",
                  {"scenes/store.json: entity \"Store\": component SaveLoadManager: field \"playerData.money\": "
                   "unknown field"}},
        BadRecord{"UpgradesGiven", R"({"upgrades": [{"key": "SuckRadius", "value": 1}]})",
                  {"field \"playerData.upgrades\"", "the upgrade map always starts empty"}},
        BadRecord{"LevelAsText", R"({"currentLevel": "one"})",
                  {"field \"playerData.currentLevel\"", "expected a whole number, found a string"}},
        BadRecord{"MoneyPastInt32", R"({"currentMoney": 3000000000})",
                  {"field \"playerData.currentMoney\"", "number out of range"}},
        BadRecord{"NotAnObject", "[4, 9]", {"field \"playerData\"", "expected an object of fields"}}),
    [](const testing::TestParamInfo<BadRecord>& info) { return std::string(info.param.name); });

}  // namespace
