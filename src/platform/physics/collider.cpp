/*
 * Places a collider's designer fields in the world and keeps the result until they or the entity's
 * transform change. worldGeometry() is the centre of it: it compares a key of transform version
 * and field bits with the kept one, and on a difference rebuilds the volume and its bounds
 * together. worldBounds() and ClosestPoint() go through it, so they see the same volume. What is
 * kept lives in the concrete collider, reached by a cast on shape_, which must therefore match the
 * real class.
 */
#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/scene/entity.h"
#include "platform/scene/world.h"

namespace eng {

int Collider::layer() const { return entity().layer(); }

Rigidbody* Collider::attachedRigidbody() const { return entity().getComponentInParent<Rigidbody>(); }

Collider::GeometryKey Collider::geometryKey() const { return GeometryKey{entity().worldVersion(), fieldKey()}; }

Collider::FieldKey Collider::fieldKey() const {
    FieldKey k;
    // memcpy, not std::bit_cast: the browser build's standard library has no bit_cast.
    auto put = [&k](int i, auto value) {
        // Each slot is one 32-bit word; a wider value would lose bits in the copy and a narrower
        // one would be read past its end.
        static_assert(sizeof(value) == sizeof(uint32_t));
        std::memcpy(&k.bits[i], &value, sizeof(uint32_t));
    };
    for (int i = 0; i < 3; ++i) put(i, center[i]);
    switch (shape_) {
        case ColliderShape::Box: {
            const Vec3 size = static_cast<const BoxCollider*>(this)->size;
            for (int i = 0; i < 3; ++i) put(3 + i, size[i]);
            break;
        }
        case ColliderShape::Sphere: put(3, static_cast<const SphereCollider*>(this)->radius); break;
        case ColliderShape::Capsule: {
            const auto* c = static_cast<const CapsuleCollider*>(this);
            put(3, c->radius);
            put(4, c->height);
            put(5, c->direction);
            break;
        }
    }
    return k;
}

// The kept volume is mutable in each concrete class, which is how a const collider can hand out a
// writable reference. The capsule falls out of the switch so that every path returns.
Collider::KeptVolume& Collider::kept() const {
    switch (shape_) {
        case ColliderShape::Box: return static_cast<const BoxCollider*>(this)->kept_;
        case ColliderShape::Sphere: return static_cast<const SphereCollider*>(this)->kept_;
        case ColliderShape::Capsule: break;
    }
    return static_cast<const CapsuleCollider*>(this)->kept_;
}

const ColliderGeometry& Collider::worldGeometry() const {
    // Queries and the physics step read a collider's volume many times a
    // step; it changes only when the entity or these fields do.
    KeptVolume& kept = this->kept();
    const GeometryKey key = geometryKey();
    if (key == kept.key) return kept.geometry;
    kept.key = key;
    const Entity& e = entity();
    const Vec3 scale = glm::abs(e.lossyScale());
    ColliderGeometry g;
    g.shape = shape_;
    g.center = e.transformPoint(center);
    g.rotation = e.rotation();
    switch (shape_) {
        case ColliderShape::Box:
            g.halfExtents = glm::abs(static_cast<const BoxCollider*>(this)->size) * scale * 0.5f;
            break;
        case ColliderShape::Sphere:
            // A ball stays a ball under uneven scale, so the largest axis decides: radius 0.5 at
            // scale (1, 3, 2) gives 1.5.
            g.radius = std::fabs(static_cast<const SphereCollider*>(this)->radius) *
                       std::max({scale.x, scale.y, scale.z});
            break;
        case ColliderShape::Capsule: {
            const auto* c = static_cast<const CapsuleCollider*>(this);
            const int axis = std::clamp(c->direction, 0, 2);
            // The two axes across the length set the radius, the length's own axis sets the
            // height. Radius 0.5, height 2, direction 1 at scale (2, 3, 1): across is 2, the
            // radius 1, and halfHeight 2 * 3 * 0.5 - 1 = 2.
            const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
            g.radius = std::fabs(c->radius) * across;
            // A capsule shorter than its two caps is a ball.
            g.halfHeight = std::max(0.0f, std::fabs(c->height) * scale[axis] * 0.5f - g.radius);
            Vec3 local(0);
            local[axis] = 1;
            g.axis = g.rotation * local;
            break;
        }
    }
    kept.geometry = g;
    g.bounds(kept.min, kept.max);
    return kept.geometry;
}

void Collider::worldBounds(Vec3& min, Vec3& max) const {
    (void)worldGeometry();
    // Read only after worldGeometry() has run, since that call is what refreshes min and max.
    const KeptVolume& kept = this->kept();
    min = kept.min;
    max = kept.max;
}

Vec3 Collider::ClosestPoint(Vec3 p) const { return worldGeometry().closestPoint(p); }

void Collider::Awake() { Physics::get(world()).add(*this); }

}  // namespace eng
