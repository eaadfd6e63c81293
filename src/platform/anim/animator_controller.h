#pragma once
// The animation state machine of a model, as a design asset
// (assets/design/animation/*.json, type "AnimatorController"):
//
//   {"type": "AnimatorController", "fields": {
//     "parameters": [{"name": "Sucked", "type": "trigger"},
//                    {"name": "Moving", "type": "bool", "defaultBool": false},
//                    {"name": "Speed", "type": "float", "defaultFloat": 0}],
//     "clips": [ <AnimationClip>, ... ],
//     "states": [{"name": "Idle", "clip": "Idle"},
//                {"name": "Sucked", "clip": "Shake", "speed": 1.5, "loop": false}],
//     "defaultState": "Idle",
//     "transitions": [
//       {"from": "*", "to": "Sucked", "conditions": [{"parameter": "Sucked"}]},
//       {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "Moving", "value": true}],
//        "duration": 0.15},
//       {"from": "Sucked", "to": "Idle", "exitTime": 1}]}}
//
// Rules an animator follows with it (platform/animator.h):
// - Each frame, at most one transition is taken: the "*" (any state) ones
//   first, then those from the current state, each list in file order; the
//   first whose conditions all hold wins.
// - A condition on a trigger holds while the trigger is set; taking the
//   transition resets every trigger it names. A set trigger that no transition
//   takes stays set until one does or ResetTrigger clears it.
// - A bool condition holds when the bool equals `value`; a float condition when
//   the float is above `greater` and/or below `less`.
// - `exitTime` (normalized time of the source state) must be reached as well.
//   On a looping state it is met each loop, in the frame that passes exitTime,
//   1 + exitTime, 2 + exitTime, ...; on one that does not loop, from then on.
// - A "*" transition never restarts the state it leads to unless
//   `canTransitionToSelf` is on (a bool condition would restart it every frame).
// - The destination starts at normalized time `offset`; `duration` > 0 blends
//   from the pose at the moment of the transition over that many seconds.
//
// Every name is checked when the file loads: an unknown state, parameter or
// clip, a duplicate name, or an unknown kind is a DataError naming the field.
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/anim/animation_clip.h"
#include "platform/scene/fields.h"

namespace eng {

enum class AnimatorParameterType { Trigger, Bool, Float };
inline constexpr EnumEntry<AnimatorParameterType> kAnimatorParameterTypes[] = {
    {AnimatorParameterType::Trigger, "trigger"},
    {AnimatorParameterType::Bool, "bool"},
    {AnimatorParameterType::Float, "float"}};
inline const auto& enumEntries(AnimatorParameterType) { return kAnimatorParameterTypes; }

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Trigger;
    bool defaultBool = false;
    float defaultFloat = 0;

    static constexpr auto fields() {
        return std::tuple{field("name", &AnimatorParameter::name), field("type", &AnimatorParameter::type),
                          field("defaultBool", &AnimatorParameter::defaultBool),
                          field("defaultFloat", &AnimatorParameter::defaultFloat)};
    }
};

struct AnimatorCondition {
    // NaN marks "not written": JSON has no NaN, so data can never set it.
    static constexpr float kUnset = std::numeric_limits<float>::quiet_NaN();

    std::string parameter;
    bool value = true;      // bool parameters
    float greater = kUnset;  // float parameters: holds when the value is above this
    float less = kUnset;     // ... and/or below this

    int parameterIndex = -1;  // set when the controller loads

    static constexpr auto fields() {
        return std::tuple{field("parameter", &AnimatorCondition::parameter),
                          field("value", &AnimatorCondition::value),
                          field("greater", &AnimatorCondition::greater),
                          field("less", &AnimatorCondition::less)};
    }
};

struct AnimatorState {
    std::string name;
    std::string clip;  // a clip's name; "" holds every target at rest
    float speed = 1;   // multiplies the frame time
    bool loop = true;

    int clipIndex = -1;  // set when the controller loads

    static constexpr auto fields() {
        return std::tuple{field("name", &AnimatorState::name), field("clip", &AnimatorState::clip),
                          field("speed", &AnimatorState::speed), field("loop", &AnimatorState::loop)};
    }
};

struct AnimatorTransition {
    static constexpr std::string_view kAnyState = "*";

    std::string from;  // a state's name, or "*" for any state
    std::string to;
    std::vector<AnimatorCondition> conditions;  // all must hold
    float exitTime = AnimatorCondition::kUnset;  // normalized time of the source state
    float duration = 0;                          // cross-fade, seconds
    float offset = 0;                            // normalized start time of the destination
    bool canTransitionToSelf = false;            // "*" transitions only

    int fromIndex = -1;  // -1 for any state; set when the controller loads
    int toIndex = -1;

    bool hasExitTime() const { return !std::isnan(exitTime); }

    static constexpr auto fields() {
        return std::tuple{field("from", &AnimatorTransition::from),
                          field("to", &AnimatorTransition::to),
                          field("conditions", &AnimatorTransition::conditions),
                          field("exitTime", &AnimatorTransition::exitTime).min(0),
                          field("duration", &AnimatorTransition::duration).min(0),
                          field("offset", &AnimatorTransition::offset),
                          field("canTransitionToSelf", &AnimatorTransition::canTransitionToSelf)};
    }
};

class AnimatorController {
public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimationClip> clips;
    std::vector<AnimatorState> states;
    std::string defaultState;  // "" is the first state
    std::vector<AnimatorTransition> transitions;

    // Index of the named parameter or state, -1 if absent. Compares in place:
    // no allocation, so game code may call them every frame.
    int findParameter(std::string_view name) const;
    int findState(std::string_view name) const;
    int defaultStateIndex() const { return defaultIndex_; }
    // Seconds that normalized time 1 of a state stands for (its clip's
    // duration; 1 for a state without a clip).
    float stateDuration(int state) const;
    const AnimationClip* stateClip(int state) const {
        const int clip = states[static_cast<size_t>(state)].clipIndex;
        return clip < 0 ? nullptr : &clips[static_cast<size_t>(clip)];
    }

    // Every entity path the clips animate, once each, with the parts of the
    // pose animated there (ChannelBits). AnimationTrack::targetIndex indexes these.
    const std::vector<std::string>& targetPaths() const { return targetPaths_; }
    const std::vector<uint8_t>& targetChannels() const { return targetChannels_; }
    // The parts of each target (ChannelBits, by target index) that a state's
    // clip moves; none for a state without a clip.
    const uint8_t* stateChannels(int state) const {
        return stateChannels_.data() + static_cast<size_t>(state) * targetPaths_.size();
    }
    // True when a transition that may leave the state (a "*" one or one of its
    // own) waits for an exit time: whether one is taken then depends on the
    // state's time, and not only on the parameters.
    bool stateWaitsForTime(int state) const { return waitsForTime_[static_cast<size_t>(state)] != 0; }
    // Transitions from any state, then per state, in file order (indices into `transitions`).
    const std::vector<int>& anyStateTransitions() const { return anyState_; }
    const std::vector<int>& transitionsFrom(int state) const { return fromState_[static_cast<size_t>(state)]; }

    // Resolves every name to an index; ctx.fail on the first that is wrong.
    // Called by the loader after the fields are read; code that builds a
    // controller by hand calls it too (with a LoadContext naming the source).
    void CheckData(LoadContext& ctx);

    static constexpr auto fields() {
        return std::tuple{field("parameters", &AnimatorController::parameters),
                          field("clips", &AnimatorController::clips),
                          field("states", &AnimatorController::states).nonEmpty(),
                          field("defaultState", &AnimatorController::defaultState),
                          field("transitions", &AnimatorController::transitions)};
    }

private:
    int defaultIndex_ = 0;
    std::vector<std::string> targetPaths_;
    std::vector<uint8_t> targetChannels_;
    std::vector<uint8_t> stateChannels_;  // states x targets
    std::vector<uint8_t> waitsForTime_;   // per state
    std::vector<int> anyState_;
    std::vector<std::vector<int>> fromState_;
};

}  // namespace eng
