#pragma once
// Registers the engine's own component and asset types with the TypeRegistry.
// Call once at start-up, before any data file is loaded; calling it again is harmless.
namespace eng {
void registerEngineTypes();
}
