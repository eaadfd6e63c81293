#include "player/fsm.h"

#include "platform/scene/entity.h"

namespace gs {

void Fsm::Awake() { anim = getComponent<eng::Animator>(); }

const char* Fsm::StateName(CharacterState state) {
    switch (state) {
        case CharacterState::Idle: return "Idle";
        case CharacterState::Walk: return "Walk";
    }
    return "Idle";
}

void Fsm::SetState(CharacterState state) {
    // The controller's triggers are the enumerators' names; a character
    // without an animator simply has no animation to switch.
    if (eng::Animator* a = anim.get()) a->SetTrigger(StateName(state));
}

}  // namespace gs
