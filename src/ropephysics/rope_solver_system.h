#pragma once
// Runs the rope solver's physics step among the world's systems, after the 2D
// physics (RopeSolver adds it to its world, once).
#include "platform/scene/world.h"

namespace gs::RopePhysics {

class RopeSolverSystem final : public eng::WorldSystem {
public:
    static constexpr int kOrder = eng::SystemOrder::PlaneRopes;

public:
    // Steps RopeSolver::Instance when it is active and enabled, as the engine
    // would a physics-step hook.
    void fixedStep(float dt) override;
};

}  // namespace gs::RopePhysics
