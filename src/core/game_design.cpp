#include "core/game_design.h"

#include "core/save_load_manager.h"
#include "platform/base/log.h"
#include "platform/scene/world.h"

namespace gs {

void GameDesign::Awake() {
    if (!Instance) {
        world().dontDestroyOnLoad(entity());
        Instance = this;
    } else if (Instance.get() != this) {
        world().destroy(entity());
    }
}

eng::Template GameDesign::GetLevelToSpawn() const {
    if (!gameDesignAsset || gameDesignAsset->levels.empty()) {
        eng::Debug::LogError("GameDesign has no level templates to choose from");
        return {};
    }
    const auto& levels = gameDesignAsset->levels;
    const int count = static_cast<int>(levels.size());
    const int level = SaveLoadManager::Instance ? SaveLoadManager::Instance->GetPlayerData().currentLevel : 0;
    // A negative level (only a hand-edited save holds one) would index before the
    // list; wrap it into range like any other level number.
    int index = level % count;
    if (index < 0) index += count;
    return levels[static_cast<size_t>(index)];
}

const PlayerMovementData& GameDesign::PlayerData() const {
    static const PlayerMovementData kDefaults;
    return gameDesignAsset ? gameDesignAsset->playerData : kDefaults;
}

}  // namespace gs
