#pragma once
// A box collider: `size` along the entity's axes, centred at `center`.
//
//   {"type": "BoxCollider", "fields": {"center": [0, 0.5, 0], "size": [2, 1, 2], "isTrigger": false}}
#include <tuple>

#include "platform/physics/collider.h"
#include "platform/scene/fields.h"

namespace eng {

class BoxCollider final : public Collider {
public:
    BoxCollider() : Collider(ColliderShape::Box) {}

    Vec3 size{1, 1, 1};

    static constexpr auto fields() {
        return std::tuple{field("center", &BoxCollider::center), field("size", &BoxCollider::size).min(0),
                          field("isTrigger", &BoxCollider::isTrigger)};
    }

private:
    friend class Collider;
    mutable KeptVolume kept_;  // last: see Collider's layout
};

}  // namespace eng
