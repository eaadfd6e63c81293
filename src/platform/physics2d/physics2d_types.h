#pragma once
// Registers the 2D shape components (CircleShape2D, BoxShape2D) under the names
// data files use. Calling it again is harmless.
namespace eng {
void registerPhysics2DTypes();
}
