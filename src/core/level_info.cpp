/*
 * Tracks the ghosts still to be caught and answers upgrade-table lookups. Awake publishes
 * Instance, collects the ghosts and subscribes to OnCaughtGhost; each catch then raises progress,
 * and an empty list completes the level. Lookups go through Table, and those for the current or
 * next upgrade take their row from the level stored in SaveLoadManager.
 */
#include "core/level_info.h"

#include <algorithm>

#include "core/game_events.h"
#include "core/save_load_manager.h"
#include "platform/base/log.h"
#include "platform/scene/type_registry.h"
#include "platform/scene/world.h"

namespace gs {

void LevelInfo::Awake() {
    Instance = this;
    // Ghosts are found by their registered name: the Ghost class sits in a
    // layer above this one, and the level needs only their handles.
    ghosts.clear();
    if (const eng::ComponentType* ghostType = eng::TypeRegistry::instance().findComponent("Ghost")) {
        std::vector<eng::Ref<eng::Component>> found;
        world().findObjectsOfType(*ghostType, found);
        for (const auto& g : found) ghosts.push_back(eng::refCast<Ghost>(g));
    } else {
        eng::Debug::LogError("LevelInfo: no Ghost type is registered, the level has no ghosts to collect");
    }
    // Kept as the denominator of progress, because the list itself shrinks as ghosts are caught.
    GhostsAmount = static_cast<int>(ghosts.size());
    GameEvents::OnCaughtGhost.add<&LevelInfo::OnCaughtGhost>(this);
}

void LevelInfo::OnDestroy() { GameEvents::OnCaughtGhost.remove<&LevelInfo::OnCaughtGhost>(this); }

void LevelInfo::OnCaughtGhost(eng::Ref<Ghost> ghost) {
    auto it = std::find(ghosts.begin(), ghosts.end(), ghost);
    if (it != ghosts.end()) ghosts.erase(it);
    GhostsCaught += 1;
    // Both counts become floats before the division, since 1 of 4 as integers would give 0 instead
    // of 0.25.
    GameEvents::OnLevelProgress.raise(static_cast<float>(GhostsCaught) / static_cast<float>(GhostsAmount));
    // Completion follows the list of uncaught ghosts, not the counter.
    if (ghosts.empty()) {
        eng::Debug::Log("LEVEL COMPLETE");
        GameEvents::InvokeLevelCompletedEvent();
    }
}

const std::vector<UpgradeData>* LevelInfo::Table(UpgradeType type) const {
    if (!levelData) {
        eng::Debug::LogError("LevelInfo on \"" + entity().path() + "\" has no levelData: upgrade lookups answer -1");
        return nullptr;
    }
    return levelData->GetUpgradeData(type);
}

float LevelInfo::GetValue(UpgradeType type, int upgradeId) const {
    const auto* table = Table(type);
    // The null test comes first because size() is read through the pointer. A table of 3 rows
    // answers ids 0 to 2; ids -1 and 3 give -1.
    if (!table || upgradeId < 0 || upgradeId >= static_cast<int>(table->size())) return -1;
    return (*table)[static_cast<size_t>(upgradeId)].value;
}

int LevelInfo::GetUpgradeCost(UpgradeType type, int upgradeId) const {
    const auto* table = Table(type);
    if (!table || upgradeId < 0 || upgradeId >= static_cast<int>(table->size())) return -1;
    return (*table)[static_cast<size_t>(upgradeId)].cost;
}

int LevelInfo::GetUpgradesCount(UpgradeType type) const {
    const auto* table = Table(type);
    return table ? static_cast<int>(table->size()) : -1;
}

namespace {
// The stored upgrade level; asking inserts an absent key at level 0.
int storedLevel(UpgradeType type) {
    SaveLoadManager* store = SaveLoadManager::Instance.get();
    return store ? store->GetUpgrade(type) : 0;
}
}  // namespace

float LevelInfo::GetCurrentUpgradeValue(UpgradeType type) const { return GetValue(type, storedLevel(type)); }

// With level 2 stored and a table of 3 rows this asks for row 3 and gets -1: there is no next
// upgrade.
int LevelInfo::GetNextUpgradeCost(UpgradeType type) const { return GetUpgradeCost(type, storedLevel(type) + 1); }

}  // namespace gs
