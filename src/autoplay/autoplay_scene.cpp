/*
 * Turns the running scene into plain values that the player can decide from. Refresh comes first
 * in a frame, since the other methods read through the handles it fills; Read then rebuilds the
 * Situation, while ReadBlocks and CharacterRadius supply the planner when a level is laid out.
 * Press points, for buttons and joystick alike, are confirmed by a raycast through the event
 * system, so a covered control yields no point. Where an object is absent the result is a neutral
 * value (0, -1, null or empty), which callers must expect.
 */
#include "autoplay/autoplay_scene.h"

#include <algorithm>
#include <array>
#include <type_traits>

#include "catching/ghost.h"
#include "catching/sell_zone.h"
#include "core/level_info.h"
#include "core/save_load_manager.h"
#include "ui/money_ui.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "player/rope_new.h"

namespace gs {

namespace {
bool Shown(const eng::Ref<eng::Canvas>& canvas) {
    const eng::Canvas* c = canvas.get();
    return c && c->drawsNow();
}

// The upgrade level the save holds, without entering a missing one.
int StoredLevel(UpgradeType type) {
    const SaveLoadManager* store = SaveLoadManager::Instance.get();
    int32_t level = 0;
    if (store) store->playerData.upgrades.tryGet(type, level);
    return level;
}

// Null when the level data is absent or the level lies outside the table. Read relies on this at
// the top level: with 5 rows and a stored level of 4 it asks for row 5, gets null and reports a
// next cost of -1. The pointer leads into the table itself, so it must not outlive a change to it.
const UpgradeData* Row(UpgradeType type, int level) {
    const LevelInfo* info = LevelInfo::Instance.get();
    if (!info || !info->levelData || level < 0) return nullptr;
    const std::vector<UpgradeData>* table = info->levelData->GetUpgradeData(type);
    if (!table || level >= static_cast<int>(table->size())) return nullptr;
    return &(*table)[static_cast<size_t>(level)];
}

// Climbs from the graphic hit through its parents, the graphic's own entity included, so a hit on
// a label inside a button counts as the button. A raycast that hit nothing gives false.
bool LeadsTo(const eng::Graphic* g, const eng::Entity& target) {
    for (const eng::Entity* e = g ? &g->entity() : nullptr; e; e = e->parent())
        if (e == &target) return true;
    return false;
}

// Averages two opposite corners: (100, 40) and (300, 100) give (200, 70).
eng::Vec2 Centre(eng::RectTransform& rt) {
    const std::array<eng::Vec3, 4> c = rt.worldCorners();
    return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
}
}  // namespace

bool AutoplayScene::Refresh(eng::World& world, long long frame) {
    // A changed controller instance is the sign of a new scene. While there is no controller at
    // first, nothing differs and false is returned, but the very low starting value of lastLookUp_
    // still lets the first call search at once.
    const bool newScene = PlayerController::instance != player_;
    if (newScene) {
        player_ = PlayerController::instance;
        lastJoystickPoint_.reset();
        LookUp(world, true);
        lastLookUp_ = frame;
    } else if (frame - lastLookUp_ >= kLookupInterval) {
        LookUp(world, false);
        lastLookUp_ = frame;
    }
    return newScene;
}

void AutoplayScene::LookUp(eng::World& w, bool everything) {
    // The component type to search for is taken from the handle passed in, so one lambda serves
    // them all. With `everything` set, handles that still resolve are replaced too, so none stays
    // on an object of the previous scene.
    auto find = [&](auto& ref) {
        using T = std::remove_pointer_t<decltype(ref.get())>;
        if (everything || !ref) ref = w.findObjectOfType<T>();
    };
    find(sucker_);
    find(joystick_);
    find(hud_);
    find(upgradeZone_);
    find(levelStart_);
    find(levelCompleted_);
    find(gameOver_);
    find(moneyUI_);
    if (everything || !hook_) hook_ = w.findWithTag(RopeNew::kHookTag);
}

void AutoplayScene::ReadBlocks(eng::World& world, std::vector<GroundBox>& out) {
    // Above the ground's top and below the character's head.
    static constexpr float kLowest = 0.1f, kHighest = 1.8f;
    out.clear();
    world.findObjectsOfType(colliderScratch_);
    const GhostSucker* sucker = sucker_.get();
    const eng::Entity* hook = hook_.get();
    for (const eng::Collider* c : colliderScratch_) {
        if (!c->isActiveAndEnabled() || c->isTrigger || c->attachedRigidbody()) continue;
        eng::Vec3 lo, hi;
        c->worldBounds(lo, hi);
        // A slab whose top is at 0 is left out, as is a beam starting at 2.0; a block from 0 to
        // 1.0 is kept.
        if (hi.y <= kLowest || lo.y >= kHighest) continue;
        // World z becomes the second ground coordinate, as in the player's Ground(). With no
        // sucker the block hides nothing, and with no hook found it stops the rope.
        out.push_back({{lo.x, lo.z},
                       {hi.x, hi.z},
                       sucker && sucker->obstacleMask.contains(c->layer()),
                       !hook || &c->entity() != hook});
    }
}

float AutoplayScene::CharacterRadius() const {
    const PlayerController* player = player_.get();
    const eng::CapsuleCollider* body = player ? player->entity().getComponent<eng::CapsuleCollider>() : nullptr;
    if (!body) return 0;
    eng::Vec3 lo, hi;
    body->worldBounds(lo, hi);
    // The narrower side decides. The player adds its walk margin to this, so a radius of 0.3 keeps
    // paths 0.45 off the blocks.
    return 0.5f * std::min(hi.x - lo.x, hi.z - lo.z);
}

std::optional<eng::Vec2> AutoplayScene::PressPoint(eng::Button* button) {
    if (!button || !button->isActiveAndEnabled() || !button->interactable()) return std::nullopt;
    eng::RectTransform* rt = button->entity().getComponent<eng::RectTransform>();
    eng::EventSystem* events = eng::EventSystem::current();
    if (!rt || !events) return std::nullopt;
    const eng::Vec2 at = Centre(*rt);
    if (!LeadsTo(events->raycast(at), button->entity())) return std::nullopt;
    return at;
}

float AutoplayScene::JoystickPixelsPerUnit() {
    VirtualJoystick* j = joystick_.get();
    eng::RectTransform* rt = j ? j->entity().getComponent<eng::RectTransform>() : nullptr;
    if (!rt) return 0;
    // Compares the same width in both measures: 400 units spanning 800 pixels between the left and
    // right corners give 2. A rect without size cannot be measured this way and falls back to the
    // canvas scale.
    const float units = rt->rect().width;
    const std::array<eng::Vec3, 4> c = rt->worldCorners();
    const float pixels = glm::length(c[3] - c[0]);
    if (units > 0 && pixels > 0) return pixels / units;
    const eng::Canvas* canvas = rt->canvas();
    return canvas ? canvas->rootCanvas().scaleFactor() : 0;
}

float AutoplayScene::JoystickRange() {
    const VirtualJoystick* j = joystick_.get();
    return j ? j->MovementRange() : 0;
}

std::optional<eng::Vec2> AutoplayScene::JoystickPoint(float margin) {
    VirtualJoystick* j = joystick_.get();
    eng::RectTransform* rt = j && j->isActiveAndEnabled() ? j->entity().getComponent<eng::RectTransform>() : nullptr;
    eng::EventSystem* events = eng::EventSystem::current();
    if (!rt || !events) return std::nullopt;
    // Reusing the last point while it still reaches the joystick keeps the press in one place and
    // spares the search below, which can take 30 raycasts.
    if (lastJoystickPoint_ && LeadsTo(events->raycast(*lastJoystickPoint_), j->entity())) return lastJoystickPoint_;

    const std::array<eng::Vec3, 4> c = rt->worldCorners();
    // Shrinks the area by the margin on each side, whichever way the corners run. With x from 0 to
    // 1000 and a margin of 150, points lie between 150 and 850, and the 0.1 column falls at 220.
    const eng::Vec2 lo{std::min(c[0].x, c[2].x) + margin, std::min(c[0].y, c[2].y) + margin};
    const eng::Vec2 hi{std::max(c[0].x, c[2].x) - margin, std::max(c[0].y, c[2].y) - margin};
    // The area is narrower or lower than twice the margin, so no point leaves room for a full
    // drag.
    if (lo.x > hi.x || lo.y > hi.y) return std::nullopt;
    static constexpr float kAcross[] = {0.5f, 0.3f, 0.7f, 0.1f, 0.9f};
    static constexpr float kUp[] = {0.25f, 0.4f, 0.1f, 0.55f, 0.7f, 0.85f};
    for (const float v : kUp)
        for (const float u : kAcross) {
            const eng::Vec2 at{lo.x + (hi.x - lo.x) * u, lo.y + (hi.y - lo.y) * v};
            if (LeadsTo(events->raycast(at), j->entity())) {
                lastJoystickPoint_ = at;
                return at;
            }
        }
    lastJoystickPoint_.reset();
    return std::nullopt;
}

// The caller passes the same Situation every frame, so what is only set conditionally below is
// cleared first. The player's position is the exception: without a controller it keeps its last
// value.
void AutoplayScene::Read(Situation& s, float dragPixels) {
    s.ghosts.clear();
    s.completedShown = false;
    s.nextButton.reset();
    s.gameOverShown = false;
    s.retryButton.reset();
    s.startShown = false;
    s.startButton.reset();
    s.firstTouch.reset();
    s.sellZone = {};
    s.upgradeZone = {};
    s.upgradeButton = {};
    s.tutorialUpgrade = -1;
    s.nextCost = {-1, -1, -1};
    s.hook.reset();

    // Shown and pressable are kept apart: the flag is set even while the button is covered or not
    // interactable, and the level report depends on the flag alone.
    if (const LevelCompleted* done = levelCompleted_.get(); done && Shown(done->canvas)) {
        s.completedShown = true;
        s.nextButton = PressPoint(done->nextButton.get());
    }
    if (const GameOverUI* over = gameOver_.get(); over && Shown(over->canvas)) {
        s.gameOverShown = true;
        s.retryButton = PressPoint(over->retryButton.get());
    }
    if (const LevelStartUI* start = levelStart_.get(); start && Shown(start->canvas)) {
        s.startShown = true;
        s.startButton = PressPoint(start->startButton.get());
    }

    const PlayerController* player = player_.get();
    s.playing = player && player->controllerEnabled;
    // Only before the first input. A controller switched off later, once firstInput is set, asks
    // for no touch.
    if (player && !player->controllerEnabled && !player->firstInput) s.firstTouch = JoystickPoint(dragPixels);
    if (player) s.player = player->entity().position();

    if (const eng::Entity* hook = hook_.get(); hook && hook->activeInHierarchy()) s.hook = hook->position();
    const int ropeLevel = StoredLevel(UpgradeType::RopeLength);
    const UpgradeData* rope = Row(UpgradeType::RopeLength, ropeLevel);
    // A negative length makes the player plan without a rope limit.
    s.ropeLength = rope ? rope->value : -1;

    if (const GhostSucker* sucker = sucker_.get()) {
        s.held = sucker->GhostsCaught();
        s.tankCapacity = sucker->tankCapacity;
        s.suckRadius = sucker->suckRadius;
    } else {
        s.held = 0;
        s.tankCapacity = 0;
        s.suckRadius = 0;
    }

    if (const LevelInfo* level = LevelInfo::Instance.get())
        for (const eng::Ref<Ghost>& ref : level->ghosts) {
            const Ghost* g = ref.get();
            if (!g || g->IsCaught() || !g->entity().activeInHierarchy()) continue;
            s.ghosts.push_back({g->entity().position(), eng::Ref<eng::Entity>(&g->entity())});
        }

    if (const SellZone* zone = SellZone::instance.get(); zone && zone->entity().activeInHierarchy()) {
        s.sellZone.present = true;
        s.sellZone.position = zone->entity().position();
        s.sellZone.entity = eng::Ref<eng::Entity>(&zone->entity());
        s.sellZone.inside = static_cast<bool>(zone->player);
    }
    // `inside` stays false here; the button loop at the end sets it, as the zone is judged by the
    // buttons it shows.
    if (const UpgradeZone* zone = upgradeZone_.get(); zone && zone->entity().activeInHierarchy()) {
        s.upgradeZone.present = true;
        s.upgradeZone.position = zone->entity().position();
        s.upgradeZone.entity = eng::Ref<eng::Entity>(&zone->entity());
    }

    const SaveLoadManager* store = SaveLoadManager::Instance.get();
    s.money = store ? store->playerData.currentMoney : 0;
    s.level = store ? store->playerData.currentLevel : 0;
    const LevelInfo* info = LevelInfo::Instance.get();
    s.levelGhosts = info ? info->GhostsAmount : 0;
    const MoneyUI* moneyUI = moneyUI_.get();
    s.moneyEarned = moneyUI ? moneyUI->moneyEarned : 0;
    // Sums the stored levels, so levels 2, 0 and 1 count as 3 upgrades; a negative level adds
    // nothing instead of lowering the sum.
    s.upgradesBought = 0;
    for (int t = 0; t < Situation::kUpgradeCount; ++t)
        s.upgradesBought += std::max(0, StoredLevel(static_cast<UpgradeType>(t)));
    for (int t = 0; t < Situation::kUpgradeCount; ++t) {
        const UpgradeType type = static_cast<UpgradeType>(t);
        const UpgradeData* next = Row(type, StoredLevel(type) + 1);
        s.nextCost[static_cast<size_t>(t)] = next ? next->cost : -1;
    }
    if (Hud* hud = hud_.get())
        for (const auto& [type, ref] : hud->upgradeButtons) {
            UpgradeButton* b = ref.get();
            const int t = static_cast<int>(type);
            // The type indexes fixed-size arrays below, so one outside their range is skipped.
            if (!b || t < 0 || t >= Situation::kUpgradeCount || !b->entity().activeInHierarchy()) continue;
            // The upgrade zone shows the buttons while the player stands in it.
            s.upgradeZone.inside = s.upgradeZone.present;
            // Falls back to a Button on the same entity when none is assigned; if that is missing
            // too, PressPoint turns the null into no point.
            eng::Button* button = b->button ? b->button.get() : b->entity().getComponent<eng::Button>();
            s.upgradeButton[static_cast<size_t>(t)] = PressPoint(button);
            if (hud->upgradeTutorial && b->tutorialUI && b->tutorialUI->activeInHierarchy()) s.tutorialUpgrade = t;
        }
}

}  // namespace gs
