#pragma once
// One procedural motion of one target entity: the building block of an
// AnimationClip. Designers write tracks as data:
//
//   {"kind": "bob",   "target": "Body", "amplitude": 0.1, "frequency": 0.5}
//   {"kind": "sway",  "target": "Body/Head", "axis": [0, 0, 1], "amplitude": 8, "frequency": 0.5}
//   {"kind": "squash", "target": "Body", "amplitude": 0.15, "frequency": 2}
//   {"kind": "spin",  "target": "Body", "axis": [0, 1, 0], "degreesPerSecond": 90}
//   {"kind": "keys",  "target": "Body", "channel": "scale",
//    "keys": [{"time": 0, "value": [1, 1, 1]}, {"time": 1, "value": [0, 0, 0]}]}
//
// Every track works on top of the target's rest pose (its local transform when
// the animator started), never on the pose of the previous frame, so motion
// cannot drift however long it runs.
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "platform/base/math.h"
#include "platform/scene/fields.h"

namespace eng {

// A local transform: what a track changes and what the animator writes back.
struct LocalPose {
    Vec3 position{0, 0, 0};
    Quat rotation = identityQuat();
    Vec3 scale{1, 1, 1};
};

enum class TrackKind {
    Bob,     // position offset along `axis` (default local y): amplitude (units) * sin
    Sway,    // rotation about `axis`: amplitude (degrees) * sin
    Squash,  // scale: y by 1 + amplitude * sin, x and z by the inverse square root (volume kept)
    Spin,    // rotation about `axis` at degreesPerSecond, without end
    Keys,    // keyframed position offset, Euler rotation or scale factor over normalized time
};
inline constexpr EnumEntry<TrackKind> kTrackKinds[] = {{TrackKind::Bob, "bob"},
                                                       {TrackKind::Sway, "sway"},
                                                       {TrackKind::Squash, "squash"},
                                                       {TrackKind::Spin, "spin"},
                                                       {TrackKind::Keys, "keys"}};
inline const auto& enumEntries(TrackKind) { return kTrackKinds; }

// What a keyframed track drives. Position keys are offsets added to the rest
// position, rotation keys are Euler degrees applied after the rest rotation,
// scale keys multiply the rest scale.
enum class TrackChannel { Position, Rotation, Scale };
inline constexpr EnumEntry<TrackChannel> kTrackChannels[] = {
    {TrackChannel::Position, "position"}, {TrackChannel::Rotation, "rotation"}, {TrackChannel::Scale, "scale"}};
inline const auto& enumEntries(TrackChannel) { return kTrackChannels; }

// Bits of LocalPose that a track writes; the animator leaves the others alone.
enum ChannelBits : uint8_t {
    kChannelPosition = 1 << 0,
    kChannelRotation = 1 << 1,
    kChannelScale = 1 << 2,
};

struct Keyframe {
    float time = 0;  // normalized clip time, 0..1
    Vec3 value{0, 0, 0};

    static constexpr auto fields() {
        return std::tuple{field("time", &Keyframe::time).range(0, 1), field("value", &Keyframe::value)};
    }
};

struct AnimationTrack {
    TrackKind kind = TrackKind::Bob;
    // Entity path relative to the animator's entity ("Body/Head"); "" is the
    // animator's own entity.
    std::string target;
    float amplitude = 0;   // bob: units; sway: degrees; squash: stretch fraction
    float frequency = 1;   // cycles per second (bob, sway, squash)
    float phase = 0;       // fraction of a cycle, to offset tracks from each other
    Vec3 axis{0, 1, 0};    // bob direction, sway and spin axis (normalized on load)
    float degreesPerSecond = 0;  // spin
    TrackChannel channel = TrackChannel::Position;  // keys
    std::vector<Keyframe> keys;                     // keys, in rising time

    // Index into the controller's target list; set when the controller loads.
    int targetIndex = -1;

    // Changes `pose` (the target's pose so far this frame, starting at rest) for
    // clip time `seconds` and normalized clip time `normalized` (0..1).
    void apply(double seconds, float normalized, LocalPose& pose) const;
    // Which parts of the pose apply() changes.
    uint8_t channels() const;

    // Keys in rising order and only on keys tracks; a non-zero axis.
    void CheckData(LoadContext& ctx);

    static constexpr auto fields() {
        return std::tuple{field("kind", &AnimationTrack::kind),
                          field("target", &AnimationTrack::target),
                          field("amplitude", &AnimationTrack::amplitude),
                          field("frequency", &AnimationTrack::frequency).min(0),
                          field("phase", &AnimationTrack::phase),
                          field("axis", &AnimationTrack::axis),
                          field("degreesPerSecond", &AnimationTrack::degreesPerSecond),
                          field("channel", &AnimationTrack::channel),
                          field("keys", &AnimationTrack::keys)};
    }

private:
    Vec3 sampleKeys(float normalized) const;
    // The settings a periodic track's value was last worked out with.
    struct WaveKey {
        double seconds;
        float amplitude, frequency, phase, degreesPerSecond;
        Vec3 axis;
        bool operator==(const WaveKey&) const = default;
    };
    WaveKey waveKey(double seconds) const {
        return {seconds, amplitude, frequency, phase, degreesPerSecond, axis};
    }
    // The last value of a bob, sway, squash or spin track, with the time and
    // settings it was worked out for. A level's ghosts share one controller
    // and hover in step, so a frame works the wave out once for all of them
    // instead of once per ghost; the value is the same bits either way.
    mutable WaveKey cachedKey_{std::numeric_limits<double>::quiet_NaN(), 0, 0, 0, 0, Vec3(0)};
    mutable Vec3 cachedVector_{0};
    mutable Quat cachedRotation_ = identityQuat();
};

}  // namespace eng
