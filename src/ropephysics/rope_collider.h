#pragma once
// The base of the solver's shapes: a rigid shape in the solver's plane,
// stepped by Verlet integration and pushed about by circles.
//
// Plane mapping: solver position (x, y), y up, gravity towards -y. The entity
// starts the solver at the (x, z) of its 3D position and is placed at
// (x, 0, y) after each step. Its engine 2D shape is offset by (0, y), so that in
// the 2D physics world (which uses the entity's x and y) the shape sits at the
// solver position (x, y), where the solver's overlap queries look for it.
//
// A RopeSolver must exist before any shape is created.
#include <tuple>

#include "platform/base/math.h"
#include "platform/physics2d/shape2d.h"
#include "platform/scene/component.h"
#include "platform/scene/fields.h"
#include "platform/scene/handle.h"

namespace gs::RopePhysics {

class RopeSolver;

class RopeCollider : public eng::Component {
public:
    eng::Vec2 position{0, 0};      // solver position
    eng::Vec2 prevPosition{0, 0};  // solver position one step ago
    bool isKinematic = false;      // not integrated, not pushed by a free circle-box contact
    bool ignoreCollisions = false; // takes part in no contact resolved by a circle
    bool useGravity = true;
    eng::Ref<eng::Shape2D> _collider;  // the engine shape on this entity; found at creation when unset

    // The fields every shape has; each shape's own table starts with these.
    static constexpr auto fields() {
        return std::tuple{eng::state("position", &RopeCollider::position),
                          eng::state("prevPosition", &RopeCollider::prevPosition),
                          eng::field("isKinematic", &RopeCollider::isKinematic),
                          eng::field("ignoreCollisions", &RopeCollider::ignoreCollisions),
                          eng::field("useGravity", &RopeCollider::useGravity),
                          eng::field("_collider", &RopeCollider::_collider)};
    }

    // Registers with RopeSolver::Instance (or logs "RopeSolver not found!"),
    // takes the entity's shape and starts at the entity's (x, z).
    void Awake() override;
    void OnDestroy() override;

    // One Verlet step; places the entity and its shape. Nothing for a kinematic shape.
    void Simulate(float dt);

    // The radius around position within which it may touch another shape.
    virtual float CollisionRange() const = 0;
    // Resolves a contact with `other`; true when there was one.
    virtual bool CheckCollisions(RopeCollider& other) = 0;

    const eng::Ref<RopeSolver>& solver() const { return _solver; }

protected:
    // Pushes the solver state into the engine shape: offset (0, position.y).
    virtual void ApplyProperties();

    eng::Ref<RopeSolver> _solver;
    eng::Vec2 _gravity{0, 0};
};

}  // namespace gs::RopePhysics
