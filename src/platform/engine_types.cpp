#include "platform/engine_types.h"

#include "platform/type_registry.h"

namespace eng {

void registerEngineTypes() {
    // Engine components (cameras, renderers, physics bodies, UI) join this list
    // as they are written.
    (void)TypeRegistry::instance();
}

}  // namespace eng
