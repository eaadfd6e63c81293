#pragma once
// Registers the rendering components ("Camera", "Light", "MeshRenderer",
// "LineRenderer") and the "Material" design asset with the TypeRegistry.
// Part of registerEngineTypes; calling it again is harmless.
namespace eng {
void registerRenderTypes();
}
