/*
 * Runs a circle's contact check against a box, which also moves them on contact, then logs the
 * result.
 */
#include "ropephysics/collision_tester.h"

#include "platform/base/log.h"

namespace gs::RopePhysics {

void CollisionTester::Update() {
    CircleCollider* c = circle.get();
    BoxCollider* b = box.get();
    if (!c || !b) return;
    eng::Debug::Log(c->CheckCollisions(*b) ? "True" : "False");
}

}  // namespace gs::RopePhysics
