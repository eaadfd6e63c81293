#pragma once
// Bullet's dynamics world as the physics module runs it: the same step, but
// its per-step passes walk the objects that are awake, not every object in
// the world. A level keeps most of its bodies asleep (a hovering crowd at
// rest), and Bullet's own world visits each of them several times a step:
// bounds, islands (a union-find and a sort over every object), prediction,
// integration, activation, forces. Here the step starts from a list of the
// objects that may be awake, keeps those that are, and every later pass
// walks that list. The list holds what was awake when the last step ended
// (what it woke included), what joined the world since, and what the
// physics woke between steps (noteWoken): nothing asleep and left alone is
// read, not even its activation state. Debug builds check each step's list
// against a pass over every object.
//
// The sleeping rules are Bullet's: a body below its sleeping speeds for its
// deactivation time wants to sleep; an island (bodies joined by contacts)
// sleeps when all of its bodies want to, and a body woken in it wakes the
// rest; a kinematic body in contact wakes what it touches; a body falls
// asleep with its velocities zeroed. Islands are found among the awake
// bodies and whatever their contact pairs reach, so a sleeping island with
// no awake body in it costs nothing.
//
// Private to the physics module's .cpp files. The world makes no joints
// (btTypedConstraint) and no continuous collision: both would need Bullet's
// own island pass, which this world does not run.
#include <btBulletDynamicsCommon.h>

#include <cstdint>

namespace eng {

class SleepAwareWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    int stepSimulation(btScalar timeStep, int maxSubSteps, btScalar fixedTimeStep) override;

    // Every change of an object's activation state made outside the step
    // (activate(), forceActivationState(), setActivationState()) must be
    // followed by this, or the next step may not see it awake. The object
    // must be in this world.
    void noteWoken(btCollisionObject* object) { candidates_.push_back(object); }

    void addCollisionObject(btCollisionObject* object, int group, int mask) override;
    void addRigidBody(btRigidBody* body) override;
    void addRigidBody(btRigidBody* body, int group, int mask) override;
    void removeCollisionObject(btCollisionObject* object) override;
    void removeRigidBody(btRigidBody* body) override;

protected:
    void internalSingleStepSimulation(btScalar timeStep) override;
    void saveKinematicState(btScalar timeStep) override;
    void applyGravity() override;
    void predictUnconstraintMotion(btScalar timeStep) override;
    void createPredictiveContacts(btScalar timeStep) override;
    void updateAabbs() override;
    void calculateSimulationIslands() override;
    void solveConstraints(btContactSolverInfo& solverInfo) override;
    void integrateTransforms(btScalar timeStep) override;
    void updateActivationState(btScalar timeStep) override;
    void synchronizeMotionStates() override;
    void clearForces() override;

private:
    void listAwake();
    void forgetCandidate(const btCollisionObject* object);
    void keepCandidates();
    int nodeOf(btCollisionObject* object);
    int findRoot(int node);
    void unite(int a, int b);
    int solvedNodeOf(const btCollisionObject* object) const;
    static bool passesSolverUnchanged(const btCollisionObject* object);
    void listWoken(int node);
    void wakeByKinematic(btCollisionObject* object);

    // The objects that may be awake at the start of the next step, repeats
    // allowed. Kept between steps: an object leaving the world leaves it.
    btAlignedObjectArray<btCollisionObject*> candidates_;
    // Filled at the start of a step and cleared at its end, so that no
    // pointer here outlives a step (objects leave the world between steps).
    btAlignedObjectArray<btCollisionObject*> awakeObjects_;  // for the bounds pass
    // The movable bodies awake in this step: those awake when it began, then
    // those their islands or a kinematic contact woke. Bodies that fall
    // asleep in the step stay listed, so that their velocities are zeroed.
    btAlignedObjectArray<btRigidBody*> stepBodies_;
    bool firstSubstep_ = false;

    // Island nodes: the dynamic bodies awake at the start and those their
    // merging contact pairs reach, by a compact index.
    btAlignedObjectArray<btCollisionObject*> nodes_;
    btAlignedObjectArray<int> parent_;
    btAlignedObjectArray<uint8_t> nodeFlags_;  // see NodeFlag in the .cpp
    // A node index by world array index, valid where its stamp is this step's.
    btAlignedObjectArray<int> nodeByObject_;
    btAlignedObjectArray<uint32_t> nodeStamp_;
    uint32_t stamp_ = 0;

    btAlignedObjectArray<btCollisionObject*> solverBodies_;
    btAlignedObjectArray<btPersistentManifold*> solverManifolds_;
};

}  // namespace eng
