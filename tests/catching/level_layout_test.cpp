// The levels as designers ship them: each template, copied as the level
// generator copies it, has one sell zone within the level's shortest rope of
// the hook, and its ghosts, each with a rarity and within the longest rope:
// the far ones are what the rope-length upgrade is bought for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catching/ghost.h"
#include "catching/sell_zone.h"
#include "common/case_name.h"
#include "common/scene_fixture.h"
#include "core/level_data.h"
#include "core/level_info.h"
#include "platform/scene/assets.h"
#include "platform/scene/entity.h"

namespace {

// The character stands at most the rope's length from the hook; the rope
// sags and bends round posts, so a thing is counted as reachable only this
// much inside that.
constexpr float kRopeSlack = 0.5f;

struct LevelCase {
    std::string name;
    std::string file;
};
void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

class LevelLayout : public gstest::SceneFixture, public ::testing::WithParamInterface<LevelCase> {};

float groundDistance(eng::Vec3 a, eng::Vec3 b) { return glm::length(eng::Vec2(a.x - b.x, a.z - b.z)); }

TEST_P(LevelLayout, HasASellZoneInTheShortestRopeAndGhostsWithRaritiesInTheLongest) {
    eng::World& w = newWorld();
    eng::Entity& level = w.instantiate(eng::AssetStore::instance().loadTemplate(GetParam().file));
    const gs::LevelInfo* info = level.getComponent<gs::LevelInfo>();
    ASSERT_NE(info, nullptr);
    const gs::LevelData* data = info->levelData.get();
    ASSERT_NE(data, nullptr);
    ASSERT_FALSE(data->ropeLengthUpgrades.empty());
    const float reach = data->ropeLengthUpgrades.front().value - kRopeSlack;
    const float longestReach = data->ropeLengthUpgrades.back().value - kRopeSlack;
    const eng::Entity* hook = w.findWithTag("Hook");
    ASSERT_NE(hook, nullptr);

    std::vector<gs::SellZone*> zones;
    w.findObjectsOfType(zones);
    ASSERT_EQ(zones.size(), 1u) << "one sell zone, where every capsule lands";
    EXPECT_LE(groundDistance(zones[0]->entity().position(), hook->position()), reach);

    std::vector<gs::Ghost*> ghosts;
    w.findObjectsOfType(ghosts);
    ASSERT_FALSE(ghosts.empty());
    for (const gs::Ghost* g : ghosts) {
        const std::string path = g->entity().path();
        EXPECT_TRUE(g->data) << path << " has no rarity: it would be drawn black and pay nothing";
        EXPECT_LE(groundDistance(g->entity().position(), hook->position()), longestReach) << path;
        EXPECT_NE(g->getComponentInChildren<eng::Animator>(), nullptr) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelLayout,
                         ::testing::Values(LevelCase{"Level01", "templates/levels/level_01.json"},
                                           LevelCase{"Level02", "templates/levels/level_02.json"},
                                           LevelCase{"Level03", "templates/levels/level_03.json"}),
                         gstest::CaseName());

}  // namespace
