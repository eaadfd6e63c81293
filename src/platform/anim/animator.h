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
#include <cstdint>
#include <span>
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

// Laid out by use: what an Update of a model idling in a looping state reads
// comes first, right after the Component's own fields and in about the order
// it reads it, and starts on a cache line (alignas), so that such a frame
// touches two or three lines of the animator and no other memory of its own;
// what game code, transitions and cross-fades use lies after the public fields.
class alignas(64) Animator : public Component {
    struct Target {
        Ref<Entity> entity;  // null when its path found nothing or it was destroyed
        LocalPose rest;
    };

    const AnimatorController* bound_ = nullptr;  // boundRef_'s, read every frame
    double time_ = 0;  // seconds in the current state (double: looping states run for hours)

public:
    float speed = 1;  // multiplies every state's speed; 0 freezes the pose

private:
    int state_ = -1;
    // The state whose clip's parts were written last (the parts of every target
    // that it moves), kAllOwned after a blend, kNothing before the first write:
    // those parts may be off rest. Kept as a state, not per target, since the
    // controller knows each state's parts.
    static constexpr int kNothing = -1, kAllOwned = -2;
    int lastWritten_ = kNothing;
    uint32_t targetCount_ = 0;
    bool targetsBound_ = false;
    bool fading_ = false;
    // No transition can be taken until a parameter is set or a state entered
    // (the last look found none, and none of the state's waits for time).
    bool settled_ = false;
    // The fade-from pose in poses_ is the pose last written already (the rest
    // pose from the binding, or the pose Play found): a transition fades from
    // it as it is.
    bool poseHeld_ = false;
    // The first target inline, the others in moreTargets_: a model usually
    // moves its first target (the body) and few others.
    Target firstTarget_;

public:
    AssetRef<AnimatorController> controller;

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
    // Rebinds when `controller` was changed; false when there is none.
    bool syncController() {
        if (controller.get() != bound_) bindController();
        return bound_ != nullptr;
    }
    void bindController();
    void bindTargets();
    void restoreRest();
    const Target& target(size_t i) const { return i == 0 ? firstTarget_ : moreTargets_[i - 1]; }
    void advance(float dt);
    // prevTime: time_ before this frame's advance, for exit times.
    bool transitionPasses(const AnimatorTransition& t, double prevTime) const;
    // prevTime, prevFadeElapsed: time_ and fadeElapsed_ of the last writePose.
    void takeTransition(double prevTime, float prevFadeElapsed);
    void enterState(int state, float at);
    // The weight of the new pose in the cross-fade that fadeElapsed stands
    // for; 1 (or more) when the fade is over or there is none.
    float fadeWeight(float fadeElapsed) const {
        return !fading_ ? 1.0f : fadeDuration_ > 0 ? fadeElapsed / fadeDuration_ : 1.0f;
    }
    // Fills out[i] for each target i that `only` flags (every target when
    // null): its rest pose, the state's clip at `seconds` on top, then the
    // blend from the fade-from pose by weight w when w < 1.
    void evaluate(int state, double seconds, float w, const uint8_t* only, std::span<LocalPose> out) const;
    // Makes the fade-from pose the pose written last, worked out again from
    // the state, time and fade that writePose had (seconds, fadeElapsed), so
    // that no frame has to keep its pose for the few that start a cross-fade.
    void holdWrittenPose(double seconds, float fadeElapsed);
    // Where a frame's pose is worked out: `stack` when the targets fit.
    std::span<LocalPose> scratch(std::span<LocalPose> stack);
    void writePose();
    // writePose when the state's own parts were written last and nothing
    // fades: its clip on the rest pose of the parts it moves.
    void writeStatePose();
    // Index of parameter `name` if it exists with `type`; else one warning per name and -1.
    int parameterIndex(std::string_view name, AnimatorParameterType type);
    void setValue(int parameter, float value);
    // Warnings are remembered by kind ('p' parameter, 's' state) and name.
    bool alreadyWarned(char kind, std::string_view name) const;
    void warn(char kind, std::string_view name, const std::string& message);

    AssetRef<AnimatorController> boundRef_;  // keeps bound_ alive: a replaced controller is never read freed
    std::vector<float> values_;              // per parameter; triggers and bools as 0 or 1
    float fadeElapsed_ = 0;
    float fadeDuration_ = 0;
    std::vector<Target> moreTargets_;  // targets 1.. (the first is firstTarget_)
    // Per target: the pose a cross-fade starts from, then (for a model with
    // more targets than a frame works out on the stack) room to work a
    // frame's pose out in.
    std::vector<LocalPose> poses_;

    struct Warned {
        char kind;
        std::string name;
    };
    std::vector<Warned> warned_;
};

}  // namespace eng
