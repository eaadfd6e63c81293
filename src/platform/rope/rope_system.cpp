/*
 * Steps a world's enabled rope solvers in the order they were added. The list holds bare pointers,
 * so a destroyed solver is taken off it here, and registered_ on the solver keeps it from being
 * listed twice.
 */
#include "platform/rope/rope_system.h"

#include <algorithm>

#include "platform/physics/physics.h"
#include "platform/rope/rope_actor.h"
#include "platform/rope/rope_solver.h"

namespace eng {

RopeSystem& RopeSystem::get(World& world) {
    if (RopeSystem* s = world.system<RopeSystem>()) return *s;
    Physics::get(world);
    return world.addSystem<RopeSystem>();
}

void RopeSystem::add(RopeSolver& solver) {
    if (solver.registered_) return;
    solver.registered_ = true;
    solvers_.push_back(&solver);
}

void RopeSystem::fixedStep(float dt) {
    // By index: a hook run from a step (none today) could add a solver.
    for (size_t i = 0; i < solvers_.size(); ++i) {
        RopeSolver* s = solvers_[i];
        if (s->isActiveAndEnabled()) s->Step(dt);
    }
}

void RopeSystem::componentDestroyed(Component& c) {
    if (auto* solver = dynamic_cast<RopeSolver*>(&c)) {
        // solverLost must not add to or remove from actors_: this loop is walking that vector,
        // which is emptied only afterwards.
        for (RopeActor* a : solver->actors_) a->solverLost();
        solver->actors_.clear();
        solvers_.erase(std::remove(solvers_.begin(), solvers_.end(), solver), solvers_.end());
        solver->registered_ = false;
    } else if (auto* actor = dynamic_cast<RopeActor*>(&c)) {
        actor->Unload();
    }
}

}  // namespace eng
