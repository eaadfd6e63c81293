#pragma once
// The base of the engine's 2D shapes (CircleShape2D, BoxShape2D): a shape on an
// entity that lives in the 2D physics world, where ray casts, circle casts and
// overlap queries find it (see platform/physics2d/physics2d.h).
//
// Placement: the 2D world is the entity's world (x, y). A shape follows its
// entity at every fixed step and before every query: the entity's world x and
// y, and its roll (the rotation about z), place the shape; `offset` is in that
// rotated frame. The entity's scale is not applied. A shape on an inactive
// entity, or a disabled one, is found by no query.
#include <cstdint>

#include "platform/base/math.h"
#include "platform/scene/component.h"

namespace eng {

class Shape2D : public Component {
public:
    enum class Kind : uint8_t { Circle, Box };

    // Designer fields (declared by each concrete shape's field table).
    Vec2 offset{0, 0};  // from the entity, in its 2D frame, world units
    int layer = 0;      // 0..31; a query finds the shape when its mask has bit `layer`

    Kind kind() const { return kind_; }

    // Joins the 2D physics world of this component's world (making that world's
    // Physics2D system if it has none yet).
    void Awake() override;
    void OnDestroy() override;

protected:
    explicit Shape2D(Kind kind) : kind_(kind) {}

private:
    friend class Physics2D;
    Kind kind_;
    int proxy_ = -1;  // slot in the Physics2D that holds this shape's body; -1 when not in one
};

}  // namespace eng
