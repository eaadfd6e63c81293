#pragma once
// Registers the 3D physics components with the TypeRegistry: "Rigidbody",
// "BoxCollider", "SphereCollider", "CapsuleCollider". Called by
// registerEngineTypes; calling it again is harmless.
namespace eng {
void registerPhysicsTypes();
}
