#pragma once
// A rope actor: one rope in a RopeSolver, made from a RopeBlueprint.
//
// SetBlueprint copies the blueprint's particles into the solver (placing them
// through this entity's transform: blueprint positions are in its frame) and
// keeps its own list of structural elements, so the blueprint may be changed
// or destroyed afterwards. The solver is `solver` when set, else the nearest
// RopeSolver up the hierarchy, else the scene's first.
//
// The rope is the chain of its elements in order from start to end: element
// k joins particle1 to particle2, and element k's particle2 is element
// k + 1's particle1. solverIndices() lists the rope's particles in the same
// order (the first activeParticleCount() of them), then its pooled spares.
// A RopeCursor (rope_cursor.h) changes which particles are in the rope; a
// solver index never changes while the rope stays loaded.
#include <tuple>
#include <vector>

#include "platform/base/math.h"
#include "platform/rope/rope_element.h"
#include "platform/rope/rope_pin_constraints.h"
#include "platform/rope/rope_solver.h"
#include "platform/scene/component.h"
#include "platform/scene/fields.h"
#include "platform/scene/handle.h"

namespace eng {

class Collider;
class Rigidbody;
class RopeBlueprint;

class RopeActor final : public Component {
public:
    // Designer fields.
    Ref<RopeSolver> solver;
    // How far (world units) the middle of three neighbouring particles may
    // leave their centroid before the bend constraint acts: 0 keeps the rope
    // straight, larger values let it curl freely.
    float maxBending = 0.025f;
    float bendCompliance = 0.0f;     // XPBD compliance of the bend constraint
    float stretchCompliance = 0.0f;  // XPBD compliance of the structural elements

    static constexpr auto fields() {
        return std::tuple{field("solver", &RopeActor::solver), field("maxBending", &RopeActor::maxBending).min(0),
                          field("bendCompliance", &RopeActor::bendCompliance).min(0),
                          field("stretchCompliance", &RopeActor::stretchCompliance).min(0)};
    }

    // Loads a generated blueprint (replacing what was loaded). A blueprint
    // that is not generated, or that has no element, leaves the actor unloaded.
    void SetBlueprint(const RopeBlueprint& blueprint);
    // Gives the particles back to the solver.
    void Unload();
    bool isLoaded() const { return loaded_ != nullptr; }
    RopeSolver* loadedSolver() const { return loaded_; }

    const std::vector<RopeElement>& elements() const { return elements_; }
    int activeParticleCount() const { return activeCount_; }
    int particleCount() const { return static_cast<int>(solverIndices_.size()); }
    int pooledParticleCount() const { return particleCount() - activeCount_; }
    const std::vector<int>& solverIndices() const { return solverIndices_; }
    // The sum of the elements' rest lengths.
    float restLength() const;
    // The spacing of particles that a cursor adds.
    float interParticleDistance() const { return spacing_; }

    // The pin constraints of this rope; see rope_pin_constraints.h.
    RopePinConstraintSet& GetPinConstraints() { return pinSet_; }
    // The solver applies the set as it is now from its next step on.
    void SetPinConstraintsDirty() { pinsDirty_ = true; }

private:
    friend class RopeSolver;
    friend class RopeCursor;
    friend class RopeSystem;

    // A pin as the solver uses it, flattened from the set.
    struct Pin {
        int particle = 0;  // solver index
        Ref<Collider> collider;
        Vec3 offset{0};
        float compliance = 0;
        float breakThreshold = 0;
        int batch = 0, index = 0;  // where it came from in the set
        // Refreshed every step.
        int activeIndex = -1;  // -1 while its particle is not in the rope
        Collider* resolved = nullptr;
        Rigidbody* body = nullptr;  // the dynamic body the collider moves with
        float bodyInverseMass = 0;
        Vec3 target{0}, previousTarget{0};
        bool hasPrevious = false;
        // The correction's terms for this step's substep length.
        float scale = 0;         // share of the error taken back: w / (w + compliance / h^2)
        float forceDivisor = 0;  // (w + compliance / h^2) h^2: the error over it is the force
        bool breakable = false;  // a finite break threshold
    };
    // The constraints as the solver sweeps them in a step: particles, their
    // inverse masses and the denominators (which stay as they are through a
    // step), and the XPBD multiplier. Constraints of only fixed particles are
    // left out.
    struct Link {
        int i1, i2;  // solver indices
        float w1, w2, restLength, denominator, lambda;
    };
    struct Bend {
        int ia, ib, ic;  // solver indices: the middle one is ib
        float wa, wb, wc, denominator, lambda;
    };
    // A rope particle the simulation moves.
    struct Mover {
        int k, i;  // position in the rope, solver index
    };
    // A pin's particle as the tethers pull toward it.
    struct Anchor {
        Vec3 at;
        float from;  // its rest distance from the rope's start
    };

    void rebuildPins();
    // The solver went away: forget it without touching its arrays.
    void solverLost();

    RopeSolver* loaded_ = nullptr;  // cleared by the rope system when the solver dies
    std::vector<RopeElement> elements_;
    std::vector<int> solverIndices_;
    int activeCount_ = 0;
    float spacing_ = 0;
    RopePinConstraintSet pinSet_;
    bool pinsDirty_ = false;
    std::vector<Pin> pins_;
    // Per-step scratch, sized at load (anchors_: when the pins are rebuilt).
    std::vector<float> pathDistance_;   // rest distance of each rope particle from the start
    std::vector<uint8_t> pinned_;       // by position in the rope
    std::vector<Link> links_;           // the structural elements, in rope order
    std::vector<Bend> bends_;           // each three neighbours, in rope order
    std::vector<Mover> movers_;         // the free particles (the first freeCount_), then the pinned
    size_t freeCount_ = 0;
    std::vector<int> fixed_;            // solver indices of the particles the game holds (inverse mass 0)
    std::vector<Anchor> anchors_;
    bool regroup_ = false;              // a pin broke: sort the movers again
    bool anchorsFree_ = false;          // a pin holds a particle that is also free (see finishSubstep)
    float stretchTerm_ = 0, bendTerm_ = 0, maxBendingTerm_ = 0;  // this step's compliances / h^2, slack
    uint32_t pass_ = 0;                 // counts constraint passes, to alternate their sweep
};

}  // namespace eng
