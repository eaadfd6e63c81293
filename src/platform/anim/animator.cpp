#include "platform/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/base/log.h"
#include "platform/base/time.h"
#include "platform/scene/entity.h"

namespace eng {

namespace {

const char* typeName(AnimatorParameterType t) {
    for (const auto& e : enumEntries(t))
        if (e.value == t) return e.name;
    return "parameter";
}

// Poses of this many targets are worked out on the stack; a model with more
// uses Animator::poses_, sized when it binds, so no frame allocates either way.
constexpr size_t kStackPoses = 4;

// Room for a frame's poses on the stack, left unset: a frame writes the
// poses of the targets it works out before it reads them, and no others.
union StackPoses {
    StackPoses() {}
    LocalPose poses[kStackPoses];
};

// Writes the parts of `pose` that `channels` flags (ChannelBits) to `e`'s local transform.
void writeParts(Entity& e, const LocalPose& pose, uint8_t channels) {
    if (channels & kChannelPosition) e.setLocalPosition(pose.position);
    if (channels & kChannelRotation) e.setLocalRotation(pose.rotation);
    if (channels & kChannelScale) e.setLocalScale(pose.scale);
}

}  // namespace

// ---- lifecycle --------------------------------------------------------------------

void Animator::Awake() {
    // Bound here already, so that game code may set parameters or Play before
    // the first frame; targets wait for Start, when the model is in place.
    syncController();
}

void Animator::Start() {
    if (syncController()) bindTargets();
}

void Animator::Update() {
    if (!syncController()) return;
    if (!targetsBound_) bindTargets();
    if (settled_ && !fading_ && lastWritten_ == state_) {
        // Idling in the state it wrote last (a hovering ghost): no transition
        // can be taken, nothing fades and no part goes back to rest, so the
        // frame is the state's clip at its new time on the rest pose.
        advance(Time::deltaTime * speed);
        writeStatePose();
        return;
    }
    const double prevTime = time_;
    const float prevFadeElapsed = fading_ ? fadeElapsed_ : 0.0f;
    advance(Time::deltaTime * speed);
    // A state none of whose transitions waits for an exit time stays put
    // until a parameter changes or another state is entered: a model idling
    // in it checks no conditions.
    if (!settled_) takeTransition(prevTime, prevFadeElapsed);
    writePose();
}

void Animator::bindController() {
    // A model left mid-pose by the old controller would keep that pose for
    // every part the new one does not animate.
    restoreRest();
    boundRef_ = controller;
    bound_ = boundRef_.get();
    targetCount_ = 0;
    firstTarget_ = {};
    moreTargets_.clear();
    poses_.clear();
    targetsBound_ = false;
    fading_ = false;
    settled_ = false;
    poseHeld_ = false;
    lastWritten_ = kNothing;
    state_ = -1;
    time_ = 0;
    values_.clear();
    if (!bound_) return;
    for (const AnimatorParameter& p : bound_->parameters)
        values_.push_back(p.type == AnimatorParameterType::Float ? p.defaultFloat
                          : p.type == AnimatorParameterType::Bool ? (p.defaultBool ? 1.0f : 0.0f)
                                                                  : 0.0f);
    enterState(bound_->defaultStateIndex(), 0);
}

void Animator::bindTargets() {
    targetsBound_ = true;
    const auto& paths = bound_->targetPaths();
    targetCount_ = static_cast<uint32_t>(paths.size());
    moreTargets_.clear();
    if (paths.size() > 1) moreTargets_.reserve(paths.size() - 1);
    std::string missing;
    for (size_t i = 0; i < paths.size(); ++i) {
        Entity* e = paths[i].empty() ? &entity() : entity().find(paths[i]);
        Target t;
        if (e) {
            t.entity = Ref<Entity>(e);
            t.rest = {e->localPosition(), e->localRotation(), e->localScale()};
        } else {
            missing += missing.empty() ? "\"" : ", \"";
            missing += paths[i] + "\"";
        }
        if (i == 0)
            firstTarget_ = t;
        else
            moreTargets_.push_back(t);
    }
    poses_.resize(paths.size() > kStackPoses ? 2 * paths.size() : paths.size());
    // Nothing is written yet: a transition before the first frame fades from rest.
    for (size_t i = 0; i < paths.size(); ++i) poses_[i] = target(i).rest;
    poseHeld_ = true;
    lastWritten_ = kNothing;
    if (!missing.empty())
        Debug::LogWarning("Animator on \"" + entity().path() + "\": no entity at " + missing +
                          " under it; the tracks of " + boundRef_.path() + " that move it do nothing");
}

void Animator::restoreRest() {
    if (!targetsBound_) return;
    const uint8_t* owned = bound_->targetChannels().data();
    for (size_t i = 0; i < targetCount_; ++i) {
        const Target& t = target(i);
        Entity* e = t.entity.get();
        if (!e) continue;
        writeParts(*e, t.rest, owned[i]);
    }
}

// ---- state machine ------------------------------------------------------------------

void Animator::advance(float dt) {
    const AnimatorState& s = bound_->states[static_cast<size_t>(state_)];
    time_ += double(dt) * s.speed;
    if (!s.loop) time_ = std::clamp(time_, 0.0, double(bound_->stateDuration(state_)));
    if (fading_) fadeElapsed_ += dt;
}

bool Animator::transitionPasses(const AnimatorTransition& t, double prevTime) const {
    for (const AnimatorCondition& c : t.conditions) {
        const float v = values_[static_cast<size_t>(c.parameterIndex)];
        switch (bound_->parameters[static_cast<size_t>(c.parameterIndex)].type) {
            case AnimatorParameterType::Trigger:
                if (v == 0) return false;
                break;
            case AnimatorParameterType::Bool:
                if ((v != 0) != c.value) return false;
                break;
            case AnimatorParameterType::Float:
                // Written as negations so that an unset (NaN) bound always passes.
                if (v <= c.greater || v >= c.less) return false;
                break;
        }
    }
    if (!t.hasExitTime()) return true;
    const double duration = bound_->stateDuration(state_);
    const double now = time_ / duration;
    const double prevNormalized = prevTime / duration;
    const double e = t.exitTime;
    if (!bound_->states[static_cast<size_t>(state_)].loop) return now >= e;
    // Looping: met in the frame that passes e + k for some whole k >= 0, so a
    // condition that turns true mid-loop waits for the next pass.
    const double passedNow = std::floor(now - e);
    return passedNow >= 0 && passedNow > std::floor(prevNormalized - e);
}

void Animator::takeTransition(double prevTime, float prevFadeElapsed) {
    const AnimatorTransition* chosen = nullptr;
    for (int i : bound_->anyStateTransitions()) {
        const AnimatorTransition& t = bound_->transitions[static_cast<size_t>(i)];
        if (t.toIndex == state_ && !t.canTransitionToSelf) continue;
        if (transitionPasses(t, prevTime)) {
            chosen = &t;
            break;
        }
    }
    if (!chosen) {
        for (int i : bound_->transitionsFrom(state_)) {
            const AnimatorTransition& t = bound_->transitions[static_cast<size_t>(i)];
            if (transitionPasses(t, prevTime)) {
                chosen = &t;
                break;
            }
        }
    }
    if (!chosen) {
        settled_ = !bound_->stateWaitsForTime(state_);
        return;
    }
    for (const AnimatorCondition& c : chosen->conditions)
        if (bound_->parameters[static_cast<size_t>(c.parameterIndex)].type == AnimatorParameterType::Trigger)
            values_[static_cast<size_t>(c.parameterIndex)] = 0;
    // The blend starts from the pose last written, not from the old state
    // evaluated on: a transition that interrupts another's fade then starts
    // from what is on screen, and only one clip is evaluated per frame.
    if (chosen->duration > 0 && targetsBound_) {
        holdWrittenPose(prevTime, prevFadeElapsed);
        fading_ = true;
        fadeElapsed_ = 0;
        fadeDuration_ = chosen->duration;
    } else {
        fading_ = false;
    }
    enterState(chosen->toIndex, chosen->offset);
}

void Animator::enterState(int state, float at) {
    state_ = state;
    settled_ = false;
    const double duration = bound_->stateDuration(state);
    time_ = double(at) * duration;
    if (!bound_->states[static_cast<size_t>(state)].loop) time_ = std::clamp(time_, 0.0, duration);
}

// ---- pose ------------------------------------------------------------------------------

std::span<LocalPose> Animator::scratch(std::span<LocalPose> stack) {
    if (targetCount_ <= stack.size()) return stack.first(targetCount_);
    return std::span<LocalPose>(poses_).subspan(targetCount_, targetCount_);
}

void Animator::evaluate(int state, double seconds, float w, const uint8_t* only, std::span<LocalPose> out) const {
    for (size_t i = 0; i < out.size(); ++i)
        if (!only || only[i]) out[i] = target(i).rest;
    if (const AnimationClip* clip = bound_->stateClip(state))
        clip->apply(seconds, bound_->states[static_cast<size_t>(state)].loop, out);
    if (w >= 1) return;
    for (size_t i = 0; i < out.size(); ++i) {
        if (only && !only[i]) continue;
        const LocalPose& from = poses_[i];
        out[i].position = glm::mix(from.position, out[i].position, w);
        out[i].rotation = glm::slerp(from.rotation, out[i].rotation, w);
        out[i].scale = glm::mix(from.scale, out[i].scale, w);
    }
}

void Animator::holdWrittenPose(double seconds, float fadeElapsed) {
    if (poseHeld_) return;
    poseHeld_ = true;
    // Not straight into poses_: a blend in progress reads the pose it started from there.
    StackPoses stack;
    const std::span<LocalPose> pose = scratch(stack.poses);
    evaluate(state_, seconds, fadeWeight(fadeElapsed), nullptr, pose);
    std::copy(pose.begin(), pose.end(), poses_.begin());
}

void Animator::writePose() {
    poseHeld_ = false;
    float w = fadeWeight(fadeElapsed_);
    if (fading_ && w >= 1) fading_ = false;
    const bool blending = w < 1;
    // A blend moves every part the animator owns (even a blend of two rest
    // values need not give the rest value to the bit). Otherwise the state's
    // clip moves its parts, and a part it leaves alone is written only to put
    // it back at rest, once, after a state or blend that moved it: a model's
    // unmoved parts are not touched frame after frame.
    const uint8_t* owned = bound_->targetChannels().data();
    const uint8_t* moved = bound_->stateChannels(state_);
    const uint8_t* before = lastWritten_ == kAllOwned ? owned
                            : lastWritten_ == kNothing ? nullptr
                                                       : bound_->stateChannels(lastWritten_);
    lastWritten_ = blending ? kAllOwned : state_;

    StackPoses stack;
    const std::span<LocalPose> pose = scratch(stack.poses);
    evaluate(state_, time_, w, blending ? nullptr : moved, pose);
    for (size_t i = 0; i < pose.size(); ++i) {
        const uint8_t ch = blending ? owned[i] : static_cast<uint8_t>(moved[i] | (before ? before[i] : 0));
        if (!ch) continue;
        const Target& t = target(i);
        Entity* e = t.entity.get();
        if (!e) continue;
        // A part that is only put back at rest was not worked out this frame.
        const LocalPose& p = blending || moved[i] ? pose[i] : t.rest;
        writeParts(*e, p, ch);
    }
}

void Animator::writeStatePose() {
    poseHeld_ = false;
    const AnimationClip* clip = bound_->stateClip(state_);
    if (!clip) return;  // a state without a clip moves no part
    const uint8_t* const moved = bound_->stateChannels(state_);
    const std::span<const AnimationClip::Effect> effects =
        clip->effectsAt(time_, bound_->states[static_cast<size_t>(state_)].loop);
    const size_t count = targetCount_;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t ch = moved[i];
        if (!ch) continue;
        const Target& t = target(i);
        Entity* e = t.entity.get();
        if (!e) continue;
        const LocalPose p = i < effects.size() ? effects[i].appliedTo(t.rest) : t.rest;
        writeParts(*e, p, ch);
    }
}

// ---- game code's side -----------------------------------------------------------------

void Animator::setValue(int parameter, float value) {
    values_[static_cast<size_t>(parameter)] = value;
    settled_ = false;
}

bool Animator::alreadyWarned(char kind, std::string_view name) const {
    for (const Warned& w : warned_)
        if (w.kind == kind && w.name == name) return true;
    return false;
}

void Animator::warn(char kind, std::string_view name, const std::string& message) {
    warned_.push_back({kind, std::string(name)});
    Debug::LogWarning("Animator on \"" + entity().path() + "\": " + message);
}

int Animator::parameterIndex(std::string_view name, AnimatorParameterType type) {
    // Every warning is checked for before its message is built: a caller that
    // repeats a wrong name each frame must not allocate after the first.
    if (!syncController()) {
        if (!alreadyWarned('p', name)) warn('p', name, "no controller, so \"" + std::string(name) + "\" is ignored");
        return -1;
    }
    const int i = bound_->findParameter(name);
    if (i >= 0 && bound_->parameters[static_cast<size_t>(i)].type == type) return i;
    if (alreadyWarned('p', name)) return -1;
    if (i < 0)
        warn('p', name, std::string("no ") + typeName(type) + " \"" + std::string(name) + "\" in " + boundRef_.path());
    else
        warn('p', name,
             "\"" + std::string(name) + "\" is a " + typeName(bound_->parameters[static_cast<size_t>(i)].type) +
                 ", not a " + typeName(type) + " (" + boundRef_.path() + ")");
    return -1;
}

void Animator::SetTrigger(std::string_view name) {
    const int i = parameterIndex(name, AnimatorParameterType::Trigger);
    if (i >= 0) setValue(i, 1);
}

void Animator::ResetTrigger(std::string_view name) {
    const int i = parameterIndex(name, AnimatorParameterType::Trigger);
    if (i >= 0) setValue(i, 0);
}

void Animator::SetBool(std::string_view name, bool value) {
    const int i = parameterIndex(name, AnimatorParameterType::Bool);
    if (i >= 0) setValue(i, value ? 1.0f : 0.0f);
}

bool Animator::GetBool(std::string_view name) {
    if (syncController()) {
        // Triggers read as bools too, so game code can see one still waiting.
        const int t = bound_->findParameter(name);
        if (t >= 0 && bound_->parameters[static_cast<size_t>(t)].type == AnimatorParameterType::Trigger)
            return values_[static_cast<size_t>(t)] != 0;
    }
    const int i = parameterIndex(name, AnimatorParameterType::Bool);
    return i >= 0 && values_[static_cast<size_t>(i)] != 0;
}

void Animator::SetFloat(std::string_view name, float value) {
    const int i = parameterIndex(name, AnimatorParameterType::Float);
    if (i >= 0) setValue(i, value);
}

float Animator::GetFloat(std::string_view name) {
    const int i = parameterIndex(name, AnimatorParameterType::Float);
    return i >= 0 ? values_[static_cast<size_t>(i)] : 0.0f;
}

void Animator::Play(std::string_view stateName, float at) {
    if (!syncController()) {
        if (!alreadyWarned('s', stateName))
            warn('s', stateName, "no controller, so Play(\"" + std::string(stateName) + "\") is ignored");
        return;
    }
    const int s = bound_->findState(stateName);
    if (s < 0) {
        if (!alreadyWarned('s', stateName))
            warn('s', stateName, "no state \"" + std::string(stateName) + "\" in " + boundRef_.path());
        return;
    }
    // A transition before the next Update fades from what is on screen now.
    if (targetsBound_) holdWrittenPose(time_, fadeElapsed_);
    fading_ = false;
    enterState(s, at);
}

std::string_view Animator::currentStateName() const {
    if (!bound_ || state_ < 0) return {};
    return bound_->states[static_cast<size_t>(state_)].name;
}

float Animator::normalizedTime() const {
    if (!bound_ || state_ < 0) return 0;
    return static_cast<float>(time_ / bound_->stateDuration(state_));
}

}  // namespace eng
