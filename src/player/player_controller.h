#pragma once
// The player's character controller. For now only its movement tuning record,
// which the game design asset carries; the controller's behaviour follows with
// the character's physics.
#include <tuple>

#include "platform/component.h"
#include "platform/fields.h"

namespace gs {

class PlayerController : public eng::Component {
public:
    // Movement tuning, stored in the game design asset.
    struct Data {
        float moveSpeed = 5;    // walking speed factor
        float rotateSpeed = 5;  // turning rate factor

        static constexpr auto fields() {
            return std::tuple{eng::field("moveSpeed", &Data::moveSpeed), eng::field("rotateSpeed", &Data::rotateSpeed)};
        }
    };
};

}  // namespace gs
