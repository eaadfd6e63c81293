/*
 * Turns the names in a loaded controller into indices and builds the tables an animator reads each
 * frame. CheckData does this in dependent steps: names are checked for uniqueness first, then
 * states find their clips, transitions find their states and parameters, and tracks are merged
 * into one target list, from which the per-state tables are filled. The first wrong value ends the
 * load through failAt, with the path of the field. The other member functions are lookups, and
 * stateDuration relies on the clip indices that CheckData sets.
 */
#include "platform/anim/animator_controller.h"

#include <initializer_list>

#include "platform/scene/field_io.h"

namespace eng {

namespace {

// Fails at a field below the one being read ("transitions[2].to"), so that the
// message points at the exact value to fix.
[[noreturn]] void failAt(LoadContext& ctx, std::initializer_list<std::string> path, const std::string& what) {
    // The parts pushed here are not popped again, since this function does not return.
    for (const auto& p : path) ctx.fieldPath.push_back(p);
    ctx.fail(what);
}

std::string item(size_t i) { return std::string("[") + std::to_string(i) + "]"; }

// Lists the valid names for an error message, "none" when there are none to choose from.
template <class T>
std::string namesOf(const std::vector<T>& list) {
    std::string s;
    for (const auto& e : list) {
        if (!s.empty()) s += ", ";
        s += e.name;
    }
    return s.empty() ? "none" : s;
}

// Linear search that returns the first match; checkNames relies on that to spot duplicates.
template <class T>
int indexByName(const std::vector<T>& list, std::string_view name) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name) return static_cast<int>(i);
    return -1;
}

// Names must be unique and non-empty within their list.
template <class T>
void checkNames(LoadContext& ctx, const char* listName, const std::vector<T>& list, const char* what) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].name.empty()) failAt(ctx, {listName, item(i), "name"}, std::string("a ") + what + " needs a name");
        // A unique name finds itself. With states A, B, A, the entry at i = 2 finds 0 instead, and
        // the message names states[0] as the other one.
        const int first = indexByName(list, list[i].name);
        if (first != static_cast<int>(i))
            failAt(ctx, {listName, item(i), "name"},
                   std::string("duplicate ") + what + " \"" + list[i].name + "\" (also " + listName +
                       item(static_cast<size_t>(first)) + ")");
    }
}

}  // namespace

int AnimatorController::findParameter(std::string_view name) const { return indexByName(parameters, name); }

int AnimatorController::findState(std::string_view name) const { return indexByName(states, name); }

float AnimatorController::stateDuration(int state) const {
    // Without a clip, one second stands for normalized time 1, so exit times and offsets still
    // have a meaning there.
    const AnimationClip* clip = stateClip(state);
    return clip ? clip->duration : 1.0f;
}

// The indices and tables describe the lists as they are during this call; after adding, removing
// or reordering entries they are stale until it runs again.
void AnimatorController::CheckData(LoadContext& ctx) {
    checkNames(ctx, "parameters", parameters, "parameter");
    checkNames(ctx, "clips", clips, "clip");
    checkNames(ctx, "states", states, "state");

    for (size_t i = 0; i < states.size(); ++i) {
        AnimatorState& s = states[i];
        // A transition's "from" is compared with "*" before any state is looked up, so a state of
        // that name could not be told apart as a source.
        if (s.name == AnimatorTransition::kAnyState)
            failAt(ctx, {"states", item(i), "name"}, "\"*\" stands for any state in transitions; pick another name");
        // Stays -1 for a state without a clip, which stateClip turns into null.
        s.clipIndex = -1;
        if (!s.clip.empty()) {
            s.clipIndex = indexByName(clips, s.clip);
            if (s.clipIndex < 0)
                failAt(ctx, {"states", item(i), "clip"},
                       "unknown clip \"" + s.clip + "\" (clips: " + namesOf(clips) + ")");
        }
    }

    defaultIndex_ = 0;
    if (!defaultState.empty()) {
        defaultIndex_ = findState(defaultState);
        if (defaultIndex_ < 0)
            failAt(ctx, {"defaultState"}, "unknown state \"" + defaultState + "\" (states: " + namesOf(states) + ")");
    }

    // Both tables start empty so that a repeated call does not list a transition twice; every
    // state gets a list, even if nothing leaves it.
    anyState_.clear();
    fromState_.assign(states.size(), {});
    for (size_t i = 0; i < transitions.size(); ++i) {
        AnimatorTransition& t = transitions[i];
        const std::string at = item(i);
        if (t.from == AnimatorTransition::kAnyState) {
            t.fromIndex = -1;
        } else {
            t.fromIndex = findState(t.from);
            if (t.fromIndex < 0)
                failAt(ctx, {"transitions", at, "from"},
                       "unknown state \"" + t.from + "\" (states: " + namesOf(states) + ", or \"*\" for any state)");
        }
        t.toIndex = findState(t.to);
        if (t.toIndex < 0)
            failAt(ctx, {"transitions", at, "to"}, "unknown state \"" + t.to + "\" (states: " + namesOf(states) + ")");

        if (t.hasExitTime()) {
            if (t.exitTime < 0) failAt(ctx, {"transitions", at, "exitTime"}, "must be 0 or more (normalized time)");
            // On a state that does not loop, an exitTime of 1 is accepted and 1.5 is refused. A
            // "*" transition skips this test because it has no single source state to check.
            if (t.fromIndex >= 0 && !states[static_cast<size_t>(t.fromIndex)].loop && t.exitTime > 1)
                failAt(ctx, {"transitions", at, "exitTime"},
                       "state \"" + t.from + "\" does not loop, so its normalized time never passes 1");
        } else if (t.conditions.empty()) {
            // It would be taken the moment its state is entered, which is never what was meant.
            failAt(ctx, {"transitions", at}, "a transition needs conditions, an exit time, or both");
        }
        if (t.duration < 0) failAt(ctx, {"transitions", at, "duration"}, "must be 0 or more seconds");
        if (t.offset < 0) failAt(ctx, {"transitions", at, "offset"}, "must be 0 or more (normalized time)");

        for (size_t c = 0; c < t.conditions.size(); ++c) {
            AnimatorCondition& cond = t.conditions[c];
            cond.parameterIndex = findParameter(cond.parameter);
            if (cond.parameterIndex < 0)
                failAt(ctx, {"transitions", at, "conditions", item(c), "parameter"},
                       "unknown parameter \"" + cond.parameter + "\" (parameters: " + namesOf(parameters) + ")");
            // NaN means not given, so one bound is enough to make a range.
            const bool hasRange = !std::isnan(cond.greater) || !std::isnan(cond.less);
            switch (parameters[static_cast<size_t>(cond.parameterIndex)].type) {
                case AnimatorParameterType::Trigger:
                    // A trigger condition written with value false is refused; one with value true
                    // goes on to the range check it shares with bools.
                    if (!cond.value)
                        failAt(ctx, {"transitions", at, "conditions", item(c), "value"},
                               "\"" + cond.parameter + "\" is a trigger: its condition is that it is set");
                    [[fallthrough]];
                case AnimatorParameterType::Bool:
                    if (hasRange)
                        failAt(ctx, {"transitions", at, "conditions", item(c)},
                               "\"greater\" and \"less\" are for float parameters; \"" + cond.parameter + "\" is not one");
                    break;
                case AnimatorParameterType::Float:
                    if (!hasRange)
                        failAt(ctx, {"transitions", at, "conditions", item(c)},
                               "\"" + cond.parameter + "\" is a float: give \"greater\", \"less\" or both");
                    break;
            }
        }
        // Indices are appended in rising order, which keeps each list in file order and so decides
        // which transition wins.
        if (t.fromIndex < 0)
            anyState_.push_back(static_cast<int>(i));
        else
            fromState_[static_cast<size_t>(t.fromIndex)].push_back(static_cast<int>(i));
    }

    // One entry per animated entity, however many tracks share it, so that its
    // rest pose is captured once and its tracks add up.
    targetPaths_.clear();
    targetChannels_.clear();
    for (AnimationClip& clip : clips) {
        for (AnimationTrack& track : clip.tracks) {
            // Paths are compared as text, across all clips, and numbered in order of first
            // appearance.
            int index = -1;
            for (size_t k = 0; k < targetPaths_.size(); ++k)
                if (targetPaths_[k] == track.target) index = static_cast<int>(k);
            if (index < 0) {
                index = static_cast<int>(targetPaths_.size());
                targetPaths_.push_back(track.target);
                targetChannels_.push_back(0);
            }
            track.targetIndex = index;
            // Channels add up over clips: if one moves the position of "Body" and another its
            // rotation, the single entry for "Body" carries both.
            targetChannels_[static_cast<size_t>(index)] |= track.channels();
        }
        // Comes after the loop, when every track of the clip has its targetIndex.
        clip.tracksBound();
    }
    // The target count is the row width of stateChannels_, so it is read only after all clips are
    // merged. With 3 targets, state 2 and target 1 share element 2 * 3 + 1 = 7.
    const size_t targets = targetPaths_.size();
    stateChannels_.assign(states.size() * targets, 0);
    waitsForTime_.assign(states.size(), 0);
    bool anyWaits = false;
    // One "*" transition with an exit time makes every state wait for time, since it may leave any
    // of them.
    for (int i : anyState_) anyWaits = anyWaits || transitions[static_cast<size_t>(i)].hasExitTime();
    for (size_t s = 0; s < states.size(); ++s) {
        bool waits = anyWaits;
        for (int i : fromState_[s]) waits = waits || transitions[static_cast<size_t>(i)].hasExitTime();
        waitsForTime_[s] = waits ? 1 : 0;
        // A state without a clip keeps its row of zeros, meaning it moves nothing.
        if (const AnimationClip* clip = stateClip(static_cast<int>(s)))
            for (const AnimationTrack& track : clip->tracks)
                stateChannels_[s * targets + static_cast<size_t>(track.targetIndex)] |= track.channels();
    }
}

}  // namespace eng
