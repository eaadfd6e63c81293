#pragma once
// Registers the rope package's types with the TypeRegistry: the components
// "RopeSolver", "RopeActor", "RopeCursor", "ExtrudedRopeRenderer" and the
// design asset "RopeSection". Called by registerEngineTypes; calling it again
// is harmless.
namespace eng {
void registerRopeTypes();
}
