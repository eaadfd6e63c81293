#pragma once
// Registers the animation types with the TypeRegistry: the "Animator" component
// and the "AnimatorController" design asset. Call before loading data that
// names them; calling it again is harmless.
namespace eng {
void registerAnimationTypes();
}
