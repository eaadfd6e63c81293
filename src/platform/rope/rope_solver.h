#pragma once
// The rope solver: the particles of every RopeActor that loaded into it, and
// the position-based (XPBD) simulation that moves them.
//
// Particle arrays are public and indexed by solver index (RopeActor keeps
// each of its particles' indices). Positions are world space, 4-component with
// w unused (0): the solver's own entity placement plays no part. Game code may
// write positions and inverse masses between steps; a particle of inverse
// mass 0 is not moved by the simulation and keeps what was written.
//
// It steps in step 3 of the frame after the 3D physics and its trigger hooks
// (platform/rope/rope_system.h). One step of dt is `substeps` substeps, each:
//   1. gravity and damping on the velocities; positions advance;
//   2. `iterations` passes over the structural (distance) constraints, the
//      bend constraints and the pins;
//   3. long-range tethers: no particle strays farther from a pin than its rest
//      distance along the rope (the rope cannot stretch however hard it is
//      pulled, which plain iterations could only approach);
//   4. particles pushed out of the 3D colliders near the rope (Physics), with
//      friction; velocities follow from the positions.
// After the substeps, ropes pinned to a dynamic Rigidbody pull that body back
// to within the rope's length of their other pins (why this way: see
// RopeSolver::coupleBodies in the .cpp).
// A steady step allocates nothing.
#include <tuple>
#include <vector>

#include "platform/base/math.h"
#include "platform/physics/collider_geometry.h"
#include "platform/rope/blueprint_path.h"
#include "platform/scene/component.h"
#include "platform/scene/fields.h"

namespace eng {

class Collider;
class RopeActor;

class RopeSolver final : public Component {
public:
    // Designer fields.
    Vec3 gravity{0, -9.81f, 0};
    // Small steps beat many passes for a chain (XPBD's finding): 8 substeps of
    // one pass stretch a swinging rope about half as much as 4 of two, for the
    // same number of constraint passes.
    int substeps = 8;
    int iterations = 1;    // constraint passes per substep
    float damping = 0.1f;  // velocity scaled by 1 / (1 + damping x h) each substep of h seconds
    float friction = 0.3f; // share of sliding removed by a collider contact, 0..1

    static constexpr auto fields() {
        return std::tuple{field("gravity", &RopeSolver::gravity), field("substeps", &RopeSolver::substeps).min(1),
                          field("iterations", &RopeSolver::iterations).min(1), field("damping", &RopeSolver::damping).min(0),
                          field("friction", &RopeSolver::friction).range(0, 1)};
    }

    // Particle arrays, by solver index.
    std::vector<Vec4> positions;
    std::vector<Vec4> prevPositions;  // where each particle began the current substep
    std::vector<Vec4> velocities;
    std::vector<float> invMasses;
    std::vector<float> radii;
    std::vector<Color> colors;
    std::vector<RopeCollisionFilter> filters;

    // Slots in the arrays, in use or free.
    int particleCapacity() const { return static_cast<int>(positions.size()); }
    int actorCount() const { return static_cast<int>(actors_.size()); }

    // Joins the rope system of this component's world.
    void Awake() override;
    // One step of dt seconds (the rope system calls it every fixed step).
    void Step(float dt);

    // For RopeActor: reserve `count` particle slots (their indices go to
    // `out`) and give them back. Reserving may grow the arrays.
    void AllocateParticles(int count, std::vector<int>& out);
    void ReleaseParticles(const std::vector<int>& indices);
    void AddActor(RopeActor& actor);
    void RemoveActor(RopeActor& actor);

private:
    friend class RopeSystem;

    struct Candidate {
        Collider* collider;
        Vec3 boundsMin, boundsMax;
        int layer;
        ColliderGeometry geometry;
    };

    // A substep's gravity, damping and length.
    struct Motion {
        Vec3 fall;   // gravity x h
        float keep;  // 1 / (1 + damping x h)
        float h;
    };

    void prepare(RopeActor& a, float h);
    void groupParticles(RopeActor& a);
    void gatherCandidates(float dt);
    void integrate(RopeActor& a, const Motion& motion);
    void solveConstraints(RopeActor& a, float substepFraction);
    void finishSubstep(RopeActor& a, const Motion& motion, bool more);
    void coupleBodies(RopeActor& a);

    std::vector<RopeActor*> actors_;  // cleared of dead actors by the rope system
    std::vector<int> freeSlots_;
    bool registered_ = false;
    // Scratch, kept between steps so that a steady step allocates nothing.
    std::vector<Collider*> found_;
    std::vector<Candidate> candidates_;
};

}  // namespace eng
