/*
 * Adds four component types and one asset type to the shared TypeRegistry, each under a fixed
 * string name.
 */
#include "platform/render_types.h"

#include "platform/camera.h"
#include "platform/light.h"
#include "platform/line_renderer.h"
#include "platform/material.h"
#include "platform/mesh_renderer.h"
#include "platform/type_registry.h"

namespace eng {

void registerRenderTypes() {
    TypeRegistry& r = TypeRegistry::instance();
    r.addComponent<Camera>("Camera");
    r.addComponent<Light>("Light");
    r.addComponent<MeshRenderer>("MeshRenderer");
    r.addComponent<LineRenderer>("LineRenderer");
    // Added only when the name isn't found, so a repeated call leaves the existing entry in place.
    if (!r.findAsset("Material")) r.addAsset<Material>("Material");
}

}  // namespace eng
