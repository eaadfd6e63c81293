#pragma once
// The character's movement tuning, stored in the game design asset and read by
// the player controller (which names it PlayerController::Data).
#include <tuple>

#include "platform/scene/fields.h"

namespace gs {

struct PlayerMovementData {
    float moveSpeed = 5;    // walking speed factor
    float rotateSpeed = 5;  // turning rate factor

    static constexpr auto fields() {
        return std::tuple{eng::field("moveSpeed", &PlayerMovementData::moveSpeed).min(0),
                          eng::field("rotateSpeed", &PlayerMovementData::rotateSpeed).min(0)};
    }
};

}  // namespace gs
