#pragma once
// The 2D rope physics' solver: every physics step it moves its registered
// shapes one Verlet step, then resolves their overlaps `iterations` times. It
// holds the rope the test rig hands it, but does not step it.
//
// One solver per scene: the first one created is Instance; a later one logs
// "There's already a RopeSolver!" and destroys its own entity.
//
// The step runs from RopeSolverSystem, in step 3 of the frame after the 2D
// physics has brought the engine shapes to their entities (not as a
// FixedUpdate hook, which would run before the physics systems).
#include <array>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/physics2d/shape2d.h"
#include "platform/scene/component.h"
#include "platform/scene/fields.h"
#include "platform/scene/handle.h"

namespace gs::RopePhysics {

class Rope;
class RopeCollider;

class RopeSolver : public eng::Component {
public:
    static constexpr int ColliderBufferSize = 16;
    static inline eng::Ref<RopeSolver> Instance;

    float gravity = 9.81f;  // for every shape, and for ropes built by the test rig
    int iterations = 5;     // overlap-resolution passes per physics step

    static constexpr auto fields() {
        return std::tuple{eng::field("gravity", &RopeSolver::gravity).min(0), eng::field("iterations", &RopeSolver::iterations).min(0)};
    }

    float Gravity() const { return gravity; }

    void Awake() override;
    // The solver's physics-step hook: one shape step, then the passes. `dt` is
    // the fixed time step.
    void PhysicsStep(float dt);

    // Adds the shape unless it is already registered.
    void RegisterCollider(RopeCollider& collider);
    // Removes the shape if it is registered.
    void UnregisterCollider(RopeCollider& collider);
    void ClearColliders();
    void SetRope(std::shared_ptr<Rope> rope);

    const std::vector<eng::Ref<RopeCollider>>& colliders() const { return _colliders; }
    const std::shared_ptr<Rope>& rope() const { return _rope; }

private:
    // One pass: shuffle the shapes, then let each one resolve against the
    // shapes overlapping it and lift it to its floor.
    void ResolveOverlaps();

    std::shared_ptr<Rope> _rope;
    std::vector<eng::Ref<RopeCollider>> _colliders;
    std::array<eng::Ref<eng::Shape2D>, ColliderBufferSize> collBuffer;
};

}  // namespace gs::RopePhysics
