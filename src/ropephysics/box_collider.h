#pragma once
// An axis-aligned box of the solver. A box never resolves a contact itself:
// circles resolve against boxes, so a box takes part only when a circle finds it.
#include <tuple>

#include "platform/physics2d/box_shape2d.h"
#include "platform/scene/fields.h"
#include "platform/scene/handle.h"
#include "ropephysics/rope_collider.h"

namespace gs::RopePhysics {

class BoxCollider final : public RopeCollider {
public:
    float _width = 0;
    float _height = 0;
    eng::Ref<eng::BoxShape2D> _box;  // the engine box; taken from _collider when unset

    static constexpr auto fields() {
        return std::tuple_cat(RopeCollider::fields(),
                              std::tuple{eng::field("_width", &BoxCollider::_width).min(0),
                                         eng::field("_height", &BoxCollider::_height).min(0),
                                         eng::field("_box", &BoxCollider::_box)});
    }

    void Awake() override;

    float Width() const { return _width; }
    float Height() const { return _height; }
    // The engine box's current size; (0, 0) without one.
    eng::Vec2 Size() const;

    // The box's diagonal.
    float CollisionRange() const override;
    bool CheckCollisions(RopeCollider& other) override;

protected:
    void ApplyProperties() override;
};

}  // namespace gs::RopePhysics
