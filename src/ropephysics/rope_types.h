#pragma once
// Registers the 2D rope physics' components and the raycast rope under the
// names data files use. Calling it again is harmless.
namespace gs {
void registerRopeTypes();
}
