// The levels as the game plays them: every template the game design lists,
// copied as the level generator copies it, must hold what a player needs to
// clear it (one level, one hook, a sell zone and an upgrade zone in reach of
// the first rope, ghosts that the last rope reaches in a straight line) and
// must grow from level to level. A level that strands the player (a ghost
// past the last rope, a rope row that the ghosts already in reach cannot pay
// for) fails here rather than in a play session.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "catching/ghost.h"
#include "catching/ghost_sucker.h"
#include "catching/sell_zone.h"
#include "common/scene_fixture.h"
#include "core/game_design_asset.h"
#include "core/level_data.h"
#include "core/level_info.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics.h"
#include "platform/scene/assets.h"
#include "platform/scene/entity.h"
#include "ui/upgrade_zone.h"

namespace {

// The character stands at most the rope's length from the hook; the rope
// sags, so a thing counts as reachable only this much inside that.
constexpr float kRopeSlack = 0.5f;
// How far ahead of the character's centre the vacuum's cone begins.
constexpr float kNozzleAhead = 1.0f;
// What a rope bent round one obstacle on its way to a ghost loses of its reach.
constexpr float kBendAllowance = 2.0f;
// A rare ghost is "behind cover" when an obstacle stands this close to it.
constexpr float kCoverDistance = 2.5f;

float groundDistance(eng::Vec3 a, eng::Vec3 b) { return glm::length(eng::Vec2(a.x - b.x, a.z - b.z)); }

std::vector<std::string> levelFiles() {
    const auto design = eng::AssetStore::instance().loadAsset<gs::GameDesignAsset>("design/game_design.json");
    std::vector<std::string> files;
    for (const eng::Template& t : design->levels) files.push_back(t.path());
    return files;
}

struct GhostSpot {
    std::string path;
    std::string rarity;  // the rarity file's name: "common", "rare", ...
    eng::Vec3 position;
    int minMoney;
    float nearestObstacle = 1e9f;  // gap to the closest obstacle's surface (0 inside one)
};

// One copied level and what the checks read from it. The entity and
// component pointers live as long as the world it was copied into.
struct Level {
    eng::Entity* root = nullptr;
    const gs::LevelData* data = nullptr;
    const eng::Entity* hook = nullptr;
    std::vector<gs::SellZone*> sellZones;
    std::vector<gs::UpgradeZone*> upgradeZones;
    std::vector<GhostSpot> ghosts;
    std::vector<eng::Entity*> obstacles;
};

std::string rarityName(const std::string& file) {
    const size_t slash = file.find_last_of('/');
    const size_t dot = file.find_last_of('.');
    return file.substr(slash + 1, dot - slash - 1);
}

class LevelDesign : public gstest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // The obstacle layers come from the vacuum the game really carries.
        eng::World& scene = loadScene("scenes/main.json");
        std::vector<gs::GhostSucker*> vacuums;
        scene.findObjectsOfType(vacuums, true);
        ASSERT_EQ(vacuums.size(), 1u);
        mask = vacuums[0]->obstacleMask;
        ASSERT_NE(mask.value, 0u) << "the vacuum must name its obstacle layers";
        const eng::Entity* player = scene.findWithTag("Player");
        ASSERT_NE(player, nullptr);
        start = player->position();
        files = levelFiles();
    }

    Level copy(const std::string& file) {
        eng::World& w = newWorld();
        Level l;
        l.root = &w.instantiate(eng::AssetStore::instance().loadTemplate(file));
        if (const gs::LevelInfo* info = l.root->getComponent<gs::LevelInfo>()) l.data = info->levelData.get();
        l.hook = w.findWithTag("Hook");
        w.findObjectsOfType(l.sellZones);
        w.findObjectsOfType(l.upgradeZones);
        std::vector<gs::Ghost*> ghosts;
        w.findObjectsOfType(ghosts);
        for (const gs::Ghost* g : ghosts)
            l.ghosts.push_back({g->entity().path(), g->data ? rarityName(g->data.path()) : "", g->entity().position(),
                                g->data ? g->data->money.min : 0});
        std::vector<eng::BoxCollider*> boxes;
        w.findObjectsOfType(boxes);
        for (eng::BoxCollider* b : boxes)
            if (mask.contains(b->entity().layer()) && !b->isTrigger) l.obstacles.push_back(&b->entity());
        for (GhostSpot& g : l.ghosts)
            for (const eng::Entity* o : l.obstacles)
                g.nearestObstacle = std::min(g.nearestObstacle, glm::length(o->getComponent<eng::Collider>()->ClosestPoint(g.position) - g.position));
        return l;
    }

    // Whether the taut rope from the hook to `p` runs clear of every obstacle
    // (a rope bent round a block is shorter than its length says).
    bool clearFromHook(const Level& l, eng::Vec3 p) const {
        const eng::Vec3 from{l.hook->position().x, p.y, l.hook->position().z};
        const eng::Vec3 d = p - from;
        return !eng::Physics::Raycast(from, d, glm::length(d), mask);
    }

    eng::LayerMask mask;
    eng::Vec3 start{0, 0, 0};  // where the character stands when a level begins
    std::vector<std::string> files;
};

TEST_F(LevelDesign, EveryLevelHasItsHookZonesAndReachableGhosts) {
    ASSERT_GE(files.size(), 8u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const Level l = copy(file);
        std::vector<gs::LevelInfo*> infos;
        world->findObjectsOfType(infos);
        ASSERT_EQ(infos.size(), 1u) << "one LevelInfo: the level's singleton";
        ASSERT_NE(l.data, nullptr) << "the level names its upgrade tables";
        ASSERT_NE(l.hook, nullptr) << "a hook tagged \"Hook\" for the rope";
        ASSERT_EQ(l.sellZones.size(), 1u) << "one sell zone, where every capsule lands";
        ASSERT_EQ(l.upgradeZones.size(), 1u);
        EXPECT_FALSE(l.obstacles.empty()) << "obstacles on a layer the vacuum cannot see through";

        const float shortest = l.data->ropeLengthUpgrades.front().value - kRopeSlack;
        const float longest = l.data->ropeLengthUpgrades.back().value - kRopeSlack;
        EXPECT_LE(groundDistance(l.sellZones[0]->entity().position(), l.hook->position()), shortest)
            << "the sell zone must be in reach before any purchase";
        EXPECT_LE(groundDistance(l.upgradeZones[0]->entity().position(), l.hook->position()), shortest)
            << "the upgrade zone must be in reach before any purchase";

        ASSERT_FALSE(l.ghosts.empty());
        for (const GhostSpot& g : l.ghosts) {
            EXPECT_FALSE(g.rarity.empty()) << g.path << " has no rarity: it would pay nothing";
            EXPECT_LE(groundDistance(g.position, l.hook->position()), longest) << g.path << " is past the last rope";
            // The vacuum runs from the first frame: a ghost in its first reach
            // would be pulled in before the player has touched the screen.
            EXPECT_GT(groundDistance(g.position, start), l.data->suckRadiusUpgrades.front().value + kNozzleAhead)
                << g.path << " is caught before the level starts";
            if (!clearFromHook(l, g.position)) {
                EXPECT_LE(groundDistance(g.position, l.hook->position()), longest - kBendAllowance)
                    << g.path << ": the rope bends round an obstacle to reach it, and the last rope is too short for that";
            }
            EXPECT_GT(g.nearestObstacle, 0.5f) << g.path << " is stuck in an obstacle";
        }
    }
}

TEST_F(LevelDesign, TablesGrowRowByRowAndEachRopeRowIsPaidForByTheGhostsBeforeIt) {
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const Level l = copy(file);
        ASSERT_NE(l.data, nullptr);
        ASSERT_NE(l.hook, nullptr);
        for (const auto* table : {&l.data->suckRadiusUpgrades, &l.data->ropeLengthUpgrades, &l.data->tankCapacityUpgrades}) {
            ASSERT_GE(table->size(), 2u) << "a table with one row can never be bought";
            for (size_t k = 1; k < table->size(); ++k) {
                EXPECT_GT((*table)[k].value, (*table)[k - 1].value) << "row " << k << " must be worth buying";
                EXPECT_GT((*table)[k].cost, 0) << "row " << k;
                if (k > 1) {
                    EXPECT_GE((*table)[k].cost, (*table)[k - 1].cost) << "row " << k << " costs less than the one before";
                }
            }
        }
        // From no money at all: whatever the ghosts inside rope row k pay at
        // the least must buy rows 1..k+1 while some ghost is still beyond row k.
        const auto& rope = l.data->ropeLengthUpgrades;
        int spent = 0;
        for (size_t k = 0; k + 1 < rope.size(); ++k) {
            const float reach = rope[k].value - kRopeSlack;
            int surely = 0;
            bool someBeyond = false;
            for (const GhostSpot& g : l.ghosts) {
                if (groundDistance(g.position, l.hook->position()) <= reach) surely += g.minMoney;
                else someBeyond = true;
            }
            spent += rope[k + 1].cost;
            if (someBeyond) {
                EXPECT_GE(surely, spent) << "the ghosts within rope row " << k << " cannot pay for row " << k + 1;
            }
        }
    }
}

TEST_F(LevelDesign, LevelsGrowFromAHandfulOfCommonGhostsToRareOnesBehindCover) {
    ASSERT_GE(files.size(), 8u);
    std::vector<Level> levels;  // only their ghosts and tables are read: each copy replaces the world
    for (const std::string& file : files) levels.push_back(copy(file));
    const Level& first = levels.front();
    EXPECT_LE(first.ghosts.size(), 6u) << "the first level is a handful of ghosts";
    // Mostly common: one rare one shows the player early that colours pay differently.
    int uncommon = 0;
    for (const GhostSpot& g : first.ghosts) {
        uncommon += g.rarity != "common";
        EXPECT_TRUE(g.rarity == "common" || g.rarity == "rare") << g.path << " is " << g.rarity;
    }
    EXPECT_LE(uncommon, 1);
    int cheapest = first.data->ropeLengthUpgrades[1].cost;
    cheapest = std::min({cheapest, first.data->suckRadiusUpgrades[1].cost, first.data->tankCapacityUpgrades[1].cost});
    int firstIncome = 0;
    for (const GhostSpot& g : first.ghosts) firstIncome += g.minMoney;
    EXPECT_LE(cheapest, firstIncome) << "the first level's ghosts pay for a first upgrade";

    std::map<std::string, size_t> firstSeen;  // rarity -> first level index holding it
    for (size_t i = 0; i < levels.size(); ++i) {
        SCOPED_TRACE(files[i]);
        if (i > 0) {
            EXPECT_GT(levels[i].ghosts.size(), levels[i - 1].ghosts.size()) << "each level holds more ghosts";
        }
        for (const GhostSpot& g : levels[i].ghosts) {
            firstSeen.emplace(g.rarity, i);
            if (g.rarity == "common") continue;
            EXPECT_LE(g.nearestObstacle, kCoverDistance) << g.path << " (" << g.rarity << ") has no obstacle beside it";
        }
    }
    for (const char* rarity : {"rare", "epic", "legendary"}) EXPECT_TRUE(firstSeen.count(rarity)) << rarity << " never appears";
    EXPECT_LT(firstSeen["rare"], firstSeen["epic"]);
    EXPECT_LT(firstSeen["epic"], firstSeen["legendary"]);
}

}  // namespace
