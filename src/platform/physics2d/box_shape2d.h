#pragma once
// A box in the 2D physics world: centred at the entity's 2D position plus
// `offset`, turned with the entity's roll.
#include <tuple>

#include "platform/physics2d/shape2d.h"
#include "platform/scene/fields.h"

namespace eng {

class BoxShape2D final : public Shape2D {
public:
    BoxShape2D() : Shape2D(Kind::Box) {}

    // Designer field: full width and height. A box with a side of 0 has no area,
    // and no query finds it.
    Vec2 size{1, 1};

    static constexpr auto fields() {
        return std::tuple{field("offset", &BoxShape2D::offset), field("size", &BoxShape2D::size).min(0),
                          field("layer", &BoxShape2D::layer).range(0, 31)};
    }
};

}  // namespace eng
