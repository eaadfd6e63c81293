#include "platform/engine/engine_types.h"

#include "platform/anim/animation_types.h"
#include "platform/physics/physics_types.h"
#include "platform/physics2d/physics2d_types.h"
#include "platform/render/render_types.h"
#include "platform/rope/rope_types.h"
#include "platform/scene/type_registry.h"
#include "platform/ui/ui_types.h"

namespace eng {

void registerEngineTypes() {
    // Engine components (cameras, renderers, physics bodies, UI) join this list
    // as they are written.
    (void)TypeRegistry::instance();
    registerRenderTypes();
    registerAnimationTypes();
    registerUiTypes();
    registerPhysics2DTypes();
    registerPhysicsTypes();
    registerRopeTypes();
}

}  // namespace eng
