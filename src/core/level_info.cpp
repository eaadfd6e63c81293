#include "core/level_info.h"

#include <algorithm>

#include "core/game_events.h"
#include "core/save_load_manager.h"
#include "platform/log.h"
#include "platform/world.h"

namespace gs {

void LevelInfo::Awake() {
    Instance = this;
    std::vector<Ghost*> found;
    world().findObjectsOfType<Ghost>(found);
    ghosts.clear();
    for (Ghost* g : found) ghosts.emplace_back(g);
    GhostsAmount = static_cast<int>(ghosts.size());
    GameEvents::OnCaughtGhost.add<&LevelInfo::OnCaughtGhost>(this);
}

void LevelInfo::OnDestroy() { GameEvents::OnCaughtGhost.remove<&LevelInfo::OnCaughtGhost>(this); }

void LevelInfo::OnCaughtGhost(Ghost* ghost) {
    const eng::Ref<Ghost> caught(ghost);
    auto it = std::find(ghosts.begin(), ghosts.end(), caught);
    if (it != ghosts.end()) ghosts.erase(it);
    GhostsCaught += 1;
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

int LevelInfo::GetNextUpgradeCost(UpgradeType type) const { return GetUpgradeCost(type, storedLevel(type) + 1); }

}  // namespace gs
