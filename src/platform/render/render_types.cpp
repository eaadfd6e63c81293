/*
 * Adds four component types and one asset type to the shared TypeRegistry, each under a fixed
 * string name.
 */
#include "platform/render/render_types.h"

#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/type_registry.h"

namespace eng {

void registerRenderTypes() {
    TypeRegistry& r = TypeRegistry::instance();
    r.addComponent<Camera>("Camera");
    r.addComponent<Light>("Light");
    r.addComponent<MeshRenderer>("MeshRenderer");
    r.addComponent<LineRenderer>("LineRenderer");
    // The lookup keeps a second call from adding the asset again; the component calls above run
    // unconditionally.
    if (!r.findAsset("Material")) r.addAsset<Material>("Material");
}

}  // namespace eng
