#pragma once
#include <tuple>

#include "platform/scene/fields.h"

namespace gs {

// A door in a wall: its width and where its centre sits along the wall.
struct DoorSettings {
    float size = 2.0f;    // width along the wall, metres
    float offset = 0.5f;  // centre along the wall, 0 at one end and 1 at the other

    // Keeps the door inside a wall of the given length: the width stays between
    // 0.01 and wallLength - 0.01, then the centre is kept far enough from both
    // ends for the whole door to fit.
    void Validate(float wallLength);

    static constexpr auto fields() {
        return std::tuple{eng::field("size", &DoorSettings::size),
                          eng::field("offset", &DoorSettings::offset)};
    }
};

}  // namespace gs
