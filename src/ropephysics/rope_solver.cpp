#include "ropephysics/rope_solver.h"

#include <algorithm>
#include <chrono>
#include <span>

#include "platform/base/log.h"
#include "platform/physics2d/physics2d.h"
#include "platform/scene/entity.h"
#include "platform/scene/world.h"
#include "ropephysics/rope.h"
#include "ropephysics/rope_collider.h"
#include "ropephysics/rope_solver_system.h"

namespace gs::RopePhysics {

namespace {

// The shuffle's generator: seeded afresh for every pass from the millisecond
// clock, as the solver always has, and kept apart from the engine's seeded
// generator so that resolving contacts never shifts anyone else's draws.
class TickRandom {
public:
    TickRandom() {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
        state_ = static_cast<uint64_t>(static_cast<uint32_t>(ms.count()));
    }
    // Uniform in [0, n) for n >= 1.
    uint32_t Below(uint32_t n) { return static_cast<uint32_t>((static_cast<uint64_t>(Next()) * n) >> 32); }

private:
    uint32_t Next() {  // splitmix64, top half
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
    }
    uint64_t state_;
};

}  // namespace

void RopeSolver::Awake() {
    if (!Instance) {
        Instance = this;
        // The 2D physics first, so that its step (shapes to their entities) runs
        // before the solver's in every fixed step.
        eng::Physics2D::get(world());
        if (!world().system<RopeSolverSystem>()) world().addSystem<RopeSolverSystem>();
    } else {
        eng::Debug::LogWarning("There's already a RopeSolver!");
        world().destroy(entity());
    }
}

void RopeSolver::RegisterCollider(RopeCollider& collider) {
    const eng::Ref<RopeCollider> ref(&collider);
    if (std::find(_colliders.begin(), _colliders.end(), ref) == _colliders.end()) _colliders.push_back(ref);
}

void RopeSolver::UnregisterCollider(RopeCollider& collider) {
    const eng::Ref<RopeCollider> ref(&collider);
    auto it = std::find(_colliders.begin(), _colliders.end(), ref);
    if (it != _colliders.end()) _colliders.erase(it);
}

void RopeSolver::ClearColliders() { _colliders.clear(); }

void RopeSolver::SetRope(std::shared_ptr<Rope> rope) { _rope = std::move(rope); }

void RopeSolver::PhysicsStep(float dt) {
    for (size_t i = 0; i < _colliders.size(); ++i)
        if (RopeCollider* c = _colliders[i].get()) c->Simulate(dt);
    for (int pass = 0; pass < iterations; ++pass) ResolveOverlaps();
}

void RopeSolver::ResolveOverlaps() {
    TickRandom random;
    for (size_t n = _colliders.size(); n >= 2; --n) {
        const size_t k = random.Below(static_cast<uint32_t>(n));
        std::swap(_colliders[n - 1], _colliders[k]);
    }
    eng::Physics2D& physics = eng::Physics2D::get(world());
    for (size_t i = 0; i < _colliders.size(); ++i) {
        RopeCollider* s = _colliders[i].get();
        if (!s) continue;
        const float range = s->CollisionRange();
        const int found = physics.OverlapCircle(s->position, 2.0f * range, eng::Physics2D::kAllLayers,
                                                std::span<eng::Ref<eng::Shape2D>>(collBuffer));
        for (int k = 0; k < found; ++k) {
            eng::Shape2D* shape = collBuffer[static_cast<size_t>(k)].get();
            if (!shape) continue;
            if (RopeCollider* other = shape->getComponent<RopeCollider>()) s->CheckCollisions(*other);
        }
        if (s->position.y < range) s->position.y = range;
    }
}

}  // namespace gs::RopePhysics
