#include "platform/anim/animation_types.h"

#include "platform/anim/animator.h"
#include "platform/anim/animator_controller.h"
#include "platform/scene/type_registry.h"

namespace eng {

void registerAnimationTypes() {
    TypeRegistry& r = TypeRegistry::instance();
    r.addComponent<Animator>("Animator");
    // Asset registration appends, so only the first call may add it.
    if (!r.findAsset("AnimatorController")) r.addAsset<AnimatorController>("AnimatorController");
}

}  // namespace eng
