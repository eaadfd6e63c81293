#pragma once
// A circle of the solver: the only shape that resolves contacts, against other
// circles and against boxes.
#include <tuple>

#include "platform/physics2d/circle_shape2d.h"
#include "platform/scene/fields.h"
#include "platform/scene/handle.h"
#include "ropephysics/rope_collider.h"

namespace gs::RopePhysics {

class BoxCollider;

class CircleCollider final : public RopeCollider {
public:
    float radius = 0.5f;
    eng::Ref<eng::CircleShape2D> _circle;  // the engine circle; taken from _collider when unset

    static constexpr auto fields() {
        return std::tuple_cat(RopeCollider::fields(),
                              std::tuple{eng::field("radius", &CircleCollider::radius).min(0),
                                         eng::field("_circle", &CircleCollider::_circle)});
    }

    void Awake() override;

    float Radius() const { return radius; }
    float CollisionRange() const override { return radius; }
    // Nothing with itself or when either side ignores collisions; otherwise the
    // circle or box contact below.
    bool CheckCollisions(RopeCollider& other) override;

    // Each circle moves half the overlap away from the other, kinematic or not.
    bool CheckCollisionsCircle(CircleCollider& other);
    // Measured against the box's reference point (its edge where the circle is
    // beyond it, else its centre line); the push is the circle's offset from that
    // point, the circle taking all of it from a kinematic box and half otherwise.
    // Logs "{d} {dx} {dy}" and, on contact, "COLL! {tx} {ty} {position}".
    bool CheckCollisionsSquare(BoxCollider& box);

protected:
    void ApplyProperties() override;
};

}  // namespace gs::RopePhysics
