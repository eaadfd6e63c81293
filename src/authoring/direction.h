#pragma once
// Compass side of a room, as level authoring tools name the walls.
#include <cstdint>

namespace gs {

enum class Direction : int32_t {
    North = 0,
    East = 1,
    South = 2,
    West = 3,
};

}  // namespace gs
