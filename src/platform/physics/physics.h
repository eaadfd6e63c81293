#pragma once
// The 3D physics of a World: rigid bodies (rigidbody.h), colliders
// (collider.h), trigger notifications and queries. Bullet does the dynamics
// and finds trigger contacts; its types never leave the engine's .cpp files.
//
// Reached through Physics::get(), which makes it on first use (a Collider's or
// Rigidbody's creation hook does that). Its fixed step is part of step 3 of
// the frame (DESIGN.md): the physics-step hooks have run; then
//   1. bodies and colliders are brought to their entities (see rigidbody.h).
//      Only those that are awake or were changed are looked at (joined,
//      moved, (de)activated, a field written, a force, MovePosition): a
//      sleeping crowd left alone costs the step a compare of each body's and
//      collider's fields with their last values, and no read of its entities;
//   2. one Bullet step of Time::fixedDeltaTime, no substeps and no
//      interpolation: each dynamic body's pose is written to its entity;
//   3. trigger exits, then trigger enters, are sent (below).
// The rope solvers step after it (platform/rope/rope_system.h).
//
// Triggers. A contact between two colliders, at least one a trigger and at
// least one moving with a Rigidbody, starts when their volumes first touch
// or overlap and ends when they stop (exact tests on the three shapes, as
// the queries' are: touching counts, a box is its size, not rounded). Each start is sent once to OnTriggerEnter(other)
// and each end once to OnTriggerExit(other) of the enabled components on both
// colliders' entities, and on the entity of each collider's Rigidbody when
// that is another entity (other: the collider on the far side). A disabled or
// deactivated collider never enters, not even in the step in which a hook
// switched it off; a contact it was in ends with an exit at the next step. A
// destroyed collider's contacts end without an exit: there is no collider
// left to hand to the hooks. Contacts are found at the poses the step began
// with.
//
// Queries see every enabled collider on an active entity where its entity is
// now, whether or not a step has run since it moved. They are exact for the
// three shapes (see collider_geometry.h) and allocate nothing (the vector form
// of OverlapSphere: nothing once its vector has grown to the crowd). By
// default they find triggers too; pass QueryTriggerInteraction::Ignore to skip
// them. They ask a bounds tree of all colliders first, so a query costs what
// is near it, not the size of the level. The tree hears of an entity's move
// at once (the world lists the moved entities that carry colliders, and only
// theirs are refitted), but of a change to a collider's own fields (center,
// sizes) only at the next step or when that collider's own entity next moves:
// until then a collider grown or shifted by its fields beyond where it was is
// found only where it was (a smaller or shifted volume within it is tested
// exactly).
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "platform/base/math.h"
#include "platform/physics/collider.h"
#include "platform/physics/layer_mask.h"
#include "platform/scene/handle.h"
#include "platform/scene/world.h"

namespace eng {

class Rigidbody;

enum class QueryTriggerInteraction : uint8_t { Collide, Ignore };

// The result of a ray cast. A miss leaves it all zero with a null collider.
struct RaycastHit {
    Vec3 point{0, 0, 0};   // where the ray enters the collider
    Vec3 normal{0, 0, 0};  // unit, out of the collider's surface at `point`
    float distance = 0;    // from the ray's origin
    Ref<Collider> collider;

    explicit operator bool() const { return collider.get() != nullptr; }
};

class Physics final : public WorldSystem {
public:
    static constexpr int kOrder = SystemOrder::Physics3D;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // The physics of World::current() (or of `world`), made and added to it on
    // first use. Valid as long as that world lives.
    static Physics& get();
    static Physics& get(World& world);

    Physics();
    ~Physics() override;
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    // Acceleration of bodies with useGravity, world units per second squared.
    Vec3 gravity{0, -9.81f, 0};

    // ---- queries on the current world's physics (nothing found without one) ----

    // The nearest collider that a ray from `origin` along `direction` enters
    // within `maxDistance`. `direction` need not be unit length; a zero one
    // finds nothing. Colliders the ray starts inside are not found.
    static bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask layerMask, RaycastHit& hit,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
    static bool Raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                        LayerMask layerMask = LayerMask::All(),
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
    // Writes the colliders whose volume reaches the ball (touching counts)
    // into `results`, at most results.size() of them, and returns how many it
    // wrote. Order: the order in which the colliders joined the physics,
    // except that one joining after another has left takes the leaver's place.
    // The pointers are valid until the next destroy; use them at once.
    static int OverlapSphere(Vec3 center, float radius, LayerMask layerMask, std::span<Collider*> results,
                             QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
    // The same, but every collider found, in the same order: `results` is
    // cleared, then grown as needed. Keep one vector across calls (a member of the caller): once its
    // capacity covers the most colliders ever in reach, a call allocates
    // nothing. Returns how many it found.
    static int OverlapSphere(Vec3 center, float radius, LayerMask layerMask, std::vector<Collider*>& results,
                             QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);

    // The same queries on this physics.
    bool raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask layerMask, RaycastHit& hit,
                 QueryTriggerInteraction triggers) const;
    int overlapSphere(Vec3 center, float radius, LayerMask layerMask, std::span<Collider*> results,
                      QueryTriggerInteraction triggers) const;
    int overlapSphere(Vec3 center, float radius, LayerMask layerMask, std::vector<Collider*>& results,
                      QueryTriggerInteraction triggers) const;
    // Colliders whose world bounds meet the box [min, max]: a broad phase for
    // callers that test the shapes themselves (the rope solver).
    int collidersInBounds(Vec3 min, Vec3 max, LayerMask layerMask, std::span<Collider*> results,
                          QueryTriggerInteraction triggers) const;

    // ---- bookkeeping ----
    // Whether Bullet has put the body to sleep: at rest (below a millimetre
    // per second and a milliradian per second) for two seconds. A sleeping
    // body costs next to nothing in a step; any write to it (velocity, a
    // force that stirs it past the sleep speed in a step (rigidbody.h),
    // MovePosition/MoveRotation, moving its entity, useGravity, isKinematic,
    // mass, its colliders), a body running into it, or a collider under it
    // moving, leaving or joining wakes it. Entities under it without
    // colliders (a model) may move freely: they neither wake it nor cost the
    // step anything. Its triggers sleep with it and keep their contacts;
    // they meet whatever moves onto them (see Triggers above).
    // False for a body not in a physics step yet.
    bool isSleeping(const Rigidbody& body) const;
    int bodyCount() const;
    int colliderCount() const;
    // Heap allocations Bullet has made through its allocator in this process:
    // benchmarks read it to show that a steady step makes none.
    static size_t libraryAllocationCount();

    // Called by the creation hooks of Rigidbody and Collider.
    void add(Rigidbody& body);
    void add(Collider& collider);

    void fixedStep(float dt) override;
    void componentDestroyed(Component& c) override;
    void entityActivated(Entity& e) override;
    void entityDeactivated(Entity& e) override;

    // The Bullet side, private to the engine's .cpp files.
    struct Impl;

private:
    friend class Rigidbody;
    // AddForce's continuous modes, and MovePosition/MoveRotation: they put
    // the body on the list of those the next step looks at.
    void accelerate(Rigidbody& body, Vec3 acceleration);
    void touch(Rigidbody& body);

    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
