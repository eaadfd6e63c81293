/*
 * Passes each fixed step to the current solver, or skips it when there is none to run.
 */
#include "ropephysics/rope_solver_system.h"

#include "ropephysics/rope_solver.h"

namespace gs::RopePhysics {

void RopeSolverSystem::fixedStep(float dt) {
    RopeSolver* solver = RopeSolver::Instance.get();
    if (solver && solver->isActiveAndEnabled()) solver->PhysicsStep(dt);
}

}  // namespace gs::RopePhysics
