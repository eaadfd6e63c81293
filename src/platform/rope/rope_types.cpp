/*
 * Binds the rope components and the section asset to the names the TypeRegistry finds them by.
 */
#include "platform/rope/rope_types.h"

#include "platform/rope/extruded_rope_renderer.h"
#include "platform/rope/rope_actor.h"
#include "platform/rope/rope_cursor.h"
#include "platform/rope/rope_section.h"
#include "platform/rope/rope_solver.h"
#include "platform/scene/type_registry.h"

namespace eng {

void registerRopeTypes() {
    auto& r = TypeRegistry::instance();
    // These run unguarded on every call: components are looked up in a container keyed by name,
    // while assets sit in a list.
    r.addComponent<RopeSolver>("RopeSolver");
    r.addComponent<RopeActor>("RopeActor");
    r.addComponent<RopeCursor>("RopeCursor");
    r.addComponent<ExtrudedRopeRenderer>("ExtrudedRopeRenderer");
    // Asset registration appends, so only the first call adds it.
    if (!r.findAsset("RopeSection")) r.addAsset<RopeSection>("RopeSection");
}

}  // namespace eng
