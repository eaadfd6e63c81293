#include "platform/anim/animation_clip.h"

#include <algorithm>
#include <cmath>

#include "platform/base/time.h"
#include "platform/scene/field_io.h"

namespace eng {

size_t AnimationClip::targetCount() const {
    size_t targets = 0;
    for (const AnimationTrack& t : tracks)
        if (t.targetIndex >= 0) targets = std::max(targets, static_cast<size_t>(t.targetIndex) + 1);
    return targets;
}

void AnimationClip::tracksBound() {
    effects_.assign(targetCount(), Effect{});
    effectFrame_ = std::numeric_limits<long long>::min();
}

void AnimationClip::workOut(double seconds, bool loop) const {
    effectSeconds_ = seconds;
    effectLoop_ = loop;
    effectFrame_ = Time::frameCount;
    // A clip whose tracks were bound in code without tracksBound.
    if (const size_t targets = targetCount(); effects_.size() < targets) effects_.resize(targets);
    for (Effect& e : effects_) e = Effect{};
    // Normalized time is for keyframes only, and worked out at the first
    // track that has some: a clip of waves (a model hovering) skips the
    // division and the floor.
    float u = 0;
    bool haveU = false;
    for (const AnimationTrack& t : tracks) {
        if (t.targetIndex < 0) continue;
        if (t.kind == TrackKind::Keys && !haveU) {
            double normalized = seconds / duration;
            normalized = loop ? normalized - std::floor(normalized) : std::clamp(normalized, 0.0, 1.0);
            u = static_cast<float>(normalized);
            haveU = true;
        }
        Effect& e = effects_[static_cast<size_t>(t.targetIndex)];
        // From identity, a track's change is its own offset, turn or factor.
        LocalPose one;
        t.apply(seconds, u, one);
        const uint8_t ch = t.channels();
        if (ch & kChannelPosition) e.change.position = (e.channels & kChannelPosition) ? e.change.position + one.position : one.position;
        if (ch & kChannelRotation) e.change.rotation = (e.channels & kChannelRotation) ? e.change.rotation * one.rotation : one.rotation;
        if (ch & kChannelScale) e.change.scale = (e.channels & kChannelScale) ? e.change.scale * one.scale : one.scale;
        e.channels |= ch;
    }
}

void AnimationClip::apply(double seconds, bool loop, std::span<LocalPose> poses) const {
    const std::span<const Effect> effects = effectsAt(seconds, loop);
    const size_t n = std::min(poses.size(), effects.size());
    for (size_t i = 0; i < n; ++i) effects[i].applyTo(poses[i]);
}

void AnimationClip::CheckData(LoadContext& ctx) {
    if (name.empty()) {
        ctx.fieldPath.push_back("name");
        ctx.fail("a clip needs a name, which states use to play it");
    }
}

}  // namespace eng
