#pragma once
// A procedural clip: named tracks that move some of a model's entities over
// `duration` seconds. Clips live in an AnimatorController, which states name.
//
//   {"name": "Idle", "duration": 2, "tracks": [ <AnimationTrack>, ... ]}
//
// Timing: a looping state plays a clip's waves (bob, sway, squash, spin) on
// the state's unbounded time, so they never jump at the loop point whatever
// the duration; keyframes loop over normalized time. A state that does not loop
// holds the pose of its clip's last instant.
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "platform/anim/animation_track.h"
#include "platform/scene/fields.h"

namespace eng {

struct AnimationClip {
    std::string name;
    float duration = 1;  // seconds; normalized time = time / duration
    std::vector<AnimationTrack> tracks;

    // Applies every track for state time `seconds` (unbounded while looping,
    // 0..duration otherwise) to the pose of its target: poses[track.targetIndex].
    void apply(double seconds, bool loop, std::span<LocalPose> poses) const;

    void CheckData(LoadContext& ctx);

    static constexpr auto fields() {
        return std::tuple{field("name", &AnimationClip::name),
                          field("duration", &AnimationClip::duration).above(0),
                          field("tracks", &AnimationClip::tracks)};
    }
};

}  // namespace eng
