#pragma once
// Steps every RopeSolver of a World in the fixed step, after the 3D physics
// and its trigger hooks (kOrder places it there), as the frame order asks.
// RopeSystem::get also makes the world's Physics, which the solvers query for
// colliders. It keeps solvers and actors from pointing at each other after
// either is destroyed.
#include <vector>

#include "platform/scene/world.h"

namespace eng {

class RopeSolver;

class RopeSystem final : public WorldSystem {
public:
    static constexpr int kOrder = SystemOrder::ParticleRopes;

    static RopeSystem& get(World& world);

    // Idempotent; RopeSolver's creation hook and RopeActor's loading call it.
    void add(RopeSolver& solver);
    int solverCount() const { return static_cast<int>(solvers_.size()); }

    void fixedStep(float dt) override;
    void componentDestroyed(Component& c) override;

private:
    std::vector<RopeSolver*> solvers_;
};

}  // namespace eng
