/*
 * Ties each concrete 2D shape class to its registry name, so another shape kind would need its own
 * line.
 */
#include "platform/physics2d/physics2d_types.h"

#include "platform/physics2d/box_shape2d.h"
#include "platform/physics2d/circle_shape2d.h"
#include "platform/scene/type_registry.h"

namespace eng {

void registerPhysics2DTypes() {
    auto& r = TypeRegistry::instance();
    r.addComponent<CircleShape2D>("CircleShape2D");
    r.addComponent<BoxShape2D>("BoxShape2D");
}

}  // namespace eng
