#pragma once
// The Animator component: plays an AnimatorController's state machine on the
// entities of a model built from primitive meshes.
//
// Data:
//   {"type": "Animator", "fields": {"controller": "design/animation/ghost.json", "speed": 1}}
//
// Targets: every track of the controller names an entity by its path relative
// to the animator's entity ("Body", "Body/Head"; "" for the animator's own
// entity). Paths are resolved, and each target's local transform captured as
// its rest pose, when the animator starts; a path that finds nothing is
// reported once, in one warning, and its tracks do nothing. The parts of a
// target's transform that some clip of the controller animates (position,
// rotation or scale) belong to the animator from then on, so move a parent to
// move the model. Each frame it writes, from the rest pose, the parts that the
// current state's clip moves (all of them during a cross-fade); a part that
// the state leaves alone is put back at its rest value once, in the first
// frame that no longer moves it, and then not written again until a state
// moves it.
//
// Frame: Update advances the current state by Time::deltaTime * speed * the
// state's speed, takes at most one transition (rules in animator_controller.h),
// then writes the pose. A steady-state Update allocates nothing.
//
// Game code calls the parameter functions at any time; an unknown name (or a
// parameter of another type) logs one warning per name and is ignored. Names
// are compared in place against the controller's, so calling these every frame
// allocates nothing.
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/anim/animator_controller.h"
#include "platform/scene/assets.h"
#include "platform/scene/component.h"
#include "platform/scene/fields.h"
#include "platform/scene/handle.h"

namespace eng {

class Animator : public Component {
public:
    AssetRef<AnimatorController> controller;
    float speed = 1;  // multiplies every state's speed; 0 freezes the pose

    static constexpr auto fields() {
        return std::tuple{field("controller", &Animator::controller), field("speed", &Animator::speed)};
    }

    void Awake() override;
    void Start() override;
    void Update() override;

    // Parameters. A trigger stays set until a transition takes it or it is reset.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    // A trigger reads true while it is set. False for an unknown name.
    bool GetBool(std::string_view name);
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name);

    // Jumps to a state at a normalized time (0 is its start), cancelling any
    // cross-fade; Play(currentStateName(), 0) restarts the current state. The
    // pose follows in the next Update.
    void Play(std::string_view stateName, float at = 0);

    // The current state ("" without a controller). Valid until the next
    // change of `controller`.
    std::string_view currentStateName() const;
    // Time in the current state over its duration: 0..1 on a state that does
    // not loop; on a looping one it keeps rising (the whole part counts loops).
    float normalizedTime() const;
    // True while a transition's cross-fade blends from the previous pose.
    bool isInTransition() const { return fading_; }

private:
    struct Target {
        Ref<Entity> entity;  // null when its path found nothing or it was destroyed
        LocalPose rest;
        uint8_t channels = 0;  // the parts some clip moves (ChannelBits)
        uint8_t offRest = 0;   // the parts last written from a clip or a blend: maybe off rest
    };

    // Rebinds when `controller` was changed; false when there is none.
    bool syncController();
    void bindController();
    void bindTargets();
    void restoreRest();
    void advance(float dt);
    // prevTime: time_ before this frame's advance, for exit times.
    bool transitionPasses(const AnimatorTransition& t, double prevTime) const;
    void takeTransition(double prevTime);
    void enterState(int state, float at);
    void writePose();
    // Index of parameter `name` if it exists with `type`; else one warning per name and -1.
    int parameterIndex(std::string_view name, AnimatorParameterType type);
    void setValue(int parameter, float value);
    // Warnings are remembered by kind ('p' parameter, 's' state) and name.
    bool alreadyWarned(char kind, std::string_view name) const;
    void warn(char kind, std::string_view name, const std::string& message);

    AssetRef<AnimatorController> bound_;  // kept so that a replaced controller is never read freed
    std::vector<float> values_;           // per parameter; triggers and bools as 0 or 1
    int state_ = -1;
    double time_ = 0;  // seconds in the current state (double: looping states run for hours)

    std::vector<Target> targets_;
    std::vector<LocalPose> pose_;      // the pose written last, per target
    std::vector<LocalPose> fadeFrom_;  // the pose at the moment of a cross-fading transition
    bool targetsBound_ = false;
    bool fading_ = false;
    // No transition can be taken until a parameter is set or a state entered
    // (the last look found none, and none of the state's waits for time).
    bool settled_ = false;
    float fadeElapsed_ = 0;
    float fadeDuration_ = 0;

    struct Warned {
        char kind;
        std::string name;
    };
    std::vector<Warned> warned_;
};

}  // namespace eng
