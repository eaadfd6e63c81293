#include "platform/anim/animation_track.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/field_io.h"

namespace eng {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// sin(2π(cycles)), with the whole cycles dropped in double first: clip time
// grows without end on looping states, and a float phase would lose its
// fraction after a few hours of play.
float wave(double cycles) {
    const double frac = cycles - std::floor(cycles);
    return static_cast<float>(std::sin(kTwoPi * frac));
}

}  // namespace

uint8_t AnimationTrack::channels() const {
    switch (kind) {
        case TrackKind::Bob: return kChannelPosition;
        case TrackKind::Sway:
        case TrackKind::Spin: return kChannelRotation;
        case TrackKind::Squash: return kChannelScale;
        case TrackKind::Keys:
            switch (channel) {
                case TrackChannel::Position: return kChannelPosition;
                case TrackChannel::Rotation: return kChannelRotation;
                case TrackChannel::Scale: return kChannelScale;
            }
    }
    return 0;
}

Vec3 AnimationTrack::sampleKeys(float u) const {
    // Loaded data always has a key; a track built in code might not.
    if (keys.empty()) return channel == TrackChannel::Scale ? Vec3(1) : Vec3(0);
    if (u <= keys.front().time) return keys.front().value;
    if (u >= keys.back().time) return keys.back().value;
    // Few keys per track: a linear walk beats a binary search's setup.
    size_t i = 1;
    while (keys[i].time < u) ++i;
    const Keyframe& a = keys[i - 1];
    const Keyframe& b = keys[i];
    const float span = b.time - a.time;
    const float w = span > 0 ? (u - a.time) / span : 1.0f;
    return glm::mix(a.value, b.value, w);
}

void AnimationTrack::apply(double seconds, float normalized, LocalPose& pose) const {
    if (kind == TrackKind::Keys) {
        const Vec3 v = sampleKeys(normalized);
        switch (channel) {
            case TrackChannel::Position: pose.position += v; break;
            case TrackChannel::Rotation: pose.rotation = pose.rotation * quatFromEuler(v); break;
            case TrackChannel::Scale: pose.scale *= v; break;
        }
        return;
    }
    const WaveKey key = waveKey(seconds);
    if (!(key == cachedKey_)) {
        cachedKey_ = key;
        switch (kind) {
            case TrackKind::Bob: cachedVector_ = axis * (amplitude * wave(frequency * seconds + phase)); break;
            case TrackKind::Sway:
                // Applied after the rest rotation, so the axis is the target's own
                // (a head tilts about its own forward axis, whatever way it faces).
                cachedRotation_ = glm::angleAxis(amplitude * wave(frequency * seconds + phase) * kDeg2Rad, axis);
                break;
            case TrackKind::Squash: {
                // Clamped so that a large amplitude flattens the target instead of
                // turning it inside out or dividing by zero.
                const float k = std::max(0.01f, 1.0f + amplitude * wave(frequency * seconds + phase));
                const float side = 1.0f / std::sqrt(k);
                cachedVector_ = Vec3(side, k, side);
                break;
            }
            case TrackKind::Spin: {
                const double degrees = std::fmod(double(degreesPerSecond) * seconds + double(phase) * 360.0, 360.0);
                cachedRotation_ = glm::angleAxis(static_cast<float>(degrees) * kDeg2Rad, axis);
                break;
            }
            case TrackKind::Keys: break;
        }
    }
    switch (kind) {
        case TrackKind::Bob: pose.position += cachedVector_; break;
        case TrackKind::Squash: pose.scale *= cachedVector_; break;
        case TrackKind::Sway:
        case TrackKind::Spin: pose.rotation = pose.rotation * cachedRotation_; break;
        case TrackKind::Keys: break;
    }
}

void AnimationTrack::CheckData(LoadContext& ctx) {
    auto failAt = [&](const char* fieldName, const std::string& what) {
        ctx.fieldPath.push_back(fieldName);
        ctx.fail(what);
    };
    const float len = glm::length(axis);
    if (!(len > 1e-6f)) failAt("axis", "an axis must not be zero");
    axis /= len;
    if (kind != TrackKind::Keys) {
        if (!keys.empty()) failAt("keys", "only a \"keys\" track has keys");
        return;
    }
    if (keys.empty()) failAt("keys", "a \"keys\" track needs at least one key");
    for (size_t i = 1; i < keys.size(); ++i) {
        if (keys[i].time < keys[i - 1].time) {
            ctx.fieldPath.push_back("keys");
            ctx.fieldPath.push_back(std::string("[") + std::to_string(i) + "]");
            failAt("time", "keys must be in rising time order");
        }
    }
}

}  // namespace eng
