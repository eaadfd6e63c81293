#include "platform/physics2d/shape2d.h"

#include "platform/physics2d/physics2d.h"
#include "platform/scene/world.h"

namespace eng {

void Shape2D::Awake() { Physics2D::get(world()).add(*this); }

void Shape2D::OnDestroy() {
    // At shutdown the systems outlive the entities, so the system is still there.
    if (Physics2D* physics = world().system<Physics2D>()) physics->remove(*this);
}

}  // namespace eng
