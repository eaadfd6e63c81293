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
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "platform/anim/animation_track.h"
#include "platform/base/time.h"
#include "platform/scene/fields.h"

namespace eng {

struct AnimationClip {
    std::string name;
    float duration = 1;  // seconds; normalized time = time / duration
    std::vector<AnimationTrack> tracks;

    // Applies every track for state time `seconds` (unbounded while looping,
    // 0..duration otherwise) to the pose of its target: poses[track.targetIndex].
    //
    // Every kind of track moves its part the same way: an offset added to the
    // position, a turn after the rotation, a factor on the scale. So the
    // clip's effect on a target at one instant is one offset, one turn and
    // one factor, composed in track order, and is worked out once per frame
    // and instant: a level's models that share a controller and hover in
    // step (all of a level's ghosts) cost one evaluation of the clip a frame,
    // and each then adds the effect to its own rest pose. A target that one
    // track moves in a part gets the same bits as applying that track alone;
    // several tracks on one part of one target compose first, which may round
    // the last bit differently. Changes to a track's settings are seen from
    // the next frame on.
    void apply(double seconds, bool loop, std::span<LocalPose> poses) const;

    // What the tracks do to one target at an instant.
    struct Effect {
        LocalPose change;      // offset, turn and factor (identity where no track moves)
        uint8_t channels = 0;  // the parts some track of this clip moves (ChannelBits)
        void applyTo(LocalPose& p) const {
            if (channels & kChannelPosition) p.position += change.position;
            if (channels & kChannelRotation) p.rotation = p.rotation * change.rotation;
            if (channels & kChannelScale) p.scale *= change.scale;
        }
        // applyTo on a copy of `rest`. Models built from one template share
        // their rest pose as well as the instant, so the last rest pose and
        // its result are kept: the next model with the same bits copies it.
        LocalPose appliedTo(const LocalPose& rest) const {
            if (!haveLast || std::memcmp(&rest, &lastRest, sizeof(LocalPose)) != 0) {
                lastRest = rest;
                lastResult = rest;
                applyTo(lastResult);
                haveLast = true;
            }
            return lastResult;
        }
        mutable bool haveLast = false;  // cleared whenever the effect is worked out again
        mutable LocalPose lastRest, lastResult;
    };
    // The effect on each target (by target index, up to the highest a track
    // names) at state time `seconds`, as apply adds it. Valid until the clip
    // is evaluated at another instant.
    std::span<const Effect> effectsAt(double seconds, bool loop) const {
        // Bit for bit on the time: models in step share it exactly.
        if (!(seconds == effectSeconds_ && loop == effectLoop_ && effectFrame_ == Time::frameCount)) workOut(seconds, loop);
        return effects_;
    }

    void CheckData(LoadContext& ctx);
    // The tracks' targets are set (AnimatorController): makes room for their
    // effects now, so that no frame allocates it.
    void tracksBound();

    static constexpr auto fields() {
        return std::tuple{field("name", &AnimationClip::name),
                          field("duration", &AnimationClip::duration).above(0),
                          field("tracks", &AnimationClip::tracks)};
    }

private:
    void workOut(double seconds, bool loop) const;
    size_t targetCount() const;  // one past the highest target a track names
    // What the tracks do to each target at the instant last worked out, per
    // target index; sized to the highest target a track names.
    mutable std::vector<Effect> effects_;
    mutable double effectSeconds_ = std::numeric_limits<double>::quiet_NaN();
    mutable long long effectFrame_ = std::numeric_limits<long long>::min();
    mutable bool effectLoop_ = false;
};

}  // namespace eng
