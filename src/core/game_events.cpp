#include "core/game_events.h"

#include "core/catch_counter.h"
#include "core/save_load_manager.h"
#include "platform/base/log.h"
#include "util/saturating_add.h"

namespace gs {

namespace {
// The record lives on the store; without one there is no level to report.
PlayerData* record(const char* what) {
    SaveLoadManager* store = SaveLoadManager::Instance.get();
    if (!store) {
        eng::Debug::LogError(std::string(what) + ": no SaveLoadManager in the scene, event not raised");
        return nullptr;
    }
    return &store->GetPlayerData();
}
}  // namespace

void GameEvents::InvokeLevelStartedEvent() {
    if (PlayerData* d = record("InvokeLevelStartedEvent")) OnLevelStarted.raise(d->currentLevel);
}

void GameEvents::InvokeLevelCompletedEvent() {
    PlayerData* d = record("InvokeLevelCompletedEvent");
    if (!d) return;
    const int level = d->currentLevel;
    // At the largest level number the player keeps replaying it instead of wrapping to a negative one.
    d->currentLevel = SaturatingAdd(level, 1);
    OnLevelCompleted.raise(level, CatchCounter::ghostsCaught);
}

void GameEvents::InvokeLevelFailedEvent() {
    if (PlayerData* d = record("InvokeLevelFailedEvent")) OnLevelFailed.raise(d->currentLevel, CatchCounter::ghostsCaught);
}

}  // namespace gs
