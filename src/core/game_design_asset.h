#pragma once
// The game design asset: the character's movement tuning and the level
// templates in playing order (at least one).
#include <tuple>
#include <vector>

#include "core/player_movement_data.h"
#include "platform/scene/assets.h"
#include "platform/scene/field_io_fwd.h"

namespace gs {

struct GameDesignAsset {
    PlayerMovementData playerData;  // PlayerController::Data
    std::vector<eng::Template> levels;

    static constexpr auto fields() {
        return std::tuple{eng::field("playerData", &GameDesignAsset::playerData),
                          eng::field("levels", &GameDesignAsset::levels).nonEmpty()};
    }

    // No level could be chosen from an empty entry (nor from an empty list,
    // which the field's rule refuses).
    void CheckData(eng::LoadContext& ctx) const {
        for (size_t i = 0; i < levels.size(); ++i)
            if (!levels[i]) {
                ctx.fieldPath = {"levels", std::string("[") + std::to_string(i) + "]"};
                ctx.fail("a level entry must name a template file");
            }
        ctx.fieldPath.clear();
    }
};

}  // namespace gs
