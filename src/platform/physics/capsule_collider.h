#pragma once
// A capsule collider: a cylinder with half-ball caps, `height` long end to end
// (caps included) along the entity's axis `direction` (0 = x, 1 = y, 2 = z),
// of `radius`, centred at `center`. A height below 2 x radius makes a ball.
//
//   {"type": "CapsuleCollider", "fields": {"center": [0, 1, 0], "radius": 0.5, "height": 2, "direction": 1}}
#include <tuple>

#include "platform/physics/collider.h"
#include "platform/scene/fields.h"

namespace eng {

class CapsuleCollider final : public Collider {
public:
    CapsuleCollider() : Collider(ColliderShape::Capsule) {}

    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;

    static constexpr auto fields() {
        return std::tuple{field("center", &CapsuleCollider::center), field("radius", &CapsuleCollider::radius).min(0),
                          field("height", &CapsuleCollider::height).min(0), field("direction", &CapsuleCollider::direction).range(0, 2),
                          field("isTrigger", &CapsuleCollider::isTrigger)};
    }

private:
    friend class Collider;
    mutable KeptVolume kept_;  // last: see Collider's layout
};

}  // namespace eng
