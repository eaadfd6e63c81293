#pragma once
// The base of the 3D colliders (BoxCollider, SphereCollider, CapsuleCollider):
// a volume on an entity that takes part in the 3D physics (platform/physics/physics.h).
//
// What a collider belongs to is found again at every physics step:
//   - a collider on an entity with a Rigidbody, or under one, moves with the
//     nearest such Rigidbody (the body's shape is the compound of its colliders);
//   - any other collider is static: it stays where its entity is, and a moved
//     entity moves it (at the next step, or at once for queries).
// `center` is in the entity's frame (scaled with it); sizes are scaled by the
// entity's world scale. The layer is the entity's (0..31).
//
// A trigger (isTrigger) has no contact response: bodies pass through it, and
// its entering and leaving are reported to trigger hooks (see Physics).
// Switching the component off (setEnabled(false)) or deactivating its entity
// takes it out of the physics world: queries stop finding it at once, and a
// trigger contact it was part of ends with an exit at the next step.
#include <cstdint>
#include <cstring>

#include "platform/base/math.h"
#include "platform/physics/collider_geometry.h"
#include "platform/scene/component.h"

namespace eng {

class Rigidbody;

class Collider : public Component {
    // Layout. Each fixed step compares, for every collider that is not
    // listed for the step, its fields (isTrigger, center, the shape's
    // sizes; and enabled(), in the Component base: switching a component
    // has no hook to tell the physics) with their copy from its last visit
    // (Physics::Impl::findWrites). They sit right after the Component base,
    // this class's few members first and then the concrete collider's
    // fields, so that the compare reads the base's line and at most one
    // more (none more once the base fits in half a line): add no members
    // here before physicsSlot_, and declare a concrete collider's designer
    // fields before anything else it holds (its kept volume last).
public:
    // Designer fields (declared by each concrete collider's field table).
    Vec3 center{0, 0, 0};
    bool isTrigger = false;

    ColliderShape shape() const { return shape_; }
    int layer() const;
    // The Rigidbody this collider moves with (on its entity or the nearest
    // ancestor), or nullptr for a static collider. Looked up now.
    Rigidbody* attachedRigidbody() const;
    // The volume where the entity is now. Kept between calls until the
    // entity's world transform or the collider's own fields change.
    const ColliderGeometry& worldGeometry() const;
    void worldBounds(Vec3& min, Vec3& max) const;
    // The nearest point of the volume to `p`; `p` itself when it lies inside.
    Vec3 ClosestPoint(Vec3 p) const;

    // Joins the 3D physics of this component's world (making it if needed).
    void Awake() override;

private:
    friend class Physics;
    // The collider's own fields, bit for bit (a write of another value
    // counts, -0 for 0 included, and a NaN left alone does not): center,
    // then the shape's sizes (a box's size; a sphere's radius; a capsule's
    // radius, height and direction), the rest 0. Small, as the step keeps
    // a copy of every collider's (Physics::Impl::findWrites).
    struct FieldKey {
        uint32_t bits[6] = {};
        // All the words at once (the default compares them one by one, with a branch each).
        bool operator==(const FieldKey& o) const { return std::memcmp(bits, o.bits, sizeof bits) == 0; }
    };
    // What a kept volume was made from: the entity's transform version and
    // the collider's fields.
    struct GeometryKey {
        uint64_t worldVersion = ~uint64_t{0};
        FieldKey fields;
        bool operator==(const GeometryKey&) const = default;
    };

protected:
    // What worldGeometry() keeps between calls. Each concrete collider holds
    // one, after its designer fields (see Layout above).
    struct KeptVolume {
        GeometryKey key;
        ColliderGeometry geometry;
        Vec3 min{0}, max{0};
    };

    explicit Collider(ColliderShape shape) : shape_(shape) {}

private:
    GeometryKey geometryKey() const;
    FieldKey fieldKey() const;
    KeptVolume& kept() const;

    ColliderShape shape_;
    int physicsSlot_ = -1;  // index in the Physics collider table; -1 when not in one
};

}  // namespace eng
