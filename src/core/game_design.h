#pragma once
// Holds the game design asset for the whole run and picks the level template
// for the current level number: levels repeat in order once all are played.
#include <tuple>

#include "core/game_design_asset.h"
#include "platform/scene/assets.h"
#include "platform/scene/component.h"
#include "platform/scene/fields.h"
#include "platform/scene/handle.h"

namespace gs {

class GameDesign : public eng::Component {
public:
    static inline eng::Ref<GameDesign> Instance;

    eng::AssetRef<GameDesignAsset> gameDesignAsset;

    static constexpr auto fields() { return std::tuple{eng::field("gameDesignAsset", &GameDesign::gameDesignAsset)}; }

    void Awake() override;

    // levels[currentLevel mod levels.size()].
    eng::Template GetLevelToSpawn() const;
    // The character's movement tuning.
    const PlayerMovementData& PlayerData() const;  // PlayerController::Data
};

}  // namespace gs
