#pragma once
// The character's animation state setter: fires the animator trigger named
// after the state, so the animation controller asset decides what "Idle" and
// "Walk" look like.
#include <cstdint>
#include <tuple>

#include "platform/anim/animator.h"
#include "platform/scene/component.h"
#include "platform/scene/fields.h"
#include "platform/scene/handle.h"

namespace gs {

class Fsm : public eng::Component {
public:
    enum class CharacterState : int32_t { Idle = 0, Walk = 1 };

    eng::Ref<eng::Animator> anim;

    static constexpr auto fields() { return std::tuple{eng::state("anim", &Fsm::anim)}; }

    void Awake() override;
    void SetState(CharacterState state);

    static const char* StateName(CharacterState state);
};

}  // namespace gs
