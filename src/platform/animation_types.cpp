#include "platform/animation_types.h"

#include "platform/animator.h"
#include "platform/animator_controller.h"
#include "platform/type_registry.h"

namespace eng {

void registerAnimationTypes() {
    TypeRegistry& r = TypeRegistry::instance();
    r.addComponent<Animator>("Animator");
    // Asset registration appends, so only the first call may add it.
    if (!r.findAsset("AnimatorController")) r.addAsset<AnimatorController>("AnimatorController");
}

}  // namespace eng
