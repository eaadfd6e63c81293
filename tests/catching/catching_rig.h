#pragma once
// A small level built in code for the catching tests: a "Player" entity with
// the vacuum (nozzle hurtbox, suck point, tank, effect, mouth), a LevelInfo
// with upgrade tables, a sell zone, and ghosts made on demand. The capsule
// template is tests/fixtures/catching/templates/capsule.json.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "catching/ghost.h"
#include "catching/ghost_capsule.h"
#include "catching/ghost_sucker.h"
#include "catching/hitbox.h"
#include "catching/hurtbox.h"
#include "catching/rarity_data.h"
#include "catching/sell_zone.h"
#include "common/core_assets.h"
#include "common/scene_fixture.h"
#include "core/game_events.h"
#include "core/level_data.h"
#include "core/level_info.h"
#include "platform/base/time.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/assets.h"
#include "platform/scene/world.h"

namespace gstest {

// Records the hub's catching events with the game time they came at.
class CatchEvents : public eng::Component {
public:
    struct Backpack {
        int count, capacity;
    };
    std::vector<Backpack> backpack;
    std::vector<double> caughtAt, dropAt, capsuleGoneAt;
    std::vector<eng::Ref<gs::Ghost>> dropped;
    // Read inside OnCapsuleDestroyed: does the capsule still exist, where, which rarity.
    std::vector<bool> capsuleAliveAtEvent;
    std::vector<eng::Vec3> capsuleAt;
    std::vector<eng::Color> capsuleColor;

    void Awake() override {
        // Room for what a test records, so that recording allocates nothing in measured frames.
        backpack.reserve(64);
        caughtAt.reserve(64), dropAt.reserve(64), capsuleGoneAt.reserve(64), dropped.reserve(64);
        capsuleAliveAtEvent.reserve(64), capsuleAt.reserve(64), capsuleColor.reserve(64);
        gs::GameEvents::OnBackpackChange.add<&CatchEvents::OnBackpackChange>(this);
        gs::GameEvents::OnCaughtGhost.add<&CatchEvents::OnCaughtGhost>(this);
        gs::GameEvents::OnDropGhost.add<&CatchEvents::OnDropGhost>(this);
        gs::GameEvents::OnCapsuleDestroyed.add<&CatchEvents::OnCapsuleDestroyed>(this);
    }
    void OnDestroy() override {
        gs::GameEvents::OnBackpackChange.remove<&CatchEvents::OnBackpackChange>(this);
        gs::GameEvents::OnCaughtGhost.remove<&CatchEvents::OnCaughtGhost>(this);
        gs::GameEvents::OnDropGhost.remove<&CatchEvents::OnDropGhost>(this);
        gs::GameEvents::OnCapsuleDestroyed.remove<&CatchEvents::OnCapsuleDestroyed>(this);
    }
    void OnBackpackChange(int count, int capacity) { backpack.push_back({count, capacity}); }
    void OnCaughtGhost(eng::Ref<gs::Ghost>) { caughtAt.push_back(eng::Time::time); }
    void OnDropGhost(eng::Ref<gs::Ghost> g) {
        dropAt.push_back(eng::Time::time);
        dropped.push_back(g);
    }
    void OnCapsuleDestroyed(eng::Ref<gs::GhostCapsule> c) {
        capsuleGoneAt.push_back(eng::Time::time);
        gs::GhostCapsule* capsule = c.get();
        capsuleAliveAtEvent.push_back(capsule != nullptr && !capsule->entity().destroyed());
        capsuleAt.push_back(capsule ? capsule->entity().position() : eng::Vec3(NAN));
        capsuleColor.push_back(capsule && capsule->data ? capsule->data->color : eng::Color{0, 0, 0, 0});
    }
};

inline std::vector<gs::UpgradeData> Rows(std::vector<float> values) {
    std::vector<gs::UpgradeData> rows;
    for (float v : values) rows.push_back({0, v});
    return rows;
}

class CatchingRig : public SceneFixture {
protected:
    struct Options {
        std::vector<float> suckRadius{6, 7};
        std::vector<float> tankCapacity{10};
        int maxVertical = 3;
    };

    void SetUp() override {
        SceneFixture::SetUp();
        assets = std::make_unique<CoreFixtureAssets>();
    }
    void TearDown() override {
        SceneFixture::TearDown();
        assets.reset();
    }

    // Builds the rig and runs the vacuum's start task (it waits one frame).
    void build(Options o) { build(o, [](gs::GhostSucker&) {}); }
    template <class Tune>
    void build(Options o, Tune tune) {
        eng::World& w = newWorld();
        events = &w.createEntity("Events").addComponent<CatchEvents>();

        eng::Entity& level = w.createEntity("Level");
        gs::LevelInfo& info = level.addComponent<gs::LevelInfo>();
        auto data = std::make_shared<gs::LevelData>();
        data->suckRadiusUpgrades = Rows(o.suckRadius);
        data->ropeLengthUpgrades = Rows({5});
        data->tankCapacityUpgrades = Rows(o.tankCapacity);
        info.levelData = eng::AssetRef<gs::LevelData>(data, "test level");

        player = &w.createEntity("Player");
        player->setTag("Player");
        eng::Entity& vacuum = child(*player, "Vacuum");
        nozzle = &child(vacuum, "MouthSuck");
        suckPoint = &child(vacuum, "SuckPoint");
        tank = &child(vacuum, "Tank");
        effect = &child(vacuum, "Effect");
        mouth = &child(vacuum, "Mouth");
        sucker = &vacuum.addComponent<gs::GhostSucker>();
        sucker->mouthSuckTransform = nozzle;
        sucker->suckTransform = suckPoint;
        sucker->tankTransform = tank;
        sucker->suckEffect = effect;
        sucker->mouth = mouth;
        sucker->maxNumberOfVerticalGhosts = o.maxVertical;
        sucker->ghostCapsuleTemplate = eng::AssetStore::instance().loadTemplate("catching/templates/capsule.json");
        tune(*sucker);
        // The nozzle's hurtbox, which finds the vacuum above it.
        eng::Entity& hurt = child(vacuum, "Nozzle");
        auto& hurtCollider = hurt.addComponent<eng::SphereCollider>();
        hurtCollider.radius = 0.5f;
        hurtCollider.isTrigger = true;
        nozzleHurtbox = &hurt.addComponent<gs::Hurtbox>();
        // The player's hitbox, on a direct child of the "Player" entity.
        eng::Entity& hit = child(*player, "Hitbox");
        playerHitbox = &hit.addComponent<gs::Hitbox>();

        // Far from everything, so that it touches nothing unless a test moves it.
        eng::Entity& zoneEntity = w.createEntity("SellZone");
        zoneEntity.setPosition({40, 3, 40});
        zone = &zoneEntity.addComponent<gs::SellZone>();

        common.color = {0.1f, 0.2f, 0.3f, 1};
        rare.color = {0.9f, 0.8f, 0.7f, 1};
        step(2);  // start hooks, then the start task's one-frame wait
    }

    static eng::Entity& child(eng::Entity& parent, const std::string& name) {
        eng::Entity& e = parent.world().createEntity(name);
        e.setParent(&parent, false);
        return e;
    }

    // A hovering ghost with a body, a collider and a hitbox on its root.
    gs::Ghost& ghost(eng::Vec3 at, const gs::RarityData* rarity = nullptr, float colliderRadius = 0.3f) {
        eng::Entity& e = world->createEntity("Ghost");
        e.setPosition(at);
        auto& body = e.addComponent<eng::Rigidbody>();
        body.useGravity = false;
        body.drag = 1;
        e.addComponent<eng::SphereCollider>().radius = colliderRadius;
        e.addComponent<gs::Hitbox>();
        gs::Ghost& g = e.addComponent<gs::Ghost>();
        if (rarity) g.data = eng::AssetRef<gs::RarityData>(std::make_shared<gs::RarityData>(*rarity), "rarity");
        return g;
    }

    // The ghost's hitbox touches the nozzle.
    void touch(gs::Ghost& g) { sucker->OnHitboxEnter(*g.entity().getComponent<gs::Hitbox>()); }

    // Steps until `done` holds, at most `maxFrames`; returns the frames stepped.
    template <class Pred>
    int stepUntil(Pred done, int maxFrames = 600) {
        int frames = 0;
        while (!done() && frames < maxFrames) {
            step(1);
            ++frames;
        }
        return frames;
    }

    std::vector<gs::GhostCapsule*> capsulesInTank() const {
        std::vector<gs::GhostCapsule*> out;
        for (eng::Entity* c : tank->children())
            if (auto* capsule = c->getComponent<gs::GhostCapsule>()) out.push_back(capsule);
        return out;
    }

    std::unique_ptr<CoreFixtureAssets> assets;
    CatchEvents* events = nullptr;
    eng::Entity* player = nullptr;
    eng::Entity* nozzle = nullptr;
    eng::Entity* suckPoint = nullptr;
    eng::Entity* tank = nullptr;
    eng::Entity* effect = nullptr;
    eng::Entity* mouth = nullptr;
    gs::GhostSucker* sucker = nullptr;
    gs::Hurtbox* nozzleHurtbox = nullptr;
    gs::Hitbox* playerHitbox = nullptr;
    gs::SellZone* zone = nullptr;
    gs::RarityData common, rare;
};

}  // namespace gstest
