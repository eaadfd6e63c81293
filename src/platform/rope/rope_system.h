#pragma once
// Steps every RopeSolver of a World in the fixed step, after the 3D physics:
// RopeSystem::get makes the world's Physics first, so the systems' order
// (their order of addition) puts the 3D step and its trigger hooks before the
// ropes, as the frame order asks. It also keeps solvers and actors from
// pointing at each other after either is destroyed.
#include <vector>

#include "platform/world.h"

namespace eng {

class RopeSolver;

class RopeSystem final : public WorldSystem {
public:
    static constexpr int kOrder = SystemOrder::ParticleRopes;

public:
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
