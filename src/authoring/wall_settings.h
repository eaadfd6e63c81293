#pragma once
#include <tuple>

#include "authoring/door_settings.h"
#include "platform/scene/fields.h"

namespace gs {

// One wall of a room, with an optional door.
struct WallSettings {
    float height = 2.5f;      // metres
    float thickness = 0.17f;  // metres
    bool hasDoor = false;
    DoorSettings door;

    // Keeps height and thickness at 1 cm or more and the door inside a wall of
    // the given length. The door is checked even while hasDoor is off, so that
    // turning it on never shows a door that does not fit.
    void Validate(float length);

    static constexpr auto fields() {
        return std::tuple{eng::field("height", &WallSettings::height),
                          eng::field("thickness", &WallSettings::thickness),
                          eng::field("hasDoor", &WallSettings::hasDoor),
                          eng::field("door", &WallSettings::door)};
    }
};

}  // namespace gs
