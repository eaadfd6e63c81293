/*
 * Gives a shape its part in the solver: it registers at creation, moves on each step and
 * unregisters when destroyed. Speed is not stored but is the gap between position and
 * prevPosition, so moving position alone also changes the next step's speed.
 */
#include "ropephysics/rope_collider.h"

#include "platform/base/log.h"
#include "platform/scene/entity.h"
#include "ropephysics/rope_solver.h"
#include "util/static_math.h"

namespace gs::RopePhysics {

void RopeCollider::Awake() {
    _solver = RopeSolver::Instance;
    RopeSolver* solver = _solver.get();
    if (!solver) {
        eng::Debug::LogError("RopeSolver not found!");
        return;
    }
    solver->RegisterCollider(*this);
    if (!_collider) _collider = getComponent<eng::Shape2D>();
    position = StaticMath::ToXZ(entity().position());
    prevPosition = position;
    // Copied once, so a later change of the solver's gravity does not reach this shape.
    _gravity = eng::Vec2(0.0f, -solver->gravity);
}

void RopeCollider::OnDestroy() {
    if (RopeSolver* solver = _solver.get()) solver->UnregisterCollider(*this);
}

void RopeCollider::Simulate(float dt) {
    if (isKinematic) return;
    const eng::Vec2 velocity = position - prevPosition;
    prevPosition = position;
    position = position + velocity;
    // With dt 0.02 and gravity 9.81 this adds about -0.0039 to y.
    if (useGravity) position = position + dt * dt * _gravity;
    entity().setPosition(StaticMath::ToXYZ(position));
    ApplyProperties();
}

void RopeCollider::ApplyProperties() {
    if (eng::Shape2D* shape = _collider.get()) shape->offset = eng::Vec2(0.0f, position.y);
}

}  // namespace gs::RopePhysics
