// The upgrade zone on scene 0's HUD: which contacts show and hide the buttons
// (the player's hitbox only, known by its parent's tag), overlapping contacts,
// and the zone template on the level's ground with the player walking on and off.
#include "ui/upgrade_zone.h"

#include <gtest/gtest.h>

#include <string>

#include "catching/hitbox.h"
#include "common/case_name.h"
#include "common/scene_fixture.h"
#include "core/game_events.h"
#include "core/save_load_manager.h"
#include "platform/scene/assets.h"
#include "platform/scene/entity.h"
#include "player/player_controller.h"
#include "ui/hud.h"

namespace {

using gs::Hitbox;
using gs::UpgradeType;

class UpgradeZoneTest : public gstest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        loadScene("scenes/main.json");
        step(2);
        hud = world->findObjectOfType<gs::Hud>();
        ASSERT_NE(hud, nullptr);
        // Past the first level, so that no tutorial takes part.
        gs::SaveLoadManager::Instance->playerData.currentLevel = 1;
        gs::GameEvents::InvokeLevelStartedEvent();
        step();
    }
    // A hitbox on a new entity named `name`, under `parent` (a root when null).
    Hitbox& hitboxAt(const std::string& name, eng::Entity* parent) {
        eng::Entity& e = world->createEntity(name);
        if (parent) e.setParent(parent, false);
        return e.addComponent<Hitbox>();
    }
    gs::UpgradeZone& zone() {
        if (!zone_) zone_ = &world->createEntity("Zone").addComponent<gs::UpgradeZone>();
        return *zone_;
    }
    bool buttonsShown() {
        const eng::Ref<gs::UpgradeButton>* b = hud->upgradeButtons.Find(UpgradeType::RopeLength);
        return b && (*b)->entity().activeInHierarchy();
    }

    gs::Hud* hud = nullptr;
    gs::UpgradeZone* zone_ = nullptr;
};

TEST_F(UpgradeZoneTest, FindsTheScenesHud) { EXPECT_EQ(zone().hud.get(), hud); }

struct ContactCase {
    const char* name;
    const char* parentTag;  // nullptr: the hitbox's entity is a root
    bool onParentItself;    // the hitbox sits on the tagged entity, not on a child of it
    bool counts;
};
void PrintTo(const ContactCase& c, std::ostream* os) { *os << c.name; }

class ZoneContact : public UpgradeZoneTest, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(ZoneContact, OnlyTheHitboxUnderThePlayerShowsAndHidesTheButtons) {
    const ContactCase c = GetParam();
    Hitbox* hitbox = nullptr;
    if (!c.parentTag) {
        hitbox = &hitboxAt("Loose", nullptr);
    } else {
        eng::Entity& owner = world->createEntity("Owner");
        owner.setTag(c.parentTag);
        hitbox = c.onParentItself ? &owner.addComponent<Hitbox>() : &hitboxAt("Hitbox", &owner);
    }
    zone().OnHitboxEnter(*hitbox);
    EXPECT_EQ(buttonsShown(), c.counts);
    hud->SetUpgradeButtonsVisible(true);
    zone().OnHitboxExit(*hitbox);
    EXPECT_EQ(buttonsShown(), !c.counts) << "only the player's leaving hides them";
}

INSTANTIATE_TEST_SUITE_P(UpgradeZone, ZoneContact,
                         ::testing::Values(ContactCase{"PlayersChild", "Player", false, true},
                                           ContactCase{"OnThePlayerItself", "Player", true, false},
                                           ContactCase{"GhostsChild", "Untagged", false, false},
                                           ContactCase{"TagIsCaseSensitive", "player", false, false},
                                           ContactCase{"NoParent", nullptr, false, false}),
                         gstest::CaseName());

TEST_F(UpgradeZoneTest, WithTwoPlayerContactsTheFirstExitHides) {
    eng::Entity& player = gs::PlayerController::instance->entity();
    Hitbox& a = hitboxAt("HitboxA", &player);
    Hitbox& b = hitboxAt("HitboxB", &player);
    zone().OnHitboxEnter(a);
    zone().OnHitboxEnter(b);
    EXPECT_TRUE(buttonsShown());
    zone().OnHitboxExit(a);
    EXPECT_FALSE(buttonsShown()) << "the zone keeps no count of contacts";
    zone().OnHitboxExit(b);
    EXPECT_FALSE(buttonsShown());
}

// The template as the level places it: its Hurtbox passes the player's
// contacts to the UpgradeZone above it.
TEST_F(UpgradeZoneTest, TheTemplateShowsTheButtonsWhileThePlayerStandsOnIt) {
    eng::Entity& player = gs::PlayerController::instance->entity();
    eng::Entity* hitboxEntity = player.find("Hitbox");
    ASSERT_NE(hitboxEntity, nullptr);
    if (!hitboxEntity->getComponent<Hitbox>()) hitboxEntity->addComponent<Hitbox>();
    const eng::Template t = eng::AssetStore::instance().loadTemplate("templates/upgrade_zone.json");
    world->instantiate(t, player.position() + eng::Vec3(6, 0, 0), eng::identityQuat());
    step(3);
    EXPECT_FALSE(buttonsShown());

    player.setPosition(player.position() + eng::Vec3(6, 0, 0));
    step(3);
    EXPECT_TRUE(buttonsShown());
    player.setPosition(player.position() - eng::Vec3(6, 0, 0));
    step(3);
    EXPECT_FALSE(buttonsShown());
}

}  // namespace
