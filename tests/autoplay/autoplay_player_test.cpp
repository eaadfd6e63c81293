// The autoplay player in scene 0, fed frame by frame as the frame loop feeds
// it: it starts the level and spends its money in the upgrade zone through
// the HUD's buttons (the tutorial's first, the rope while no ghost is in
// reach, else the cheapest) until nothing is affordable; a walk goes round a
// block on the side the rope allows; a blocked walk detours and gives up;
// and its frames allocate nothing.
#include "autoplay/autoplay_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "alloc_counter.h"
#include "catching/ghost.h"
#include "catching/ghost_sucker.h"
#include "common/case_name.h"
#include "common/scene_fixture.h"
#include "core/level_info.h"
#include "core/save_load_manager.h"
#include "platform/physics/box_collider.h"
#include "platform/scene/entity.h"
#include "platform/scene/assets.h"
#include "player/player_controller.h"
#include "player/rope_new.h"

namespace {

struct NoPause final : eng::InputSource::PauseListener {
    void applicationPause(bool) override {}
};

struct BuyCase {
    const char* name;
    int levelNumber;  // 0: the first level, with its upgrade tutorial over the buttons
};
void PrintTo(const BuyCase& c, std::ostream* os) { *os << c.name; }

class AutoplayInSceneZero : public gstest::SceneFixture {
protected:
    // Feeds and steps until `done` holds after a frame, for at most `frames`.
    template <class Done>
    bool playUntil(gs::AutoplayPlayer& finger, int frames, Done done) {
        for (int i = 0; i < frames; ++i) {
            finger.feed(frame_++, pause_);
            step();
            if (done()) return true;
        }
        return false;
    }
    int spent() const {
        const gs::LevelInfo& level = *gs::LevelInfo::Instance;
        int total = 0;
        for (const auto& e : gs::SaveLoadManager::Instance->playerData.upgrades)
            for (int k = 1; k <= e.value; ++k) total += level.levelData->GetUpgradeData(e.key)->at(k).cost;
        return total;
    }

    NoPause pause_;
    long long frame_ = 0;
};

class AutoplayBuys : public AutoplayInSceneZero, public ::testing::WithParamInterface<BuyCase> {};

TEST_P(AutoplayBuys, SpendsItsMoneyThroughTheHudButtonsUntilNothingIsAffordable) {
    loadScene("scenes/main.json");
    step();
    gs::PlayerData& progress = gs::SaveLoadManager::Instance->playerData;
    progress.currentLevel = GetParam().levelNumber;  // the level played stays the first one's template
    progress.currentMoney = 30;
    const eng::Template zone = eng::AssetStore::instance().loadTemplate("templates/upgrade_zone.json");
    // Clear of the character's start, so that walking in is what shows the buttons.
    world->instantiate(zone, eng::Vec3(2, 0, 3.5f), eng::identityQuat());

    gs::AutoplayPlayer finger(7);
    using Kind = gs::AutoplayTarget::Kind;
    // Until it has spent and walks off to catch (before the level, and its
    // upgrades, can end).
    ASSERT_TRUE(playUntil(finger, 400, [&] {
        return progress.currentMoney < 30 && finger.Target().kind == Kind::Ghost;
    }));
    ASSERT_TRUE(gs::PlayerController::instance->controllerEnabled) << "the start button was pressed";
    int bought = 0;
    for (const auto& e : progress.upgrades) bought += e.value;
    EXPECT_GE(bought, 3);
    EXPECT_EQ(progress.currentMoney, 30 - spent()) << "every purchase went through the game's own buying";
    const gs::LevelInfo& level = *gs::LevelInfo::Instance;
    for (auto type : {gs::UpgradeType::SuckRadius, gs::UpgradeType::RopeLength, gs::UpgradeType::TankCapacity}) {
        int32_t at = 0;
        progress.upgrades.tryGet(type, at);
        const auto& table = *level.levelData->GetUpgradeData(type);
        if (at + 1 < static_cast<int>(table.size())) {
            EXPECT_LT(progress.currentMoney, table[static_cast<size_t>(at + 1)].cost)
                << gs::UpgradeTypeName(type) << " was still affordable";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Autoplay, AutoplayBuys,
                         ::testing::Values(BuyCase{"FirstLevelPastTheTutorialOverlay", 0},
                                           BuyCase{"LaterLevel", 1}),
                         gstest::CaseName());

// A wall across the whole way between the character and the one ghost left
// free, too far off for the vacuum to pull it through the wall and well within
// the longest rope (so that the tether is not what holds it): the walk stalls against it, turns off on seeded detours to the sides,
// and gives the ghost up instead of pushing at the wall for ever.
TEST_F(AutoplayInSceneZero, ABlockedWalkDetoursToTheSidesThenGivesTheGhostUp) {
    loadScene("scenes/main.json");
    gs::SaveLoadManager::Instance->playerData.upgrades.set(gs::UpgradeType::RopeLength, 3);
    step();
    step();  // the level is spawned a frame after the scene
    const eng::Vec3 start = gs::PlayerController::instance->entity().position();
    const gs::GhostSucker* sucker = world->findObjectOfType<gs::GhostSucker>();
    ASSERT_NE(sucker, nullptr);
    const float pastTheVacuum = sucker->suckRadius + 2;
    const auto far = [&](const gs::Ghost* x) {
        const eng::Vec3 d = x->entity().position() - start;
        return std::sqrt(d.x * d.x + d.z * d.z);
    };
    // Straight ahead along x or z rather than slantwise, so that the detours
    // turn off along the wall and not into a corner.
    const auto straight = [&](const gs::Ghost* x) {
        const eng::Vec3 d = x->entity().position() - start;
        return std::max(std::abs(d.x), std::abs(d.z)) / far(x);
    };
    gs::Ghost* target = nullptr;
    for (const eng::Ref<gs::Ghost>& ref : gs::LevelInfo::Instance->ghosts) {
        gs::Ghost* g = ref.get();
        if (g && far(g) > pastTheVacuum && (!target || straight(g) > straight(target))) target = g;
    }
    ASSERT_NE(target, nullptr);
    for (const eng::Ref<gs::Ghost>& ref : gs::LevelInfo::Instance->ghosts)
        if (gs::Ghost* g = ref.get(); g && g != target) g->entity().setActive(false);

    // Across the larger of the two ground directions to the ghost, just in
    // front of the character.
    const eng::Vec3 to = target->entity().position() - start;
    const bool acrossZ = std::abs(to.z) >= std::abs(to.x);
    const float along = acrossZ ? start.z + (to.z > 0 ? 1.0f : -1.0f) : start.x + (to.x > 0 ? 1.0f : -1.0f);
    const float side = acrossZ ? (to.z > 0 ? -1.0f : 1.0f) : (to.x > 0 ? -1.0f : 1.0f);  // the character's side
    ASSERT_GT(std::abs(acrossZ ? to.z : to.x), 2.0f) << "room for a wall between them";
    eng::Entity& wall = world->createEntity("Wall");
    wall.setPosition(acrossZ ? eng::Vec3(start.x, 1, along) : eng::Vec3(along, 1, start.z));
    wall.addComponent<eng::BoxCollider>().size = acrossZ ? eng::Vec3(60, 2, 0.4f) : eng::Vec3(0.4f, 2, 60);

    gs::AutoplayPlayer finger(7);
    float widest = 0;
    const bool gaveUp = playUntil(finger, 900, [&] {
        const eng::Vec3 at = gs::PlayerController::instance->entity().position();
        widest = std::max(widest, std::abs(acrossZ ? at.x - start.x : at.z - start.z));
        return log.contains("autoplay: gave up on Level/Ghosts/");
    });
    EXPECT_TRUE(gaveUp);
    EXPECT_GT(widest, 1.0f) << "the detours lead off to the sides";
    const eng::Vec3 end = gs::PlayerController::instance->entity().position();
    EXPECT_GT(side * ((acrossZ ? end.z : end.x) - along), 0.0f) << "the wall held";
}

// A block across the way to the one ghost left free, further from it than
// the vacuum pulls, its west end far past what the first level's shortest
// rope allows from the hook: the walk goes round its east end, by the hook,
// the vacuum pulls the ghost once past the block (which hides it until
// then), and nothing is given up. Steering straight at the ghost, the walk
// stalls against the block.
TEST_F(AutoplayInSceneZero, AGhostBehindABlockIsWalkedRoundOnTheSideTheRopeAllows) {
    loadScene("scenes/main.json");
    step();
    step();  // the level is spawned a frame after the scene
    gs::Ghost* target = nullptr;
    for (const eng::Ref<gs::Ghost>& ref : gs::LevelInfo::Instance->ghosts) {
        gs::Ghost* g = ref.get();
        if (!g) continue;
        if (g->entity().name() == "Ghost") {
            target = g;
        } else {
            g->entity().setActive(false);
        }
    }
    ASSERT_NE(target, nullptr);
    ASSERT_NEAR(target->entity().position().z, 4.8f, 0.5f) << "the first level's ghost in front of the start";
    const eng::Entity* hook = world->findWithTag(gs::RopeNew::kHookTag);
    ASSERT_NE(hook, nullptr);
    ASSERT_NEAR(hook->position().x, 3, 0.01f);
    ASSERT_NEAR(hook->position().z, 2.5f, 0.01f);
    eng::Entity& block = world->createEntity("Block");
    block.setLayer(10);
    block.setPosition({-1, 1, 1.2f});
    block.addComponent<eng::BoxCollider>().size = {6, 2, 0.4f};

    gs::AutoplayPlayer finger(7);
    float westmost = 0;
    const bool caught = playUntil(finger, 900, [&] {
        westmost = std::min(westmost, gs::PlayerController::instance->entity().position().x);
        return target->IsCaught();
    });
    EXPECT_TRUE(caught);
    EXPECT_FALSE(log.contains("autoplay: gave up"));
    EXPECT_GT(westmost, -2.0f) << "it went the way the rope does not allow";
}

// A person's finger costs the game nothing per frame; neither may this one,
// once it has seen the level (its list of ghosts has its size). Counted while
// the first level is played: the first tap into a newly shown screen warms
// that canvas's hit-testing lists, which is the interface's cost, once.
TEST_F(AutoplayInSceneZero, FeedsWithoutAllocatingOnceItHasSeenTheLevel) {
    if (!alloc_counter::available()) GTEST_SKIP() << "no allocation counting in sanitizer builds";
    loadScene("scenes/main.json");
    gs::AutoplayPlayer finger(7);
    for (int i = 0; i < 120; ++i) {
        finger.feed(frame_++, pause_);
        step();
    }
    size_t allocations = 0;
    bool walked = false;
    for (int i = 0; i < 250; ++i) {
        alloc_counter::start();
        finger.feed(frame_++, pause_);
        allocations += alloc_counter::stop();
        walked = walked || finger.Target().IsWalk();
        step();
    }
    EXPECT_TRUE(walked) << "it played in those frames";
    EXPECT_TRUE(gs::PlayerController::instance->controllerEnabled) << "all within the first level";
    EXPECT_EQ(allocations, 0u);
}

}  // namespace
