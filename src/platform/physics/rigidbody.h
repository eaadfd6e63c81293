#pragma once
// A rigid body of the 3D physics (platform/physics/physics.h). Its shape is
// the compound of the colliders on its entity and below it (down to the next
// Rigidbody); a body without colliders still moves, it just touches nothing.
// Its centre of mass is the entity's origin.
//
// Every fixed step, in the 3D physics step of the frame (DESIGN.md step 3):
//   1. a moved entity teleports its body (the entity is where game code says);
//   2. a dynamic body's velocity takes the step's forces and drag:
//          v = (v + (F / m + a + g) x dt) / (1 + drag x dt)
//      F: the continuous forces added since the last step; a: the
//      accelerations; g: gravity when useGravity. The angular velocity is
//      scaled likewise by 1 / (1 + angularDrag x dt). Drag is ours, not the
//      library's damping, so that it has this exact, time-step-robust meaning;
//   3. one library step of dt resolves contacts and moves the bodies;
//   4. each dynamic body's pose is written to its entity, and its velocities
//      to `velocity` and `angularVelocity`.
// A kinematic body ignores forces, gravity and contacts and follows its
// entity; dynamic bodies it sweeps into are pushed with its velocity (taken
// from its motion over the step).
//
// Designer fields (JSON):
//   {"type": "Rigidbody", "fields": {"mass": 1, "drag": 0, "angularDrag": 0.05,
//     "useGravity": true, "isKinematic": false,
//     "constraints": {"freezeRotationX": true, "freezeRotationZ": true}}}
#include <cstdint>
#include <tuple>

#include "platform/base/math.h"
#include "platform/scene/component.h"
#include "platform/scene/fields.h"

namespace eng {

class Physics;

enum class ForceMode : uint8_t {
    Force,           // continuous: accelerates by force / mass over the step
    Acceleration,    // continuous, ignoring mass
    Impulse,         // at once: velocity += force / mass
    VelocityChange,  // at once: velocity += force
};

// Axes a body may not move along or turn about, in world axes.
struct RigidbodyConstraints {
    bool freezePositionX = false, freezePositionY = false, freezePositionZ = false;
    bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;

    static constexpr auto fields() {
        return std::tuple{field("freezePositionX", &RigidbodyConstraints::freezePositionX),
                          field("freezePositionY", &RigidbodyConstraints::freezePositionY),
                          field("freezePositionZ", &RigidbodyConstraints::freezePositionZ),
                          field("freezeRotationX", &RigidbodyConstraints::freezeRotationX),
                          field("freezeRotationY", &RigidbodyConstraints::freezeRotationY),
                          field("freezeRotationZ", &RigidbodyConstraints::freezeRotationZ)};
    }
    bool operator==(const RigidbodyConstraints&) const = default;
};

class Rigidbody final : public Component {
    // Layout. Each fixed step compares, for every body that is asleep and
    // unlisted, the fields a step acts on with their copy from its last visit
    // (Physics::Impl::findWrites), and AddForce of a hovering body runs every
    // step: both read one cache line of the body if they find everything
    // there. So the block aligned to the object's second cache line holds,
    // in 64 bytes: the compared fields (velocity, angularVelocity, mass,
    // constraints, useGravity, isKinematic), queued_, and AddForce's state.
    // Keep it so: a field a step must notice written goes into it (and into
    // the physics' copy, BodyFields), anything else after it.
    Physics* physics_ = nullptr;  // the physics it is in; cleared when it leaves, or that physics goes

public:
    // Run-time state, in world units per second (angular: radians per second
    // about world axes). Set freely; read back after each step. In data they
    // give the starting motion, and the dump shows them.
    alignas(64) Vec3 velocity{0, 0, 0};
    Vec3 angularVelocity{0, 0, 0};
    // Designer fields. Changes take effect at the next physics step.
    float mass = 1.0f;  // > 0
    RigidbodyConstraints constraints;
    bool useGravity = true;
    bool isKinematic = false;

private:
    friend class Physics;
    bool queued_ = false;  // on the physics' list of bodies that the next step looks at
    // Continuous forces / mass of the step numbered forcesStep_: a later
    // step's first force starts them again from zero, so those that a
    // sleeping body dropped never carry over.
    Vec3 accumulatedAcceleration_{0, 0, 0};
    uint64_t forcesStep_ = 0;

public:
    // More designer fields. They take effect at the next step that moves
    // the body: a write to them alone does not wake a sleeping one (the
    // write check leaves them out).
    float drag = 0.0f;
    float angularDrag = 0.05f;
    // Surface friction of the body's colliders; a contact uses the product of
    // both sides' (static colliders have 0.5). A body whose velocity is set
    // every step (a walking character) wants 0, or the ground slows it.
    float friction = 0.5f;

    static constexpr auto fields() {
        return std::tuple{field("mass", &Rigidbody::mass).min(0),
                          field("drag", &Rigidbody::drag).min(0),
                          field("angularDrag", &Rigidbody::angularDrag).min(0),
                          field("useGravity", &Rigidbody::useGravity),
                          field("isKinematic", &Rigidbody::isKinematic),
                          field("friction", &Rigidbody::friction).min(0),
                          field("constraints", &Rigidbody::constraints),
                          field("velocity", &Rigidbody::velocity),
                          field("angularVelocity", &Rigidbody::angularVelocity)};
    }

    // A dynamic body needs a mass above 0 (forces divide by it); a kinematic
    // one ignores its mass.
    void CheckData(LoadContext& ctx) const;

    // Continuous modes accumulate until the next step; the immediate ones
    // change `velocity` now. Ignored by kinematic bodies.
    // Sleep (Physics::isSleeping): the continuous forces and accelerations of
    // a step that together would change the velocity by less than the sleep
    // speed (1 mm/s) in that step neither wake a sleeping body (it drops
    // them) nor keep an awake one from falling asleep (it takes them); a zero
    // force never wakes. So a spring pulling a body towards the point it
    // rests at lets it sleep, and a pull that moves it wakes it. Impulses and
    // velocity changes wake it whatever their size.
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    // Moves the body there at the next step: a kinematic body sweeps there
    // (pushing what it meets), a dynamic one is placed there. The entity
    // follows in that step.
    void MovePosition(Vec3 position);
    void MoveRotation(Quat rotation);

    // The body's pose, which is its entity's world pose.
    Vec3 position() const;
    Quat rotation() const;
    // 1 / mass for a dynamic body, 0 for a kinematic one.
    float inverseMass() const;
    // Asleep at rest (see Physics::isSleeping); kinematic bodies never sleep.
    bool IsSleeping() const;

    // Joins the 3D physics of this component's world (making it if needed).
    void Awake() override;

private:
    void accelerate(Vec3 acceleration);
    Vec3 movePosition_{0, 0, 0};
    Quat moveRotation_ = identityQuat();
    bool hasMovePosition_ = false;
    bool hasMoveRotation_ = false;
    int physicsSlot_ = -1;  // index in the Physics body table; -1 when not in one
};

}  // namespace eng
