#include "platform/physics/sleep_aware_world.h"

#include <algorithm>
#include <cassert>

namespace eng {

namespace {

// nodeFlags_ bits. kListed is a node's own (it is in stepBodies_); the rest
// are kept on an island's root node.
enum NodeFlag : uint8_t {
    kListed = 1 << 0,
    kHasAwake = 1 << 1,    // a body in the island is awake
    kKeepsAwake = 1 << 2,  // one is awake and does not want to sleep: the island stays awake
    kSolved = 1 << 3,      // the island is solved in this step
    kInContact = 1 << 4,   // the node is in one of the manifolds solved
};

bool isDynamic(const btCollisionObject* o) { return !o->isStaticOrKinematicObject(); }

}  // namespace

int SleepAwareWorld::stepSimulation(btScalar timeStep, int maxSubSteps, btScalar fixedTimeStep) {
    listAwake();
    firstSubstep_ = true;
    const int steps = btDiscreteDynamicsWorld::stepSimulation(timeStep, maxSubSteps, fixedTimeStep);
    keepCandidates();
    awakeObjects_.resize(0);
    stepBodies_.resize(0);
    nodes_.resize(0);
    solverBodies_.resize(0);
    solverManifolds_.resize(0);
    return steps;
}

void SleepAwareWorld::internalSingleStepSimulation(btScalar timeStep) {
    // A later substep starts from what the one before it put to sleep or woke.
    if (!firstSubstep_) {
        keepCandidates();
        listAwake();
    }
    firstSubstep_ = false;
    btDiscreteDynamicsWorld::internalSingleStepSimulation(timeStep);
}

// What may be awake when the next step begins: what this one had awake
// and the bodies it woke (stepBodies_ holds both kinds of body); those that
// fell asleep are dropped by the next listAwake.
void SleepAwareWorld::keepCandidates() {
    for (int i = 0; i < awakeObjects_.size(); ++i) candidates_.push_back(awakeObjects_[i]);
    for (int i = 0; i < stepBodies_.size(); ++i) candidates_.push_back(stepBodies_[i]);
}

// A new object is listed whatever its state: the physics may set its state
// after adding it.
void SleepAwareWorld::addCollisionObject(btCollisionObject* object, int group, int mask) {
    btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
    candidates_.push_back(object);
}

void SleepAwareWorld::addRigidBody(btRigidBody* body) {
    btDiscreteDynamicsWorld::addRigidBody(body);
    candidates_.push_back(body);
}

void SleepAwareWorld::addRigidBody(btRigidBody* body, int group, int mask) {
    btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
    candidates_.push_back(body);
}

void SleepAwareWorld::removeCollisionObject(btCollisionObject* object) {
    forgetCandidate(object);
    btDiscreteDynamicsWorld::removeCollisionObject(object);
}

void SleepAwareWorld::removeRigidBody(btRigidBody* body) {
    forgetCandidate(body);
    btDiscreteDynamicsWorld::removeRigidBody(body);
}

void SleepAwareWorld::forgetCandidate(const btCollisionObject* object) {
    int kept = 0;
    for (int i = 0; i < candidates_.size(); ++i)
        if (candidates_[i] != object) candidates_[kept++] = candidates_[i];
    candidates_.resize(kept);
}

// The candidates that are awake, in the order of the world's array (the
// order a pass over every object would list them in, so that Bullet's
// passes meet them in the same order whatever woke them). What wakes an
// object between steps (a write, a neighbour that moved) only sets its
// activation state and lists it here (noteWoken).
void SleepAwareWorld::listAwake() {
    awakeObjects_.resize(0);
    stepBodies_.resize(0);
    btCollisionObject** first = candidates_.size() ? &candidates_[0] : nullptr;
    btCollisionObject** last = first + candidates_.size();
    std::sort(first, last, [](const btCollisionObject* a, const btCollisionObject* b) {
        return a->getWorldArrayIndex() < b->getWorldArrayIndex();
    });
    last = std::unique(first, last);
    for (btCollisionObject** it = first; it != last; ++it) {
        btCollisionObject* o = *it;
        if (!o->isActive()) continue;
        awakeObjects_.push_back(o);
        btRigidBody* body = btRigidBody::upcast(o);
        if (body && !body->isStaticObject()) stepBodies_.push_back(body);
    }
    candidates_.resize(0);
#ifndef NDEBUG
    // Every object awake must have come through the candidates.
    int awake = 0;
    for (int i = 0; i < m_collisionObjects.size(); ++i)
        if (m_collisionObjects[i]->isActive()) {
            assert(awake < awakeObjects_.size() && awakeObjects_[awake] == m_collisionObjects[i] &&
                   "an object was woken without SleepAwareWorld::noteWoken");
            ++awake;
        }
    assert(awake == awakeObjects_.size());
#endif
}

void SleepAwareWorld::saveKinematicState(btScalar timeStep) {
    for (int i = 0; i < stepBodies_.size(); ++i)
        if (stepBodies_[i]->isKinematicObject()) stepBodies_[i]->saveKinematicState(timeStep);
}

void SleepAwareWorld::applyGravity() {
    for (int i = 0; i < stepBodies_.size(); ++i) stepBodies_[i]->applyGravity();
}

// A sleeping body has no velocity (Bullet zeroed it when it fell asleep) and
// a pose that only the engine changes, so it has nothing to predict. A body
// woken during the step (its island woke) is integrated from its own pose,
// which the prediction does not feed.
void SleepAwareWorld::predictUnconstraintMotion(btScalar timeStep) {
    for (int i = 0; i < stepBodies_.size(); ++i) {
        btRigidBody* body = stepBodies_[i];
        if (body->isStaticOrKinematicObject()) continue;
        body->applyDamping(timeStep);
        body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
    }
}

// Only a body with a continuous-collision threshold can make a predictive
// contact; Bullet predicts every awake body's pose to find that out.
void SleepAwareWorld::createPredictiveContacts(btScalar timeStep) {
    releasePredictiveContacts();
    const bool continuous = getDispatchInfo().m_useContinuous;
    for (int i = 0; i < stepBodies_.size(); ++i) {
        if (continuous && stepBodies_[i]->getCcdSquareMotionThreshold() != 0)
            createPredictiveContactsInternal(&stepBodies_[i], 1, timeStep);
        else
            stepBodies_[i]->setHitFraction(1);
    }
}

void SleepAwareWorld::updateAabbs() {
    if (m_forceUpdateAllAabbs) {
        btDiscreteDynamicsWorld::updateAabbs();
        return;
    }
    for (int i = 0; i < awakeObjects_.size(); ++i) updateSingleAabb(awakeObjects_[i]);
}

int SleepAwareWorld::nodeOf(btCollisionObject* object) {
    const int w = object->getWorldArrayIndex();
    if (nodeStamp_[w] == stamp_) return nodeByObject_[w];
    const int node = nodes_.size();
    nodeStamp_[w] = stamp_;
    nodeByObject_[w] = node;
    nodes_.push_back(object);
    parent_.push_back(node);
    nodeFlags_.push_back(0);
    return node;
}

int SleepAwareWorld::findRoot(int node) {
    while (parent_[node] != node) {
        parent_[node] = parent_[parent_[node]];
        node = parent_[node];
    }
    return node;
}

void SleepAwareWorld::unite(int a, int b) {
    a = findRoot(a);
    b = findRoot(b);
    if (a != b) parent_[b] = a;
}

// Bullet's islands, among the awake dynamic bodies and every dynamic body
// that a contact pair joins to another: the pairs are walked (as Bullet
// does), the objects not. A sleeping body joined to nothing awake forms an
// island that is asleep throughout, which Bullet would leave as it is.
void SleepAwareWorld::calculateSimulationIslands() {
    btAssert(m_constraints.size() == 0);
    ++stamp_;
    nodes_.resize(0);
    parent_.resize(0);
    nodeFlags_.resize(0);
    const int objects = m_collisionObjects.size();
    if (nodeStamp_.size() < objects) {
        nodeStamp_.resize(objects, 0);
        nodeByObject_.resize(objects, -1);
    }
    for (int i = 0; i < stepBodies_.size(); ++i)
        if (isDynamic(stepBodies_[i])) nodeFlags_[nodeOf(stepBodies_[i])] |= kListed;

    btOverlappingPairCache* pairs = getPairCache();
    const int pairCount = pairs->getNumOverlappingPairs();
    btBroadphasePair* pair = pairCount > 0 ? pairs->getOverlappingPairArrayPtr() : nullptr;
    for (int i = 0; i < pairCount; ++i) {
        auto* a = static_cast<btCollisionObject*>(pair[i].m_pProxy0->m_clientObject);
        auto* b = static_cast<btCollisionObject*>(pair[i].m_pProxy1->m_clientObject);
        if (a && b && a->mergesSimulationIslands() && b->mergesSimulationIslands()) unite(nodeOf(a), nodeOf(b));
    }
    for (int i = 0; i < m_predictiveManifolds.size(); ++i) {
        auto* a = const_cast<btCollisionObject*>(m_predictiveManifolds[i]->getBody0());
        auto* b = const_cast<btCollisionObject*>(m_predictiveManifolds[i]->getBody1());
        if (a && b && isDynamic(a) && isDynamic(b)) unite(nodeOf(a), nodeOf(b));
    }
}

// Bullet's island step: each island with an awake body either falls asleep
// whole (all of its bodies want to) or wakes whole; then a kinematic body
// wakes what it touches; then the islands with an awake body are solved, all
// in one group (islands are independent, and Bullet batches small ones into
// one group too).
void SleepAwareWorld::solveConstraints(btContactSolverInfo& solverInfo) {
    for (int i = 0; i < nodes_.size(); ++i) {
        const int state = nodes_[i]->getActivationState();
        uint8_t& island = nodeFlags_[findRoot(i)];
        if (state != ISLAND_SLEEPING) island |= kHasAwake;
        if (state == ACTIVE_TAG || state == DISABLE_DEACTIVATION) island |= kKeepsAwake;
    }
    for (int i = 0; i < nodes_.size(); ++i) {
        const int root = findRoot(i);
        const uint8_t island = nodeFlags_[root];
        if (!(island & kHasAwake)) continue;
        btCollisionObject* o = nodes_[i];
        o->setIslandTag(root);
        o->setCompanionId(-1);
        if (!(island & kKeepsAwake)) {
            o->setActivationState(ISLAND_SLEEPING);
        } else if (o->getActivationState() == ISLAND_SLEEPING) {
            o->setActivationState(WANTS_DEACTIVATION);
            o->setDeactivationTime(0);
            listWoken(i);
        }
    }

    btDispatcher* dispatcher = getDispatcher();
    solverManifolds_.resize(0);
    const int manifoldCount = dispatcher->getNumManifolds();
    btPersistentManifold** manifolds = dispatcher->getInternalManifoldPointer();
    for (int i = 0; i < manifoldCount; ++i) {
        btPersistentManifold* m = manifolds[i];
        auto* a = const_cast<btCollisionObject*>(m->getBody0());
        auto* b = const_cast<btCollisionObject*>(m->getBody1());
        if (a->getActivationState() == ISLAND_SLEEPING && b->getActivationState() == ISLAND_SLEEPING) continue;
        if (a->isKinematicObject() && a->getActivationState() != ISLAND_SLEEPING && a->hasContactResponse())
            wakeByKinematic(b);
        if (b->isKinematicObject() && b->getActivationState() != ISLAND_SLEEPING && b->hasContactResponse())
            wakeByKinematic(a);
        if (dispatcher->needsResponse(a, b)) solverManifolds_.push_back(m);
    }

    for (int i = 0; i < nodes_.size(); ++i)
        if (nodes_[i]->isActive()) nodeFlags_[findRoot(i)] |= kSolved;
    // A manifold belongs to the island of its dynamic body (a manifold with
    // a response has one); it is solved with it.
    int kept = 0;
    for (int i = 0; i < solverManifolds_.size(); ++i) {
        btPersistentManifold* m = solverManifolds_[i];
        const int a = solvedNodeOf(m->getBody0()), b = solvedNodeOf(m->getBody1());
        if (a < 0 && b < 0) continue;
        if (a >= 0) nodeFlags_[a] |= kInContact;
        if (b >= 0) nodeFlags_[b] |= kInContact;
        solverManifolds_[kept++] = m;
    }
    solverManifolds_.resize(kept);
    solverBodies_.resize(0);
    for (int i = 0; i < nodes_.size(); ++i)
        if ((nodeFlags_[findRoot(i)] & kSolved) && ((nodeFlags_[i] & kInContact) || !passesSolverUnchanged(nodes_[i])))
            solverBodies_.push_back(nodes_[i]);

    m_constraintSolver->prepareSolve(getNumCollisionObjects(), manifoldCount);
    m_constraintSolver->solveGroup(solverBodies_.size() ? &solverBodies_[0] : nullptr, solverBodies_.size(),
                                   kept ? &solverManifolds_[0] : nullptr, kept, nullptr, 0, solverInfo,
                                   m_debugDrawer, dispatcher);
    m_constraintSolver->allSolved(solverInfo, m_debugDrawer);
}

int SleepAwareWorld::solvedNodeOf(const btCollisionObject* o) const {
    if (!isDynamic(o)) return -1;
    const int w = o->getWorldArrayIndex();
    if (nodeStamp_[w] != stamp_) return -1;
    const int node = nodeByObject_[w];
    int root = node;
    while (parent_[root] != root) root = parent_[root];
    return (nodeFlags_[root] & kSolved) ? node : -1;
}

// A body in no contact, with no force or torque on it and not turning:
// the solver would write its velocities back as they are (there is no
// gyroscopic term without a spin). A hovering ghost, or a body with no
// solid collider, is one: it skips the solver's set-up and write-back.
bool SleepAwareWorld::passesSolverUnchanged(const btCollisionObject* o) {
    const btRigidBody* body = btRigidBody::upcast(o);
    return body && body->getTotalForce().isZero() && body->getTotalTorque().isZero() &&
           body->getAngularVelocity().isZero();
}

void SleepAwareWorld::listWoken(int node) {
    if (nodeFlags_[node] & kListed) return;
    nodeFlags_[node] |= kListed;
    if (btRigidBody* body = btRigidBody::upcast(nodes_[node])) stepBodies_.push_back(body);
}

void SleepAwareWorld::wakeByKinematic(btCollisionObject* o) {
    if (!isDynamic(o)) return;
    const bool wasAsleep = !o->isActive();
    o->activate();
    if (!wasAsleep) return;
    // Joined to nothing it is not a node yet: an island of its own.
    listWoken(nodeOf(o));
}

void SleepAwareWorld::integrateTransforms(btScalar timeStep) {
    if (stepBodies_.size() > 0) integrateTransformsInternal(&stepBodies_[0], stepBodies_.size(), timeStep);
}

// Bullet's activation pass over the step's bodies: a sleeping body left out
// of the step only has its (zero) velocities zeroed again there.
void SleepAwareWorld::updateActivationState(btScalar timeStep) {
    for (int i = 0; i < stepBodies_.size(); ++i) {
        btRigidBody* body = stepBodies_[i];
        body->updateDeactivation(timeStep);
        if (body->wantsSleeping()) {
            if (body->isStaticOrKinematicObject()) {
                body->setActivationState(ISLAND_SLEEPING);
            } else {
                if (body->getActivationState() == ACTIVE_TAG) body->setActivationState(WANTS_DEACTIVATION);
                if (body->getActivationState() == ISLAND_SLEEPING) {
                    body->setAngularVelocity(btVector3(0, 0, 0));
                    body->setLinearVelocity(btVector3(0, 0, 0));
                }
            }
        } else if (body->getActivationState() != DISABLE_DEACTIVATION) {
            body->setActivationState(ACTIVE_TAG);
        }
    }
}

void SleepAwareWorld::synchronizeMotionStates() {
    if (m_synchronizeAllMotionStates) {
        btDiscreteDynamicsWorld::synchronizeMotionStates();
        return;
    }
    for (int i = 0; i < stepBodies_.size(); ++i)
        if (stepBodies_[i]->isActive()) synchronizeSingleMotionState(stepBodies_[i]);
}

// Forces are only ever on awake bodies: the engine sets velocities, not
// forces, and Bullet's gravity pass reaches awake bodies only.
void SleepAwareWorld::clearForces() {
    for (int i = 0; i < stepBodies_.size(); ++i) stepBodies_[i]->clearForces();
}

}  // namespace eng
