#pragma once
// A circle in the 2D physics world: centre at the entity's 2D position plus `offset`.
#include <tuple>

#include "platform/physics2d/shape2d.h"
#include "platform/scene/fields.h"

namespace eng {

class CircleShape2D final : public Shape2D {
public:
    CircleShape2D() : Shape2D(Kind::Circle) {}

    // Designer field. A radius of 0 has no area, and no query finds the shape.
    float radius = 0.5f;

    static constexpr auto fields() {
        return std::tuple{field("offset", &CircleShape2D::offset), field("radius", &CircleShape2D::radius).min(0),
                          field("layer", &CircleShape2D::layer).range(0, 31)};
    }
};

}  // namespace eng
