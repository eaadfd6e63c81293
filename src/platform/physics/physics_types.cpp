/*
 * Fills the TypeRegistry singleton with the four component classes, each under the name that scene
 * data gives as its "type", as in {"type": "Rigidbody"}.
 */
#include "platform/physics/physics_types.h"

#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/scene/type_registry.h"

namespace eng {

void registerPhysicsTypes() {
    auto& r = TypeRegistry::instance();
    r.addComponent<Rigidbody>("Rigidbody");
    r.addComponent<BoxCollider>("BoxCollider");
    r.addComponent<SphereCollider>("SphereCollider");
    r.addComponent<CapsuleCollider>("CapsuleCollider");
}

}  // namespace eng
