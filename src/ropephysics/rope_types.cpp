/*
 * Fills the shared type registry, pairing each rope component class with a text name. The names
 * are plain strings, so renaming a class does not change them, and data that uses a name stops
 * matching if its string is edited.
 */
#include "ropephysics/rope_types.h"

#include "platform/scene/type_registry.h"
#include "raycastrope/raycast_rope.h"
#include "ropephysics/box_collider.h"
#include "ropephysics/circle_collider.h"
#include "ropephysics/collision_tester.h"
#include "ropephysics/rope_solver.h"
#include "ropephysics/rope_tester.h"

namespace gs {

void registerRopeTypes() {
    auto& r = eng::TypeRegistry::instance();
    // Named with their namespace: the 3D physics has colliders of its own.
    r.addComponent<RopePhysics::RopeSolver>("RopePhysics.RopeSolver");
    r.addComponent<RopePhysics::CircleCollider>("RopePhysics.CircleCollider");
    r.addComponent<RopePhysics::BoxCollider>("RopePhysics.BoxCollider");
    r.addComponent<RopePhysics::RopeTester>("RopePhysics.RopeTester");
    r.addComponent<RopePhysics::CollisionTester>("RopePhysics.CollisionTester");
    // No prefix, because this class sits directly in gs.
    r.addComponent<RaycastRope>("RaycastRope");
}

}  // namespace gs
