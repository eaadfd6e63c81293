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
                          eng::field("levels", &GameDesignAsset::levels)};
    }

    // No level could be chosen from an empty list, or from an empty entry.
    void CheckData(eng::LoadContext& ctx) const {
        ctx.fieldPath = {"levels"};
        if (levels.empty()) ctx.fail("the game needs at least one level template");
        for (size_t i = 0; i < levels.size(); ++i)
            if (!levels[i]) {
                ctx.fieldPath = {"levels", std::string("[") + std::to_string(i) + "]"};
                ctx.fail("a level entry must name a template file");
            }
        ctx.fieldPath.clear();
    }
};

}  // namespace gs
