#pragma once
// A ghost placed in a level template. Its designer data and state; the
// hovering, sucked and caught behaviour arrives with the vacuum.
#include <tuple>

#include "catching/rarity_data.h"
#include "platform/base/math.h"
#include "platform/scene/assets.h"
#include "platform/scene/component.h"
#include "platform/scene/fields.h"

namespace gs {

class Ghost : public eng::Component {
public:
    bool catched = false;               // the catch animation has ended
    eng::AssetRef<RarityData> data;     // the ghost's rarity; may be null
    eng::Color AltColor;                // used instead of the rarity's colour when UseAltColor
    bool UseAltColor = false;
    bool caught = false;                // from the moment the catch begins
    eng::Vec3 startingPosition{0, 0, 0};  // rest point of the spring
    eng::Vec2 velocity{0, 0};           // kept with the data; nothing reads it
    bool beingSucked = false;
    bool newBeingSuckedState = false;
    float beingSuckedTimer = 0;
    eng::Quat startRotation = eng::identityQuat();

    static constexpr auto fields() {
        return std::tuple{eng::state("catched", &Ghost::catched),
                          eng::field("data", &Ghost::data),
                          eng::field("AltColor", &Ghost::AltColor),
                          eng::field("UseAltColor", &Ghost::UseAltColor),
                          eng::state("caught", &Ghost::caught),
                          eng::state("startingPosition", &Ghost::startingPosition),
                          eng::field("velocity", &Ghost::velocity),
                          eng::state("beingSucked", &Ghost::beingSucked),
                          eng::state("newBeingSuckedState", &Ghost::newBeingSuckedState),
                          eng::state("beingSuckedTimer", &Ghost::beingSuckedTimer),
                          eng::state("startRotation", &Ghost::startRotation)};
    }

    bool IsCaught() const { return caught; }
};

}  // namespace gs
