#include "platform/anim/animation_clip.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/field_io.h"

namespace eng {

void AnimationClip::apply(double seconds, bool loop, std::span<LocalPose> poses) const {
    // Normalized time is for keyframes only, and worked out at the first
    // track that has some: a clip of waves (a model hovering) skips the
    // division and the floor.
    float u = 0;
    bool haveU = false;
    for (const AnimationTrack& t : tracks) {
        if (t.targetIndex < 0 || static_cast<size_t>(t.targetIndex) >= poses.size()) continue;
        if (t.kind == TrackKind::Keys && !haveU) {
            double normalized = seconds / duration;
            normalized = loop ? normalized - std::floor(normalized) : std::clamp(normalized, 0.0, 1.0);
            u = static_cast<float>(normalized);
            haveU = true;
        }
        t.apply(seconds, u, poses[static_cast<size_t>(t.targetIndex)]);
    }
}

void AnimationClip::CheckData(LoadContext& ctx) {
    if (name.empty()) {
        ctx.fieldPath.push_back("name");
        ctx.fail("a clip needs a name, which states use to play it");
    }
}

}  // namespace eng
