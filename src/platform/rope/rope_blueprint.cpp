#include "platform/rope/rope_blueprint.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// Samples per Bezier span for the arc-length table. A span with zero handles
// is a straight line traced at uneven speed; 64 samples keep particle
// spacing even to well under a thousandth of the span on the curves ropes use.
constexpr int kSamplesPerSpan = 64;

float lerp(float a, float b, float t) { return a + (b - a) * t; }

Color lerp(const Color& a, const Color& b, float t) {
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}

}  // namespace

float RopeBlueprint::restLength() const {
    float sum = 0;
    for (const RopeElement& e : elements) sum += e.restLength;
    return sum;
}

Task RopeBlueprint::Generate() {
    begin();
    const int total = activeCount_;
    for (int from = 0; from < total; from += kParticlesPerFrame) {
        if (from > 0) co_await nextFrame();
        buildParticles(from, std::min(total, from + kParticlesPerFrame));
    }
    finish();
}

void RopeBlueprint::GenerateNow() {
    begin();
    buildParticles(0, activeCount_);
    finish();
}

void RopeBlueprint::begin() {
    generating_ = true;
    generated_ = false;
    positions.clear();
    invMasses.clear();
    radii.clear();
    colors.clear();
    filters.clear();
    elements.clear();

    const int spans = path.spanCount();
    samplesPerSpan_ = kSamplesPerSpan;
    arc_.assign(static_cast<size_t>(spans * samplesPerSpan_ + 1), 0.0f);
    Vec3 previous = path.Evaluate(0, 0);
    for (int s = 0; s < spans; ++s) {
        for (int k = 1; k <= samplesPerSpan_; ++k) {
            const Vec3 p = path.Evaluate(s, float(k) / float(samplesPerSpan_));
            const size_t i = static_cast<size_t>(s * samplesPerSpan_ + k);
            arc_[i] = arc_[i - 1] + glm::length(p - previous);
            previous = p;
        }
    }
    length_ = arc_.back();
    spacing_ = std::max(thickness, 1e-4f) / std::max(resolution, 1e-4f);
    // Whole elements of at most the spacing; a path of no length still makes
    // one element (of zero length), so that a rope always has two ends.
    const int count = std::max(1, static_cast<int>(std::ceil(length_ / spacing_ - 1e-4f)));
    elementLength_ = length_ / float(count);
    activeCount_ = path.controlPointCount() < 2 ? 0 : count + 1;

    const size_t all = static_cast<size_t>(activeCount_ + (activeCount_ > 0 ? std::max(pooledParticles, 0) : 0));
    positions.reserve(all);
    invMasses.reserve(all);
    radii.reserve(all);
    colors.reserve(all);
    filters.reserve(all);
}

void RopeBlueprint::locate(float s, int& span, float& t) const {
    const int spans = path.spanCount();
    if (spans == 0) {
        span = 0;
        t = 0;
        return;
    }
    // The sample interval that holds s, from the table...
    const auto it = std::lower_bound(arc_.begin(), arc_.end(), s);
    const size_t i = std::clamp<size_t>(static_cast<size_t>(it - arc_.begin()), 1, arc_.size() - 1);
    span = std::min(static_cast<int>(i - 1) / samplesPerSpan_, spans - 1);
    const float step = 1.0f / float(samplesPerSpan_);
    float lo = float(static_cast<int>(i - 1) - span * samplesPerSpan_) * step;
    float hi = std::min(lo + step, 1.0f);
    // ...then the exact place in it: a Bezier runs at uneven speed (a straight
    // span with zero handles slows to a stop at its ends), so a straight-line
    // guess between samples would misplace particles. Within one sample the
    // curve is as good as its chord, so bisect on the chord's length.
    const Vec3 start = path.Evaluate(span, lo);
    const float want = s - arc_[i - 1];
    for (int k = 0; k < 24; ++k) {
        const float mid = 0.5f * (lo + hi);
        if (glm::length(path.Evaluate(span, mid) - start) < want)
            lo = mid;
        else
            hi = mid;
    }
    t = 0.5f * (lo + hi);
}

void RopeBlueprint::buildParticles(int from, int to) {
    const auto& points = path.controlPoints();
    for (int k = from; k < to; ++k) {
        int span = 0;
        float t = 0;
        const float s = elementLength_ * float(k);
        locate(s, span, t);
        if (k == activeCount_ - 1) {  // the last particle sits exactly on the last point
            span = path.spanCount() - 1;
            t = 1.0f;
        }
        const ControlPoint& a = points[static_cast<size_t>(span)];
        const ControlPoint& b = points[static_cast<size_t>(span) + 1];
        positions.push_back(path.Evaluate(span, t));
        // Properties change evenly with distance along the span, not with the
        // curve parameter (which runs unevenly along a Bezier).
        const float a0 = arc_[static_cast<size_t>(span * samplesPerSpan_)];
        const float a1 = arc_[static_cast<size_t>((span + 1) * samplesPerSpan_)];
        t = a1 > a0 ? std::clamp((s - a0) / (a1 - a0), 0.0f, 1.0f) : t;
        const float mass = lerp(a.mass, b.mass, t);
        invMasses.push_back(mass > 0 ? 1.0f / mass : 0.0f);
        radii.push_back(0.5f * thickness * lerp(a.thickness, b.thickness, t));
        colors.push_back(lerp(a.color, b.color, t));
        filters.push_back(t < 0.5f ? a.filter : b.filter);
    }
}

void RopeBlueprint::finish() {
    for (int k = 0; k + 1 < activeCount_; ++k) elements.push_back(RopeElement{k, k + 1, elementLength_});
    if (activeCount_ > 0) {
        // Spares are copies of the rope's end, kept out of the simulation
        // until a cursor places them.
        const size_t last = static_cast<size_t>(activeCount_ - 1);
        for (int i = 0; i < pooledParticles; ++i) {
            positions.push_back(positions[last]);
            invMasses.push_back(invMasses[last]);
            radii.push_back(radii[last]);
            colors.push_back(colors[last]);
            filters.push_back(filters[last]);
        }
    }
    arc_.clear();
    generating_ = false;
    generated_ = true;
}

}  // namespace eng
