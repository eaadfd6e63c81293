// The catching components as designers write them: a whole rig read from a
// scene file, playing a catch and a sale through the physics engine, and the
// value rules of their settings.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "catching/catching_rig.h"
#include "common/case_name.h"
#include "common/temp_dir.h"
#include "platform/scene/data_error.h"

namespace {

// Runs the catching components from JSON instead of code. The first suite loads a complete rig and
// only moves the player and steps frames, so pull, catch, drop and zone exit must come from the
// physics contacts. The parameterised suite builds on the same fixture, writes a one-component
// scene to a temporary folder and expects the loader to refuse it with a message that locates the
// bad setting.
class CatchingData : public gstest::SceneFixture {
protected:
    gstest::CoreFixtureAssets assets;
};

TEST_F(CatchingData, ARigFromAFileCatchesAGhostAndSellsItThroughThePhysics) {
    loadScene("catching/scenes/vacuum.json");
    auto* sucker = world->findObjectOfType<gs::GhostSucker>();
    ASSERT_NE(sucker, nullptr);
    EXPECT_EQ(sucker->obstacleMask.value, 1u << 3);
    EXPECT_EQ(world->findEntity("Player/Vacuum/Nozzle")->getComponent<gs::Hurtbox>()->Responder(), sucker);
    eng::Entity* tank = world->findEntity("Player/Vacuum/Tank");
    gs::Ghost* ghost = world->findObjectOfType<gs::Ghost>();
    ASSERT_NE(ghost, nullptr);
    // The sale destroys the ghost's component, so the later check needs a Ref, which turns false;
    // the raw pointer would dangle.
    const eng::Ref<gs::Ghost> ghostRef = ghost;

    // Pulled into the nozzle, caught, shrunk, stacked.
    for (int i = 0; i < 240 && sucker->ghostsInBackpack == 0; ++i) step(1);
    // The loop above gives up after 240 frames, so a ghost that never arrives fails here instead
    // of hanging the test.
    EXPECT_EQ(sucker->ghostsInBackpack, 1);
    EXPECT_EQ(sucker->tankCapacity, 3);
    ASSERT_EQ(tank->childCount(), 1u);
    auto* capsule = tank->child(0)->getComponent<gs::GhostCapsule>();
    ASSERT_NE(capsule, nullptr);
    EXPECT_EQ(capsule->data->money.min, 2);

    // The player walks into the sell zone; the capsule lands on it.
    world->findEntity("Player")->setPosition({0, 0, -20});
    step(60);
    EXPECT_EQ(sucker->GhostsCaught(), 0);
    EXPECT_EQ(tank->childCount(), 0u);
    EXPECT_FALSE(ghostRef);
    auto* zone = world->findObjectOfType<gs::SellZone>();
    EXPECT_EQ(zone->ghostSucker.get(), sucker);
    world->findEntity("Player")->setPosition({0, 0, 0});
    // Leaving is noticed through the physics, so the zone needs stepped frames before it lets go
    // of the vacuum.
    step(3);
    EXPECT_FALSE(zone->ghostSucker) << "left the zone";
}

struct RuleCase {
    const char* name;
    const char* component;
    const char* fields;
    const char* field;  // named in the error
};

class CatchingRules : public CatchingData, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(CatchingRules, ASettingOutsideItsRangeStopsTheLoadNamingIt) {
    gstest::TempDir dir;
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // scene is loaded.
    std::ofstream(dir.file("bad.json")) << R"({"entities": [{"name": "Thing", "components": [{"type": ")"
                                        << GetParam().component << R"(", "fields": )" << GetParam().fields
                                        << "}]}]}";
    eng::AssetStore::instance().setRoot(dir.path());
    try {
        loadScene("bad.json");
        FAIL() << "loaded";
    } catch (const eng::DataError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("bad.json"), std::string::npos) << what;
        EXPECT_NE(what.find("entity \"Thing\""), std::string::npos) << what;
        // The searched text has no closing quote, so a longer path that begins with the field's
        // name matches too.
        EXPECT_NE(what.find(std::string("field \"") + GetParam().field), std::string::npos) << what;
    }
}

// Each value breaks one rule: 400 exceeds 360 degrees, and min 90 lies above max 30. The last case
// differs: 4 is a plausible capacity, but tankCapacity is runtime state and may not be set from
// data.
INSTANTIATE_TEST_SUITE_P(
    Catching, CatchingRules,
    ::testing::Values(RuleCase{"NoColumnHeight", "GhostSucker", R"({"maxNumberOfVerticalGhosts": 0})",
                               "maxNumberOfVerticalGhosts"},
                      RuleCase{"ConeBeyondAFullTurn", "GhostSucker", R"({"suckAngle": 400})", "suckAngle"},
                      RuleCase{"RangeUpsideDown", "GhostSucker", R"({"suckAngleRange": {"min": 90, "max": 30}})",
                               "suckAngleRange"},
                      RuleCase{"CapsuleTooSlow", "GhostCapsule", R"({"animationDuration": 0.6})",
                               "animationDuration"},
                      RuleCase{"NegativeDropTime", "SellZone", R"({"dropTime": -1})", "dropTime"},
                      RuleCase{"StateIsNotData", "GhostSucker", R"({"tankCapacity": 4})", "tankCapacity"}),
    gstest::CaseName());

}  // namespace
