#pragma once
// A sphere collider of `radius` around `center`. Under a non-uniform scale the
// largest axis scales the radius, so the sphere stays a sphere.
//
//   {"type": "SphereCollider", "fields": {"center": [0, 0, 0], "radius": 0.5, "isTrigger": true}}
#include <tuple>

#include "platform/physics/collider.h"
#include "platform/scene/fields.h"

namespace eng {

class SphereCollider final : public Collider {
public:
    SphereCollider() : Collider(ColliderShape::Sphere) {}

    float radius = 0.5f;

    static constexpr auto fields() {
        return std::tuple{field("center", &SphereCollider::center), field("radius", &SphereCollider::radius).min(0),
                          field("isTrigger", &SphereCollider::isTrigger)};
    }

private:
    friend class Collider;
    mutable KeptVolume kept_;  // last: see Collider's layout
};

}  // namespace eng
