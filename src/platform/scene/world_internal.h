#pragma once
// What the scene module's builders reach inside a World, and nothing more.
// This header promises nothing outside src/platform/scene/: other modules and
// game code use world.h. Tests that build entities straight from JSON (no
// template file) include it too.
#include "platform/scene/world.h"

namespace eng {

struct WorldInternal {
    // Runs the pending creation hooks of `root`'s hierarchy, in hierarchy
    // order: the second half of building a scene or copying a template, once
    // the whole tree (references resolved) stands.
    static void awakeHierarchy(World& world, Entity& root) { world.awakeHierarchy(root); }
};

}  // namespace eng
