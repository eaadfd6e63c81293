/*
 * Takes what game code asks of a body and leaves the moving to Physics: impulses change velocity
 * at once, while continuous forces and pose targets wait for the next step, which hears of them
 * through physics_ once the body has joined.
 */
#include "platform/physics/rigidbody.h"

#include "platform/physics/physics.h"
#include "platform/scene/entity.h"
#include "platform/scene/field_io_fwd.h"
#include "platform/scene/world.h"

namespace eng {

void Rigidbody::CheckData(LoadContext& ctx) const {
    // Negated rather than mass <= 0, so that a NaN mass fails too.
    if (!isKinematic && !(mass > 0)) {
        ctx.fieldPath.push_back("mass");
        ctx.fail("a body that is not kinematic needs a mass more than 0");
    }
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    if (isKinematic) return;
    switch (mode) {
        case ForceMode::Force:
            if (mass > 0) accelerate(force / mass);
            break;
        case ForceMode::Acceleration: accelerate(force); break;
        case ForceMode::Impulse:
            // An impulse of 6 on mass 2 adds 3; without a positive mass it is dropped.
            if (mass > 0) velocity += force / mass;
            break;
        case ForceMode::VelocityChange: velocity += force; break;
    }
}

void Rigidbody::accelerate(Vec3 a) {
    // Outside a physics there is no list to join, so the sum just grows here.
    if (physics_)
        physics_->accelerate(*this, a);
    else
        accumulatedAcceleration_ += a;
}

void Rigidbody::MovePosition(Vec3 p) {
    movePosition_ = p;
    hasMovePosition_ = true;
    if (physics_) physics_->touch(*this);
}

void Rigidbody::MoveRotation(Quat q) {
    moveRotation_ = q;
    hasMoveRotation_ = true;
    if (physics_) physics_->touch(*this);
}

Vec3 Rigidbody::position() const { return entity().position(); }
Quat Rigidbody::rotation() const { return entity().rotation(); }

float Rigidbody::inverseMass() const { return isKinematic || !(mass > 0) ? 0.0f : 1.0f / mass; }

bool Rigidbody::IsSleeping() const { return Physics::get(world()).isSleeping(*this); }

void Rigidbody::Awake() { Physics::get(world()).add(*this); }

}  // namespace eng
