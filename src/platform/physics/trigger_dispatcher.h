#pragma once
// Bullet's collision dispatcher, with a cheaper test for pairs that can only
// be trigger contacts. A pair where either object has no contact response
// needs a yes or a no (do the volumes touch?), never a penetration depth or
// a contact normal, which Bullet's convex algorithm finds by GJK and then
// EPA whenever two shapes overlap. Boxes, spheres and capsules have exact
// closed-form overlap tests, which this dispatcher's algorithm runs instead:
//   - it leaves one point with distance 0 in its manifold while the volumes
//     touch (touching counts) and none while they are apart: a manifold is
//     cleared and refilled at each test, so no point outlives its contact;
//   - the volumes are the designers' sizes: a box's collision margin lies
//     inside its extents (physics.cpp makes its shapes so), a sphere's and a
//     capsule's is their radius;
//   - a compound (a body with several colliders) goes through Bullet's
//     compound algorithm, which asks this dispatcher again for each child it
//     meets, and which marks each point with the touching child's index;
//   - the algorithm and its manifold come from the dispatcher's pools, so a
//     pair that comes and goes allocates nothing once the pools have grown.
// Any other pair (a contact with a response, other shapes) is Bullet's.
//
// Private to the physics module's .cpp files.
#include <btBulletCollisionCommon.h>

namespace eng {

class TriggerDispatcher final : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;

    btCollisionAlgorithm* findAlgorithm(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                        btPersistentManifold* sharedManifold,
                                        ebtDispatcherQueryType queryType) override;
};

}  // namespace eng
