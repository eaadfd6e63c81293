/*
 * Maps a fraction of elapsed time to a fraction of progress, and converts curve values to and from
 * their names. The short ease overload fills in defaults and calls the long one, which settles
 * both ends and NaN before its switch, so the formulas only see t strictly between 0 and 1. The
 * name functions share one table: easeFromName searches it and easeName indexes it by enum value.
 * Nothing here keeps mutable state, so calls may come in any order.
 */
#include "platform/tween/easing.h"

#include <cmath>

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = kPi * 0.5f;
constexpr float kTwoPi = kPi * 2.0f;

float outBounce(float t) {
    // Penner's four parabolas, each landing a little higher than the last.
    constexpr float k = 7.5625f;
    // k is 2.75 squared, so this first parabola reaches exactly 1 at t = 1 / 2.75, where the next
    // one takes over.
    if (t < 1.0f / 2.75f) return k * t * t;
    if (t < 2.0f / 2.75f) {
        // Recentres t on the middle of this arc, so the arc dips to its added constant and is back
        // at 1 on both edges: the half-width 0.5 / 2.75 gives k * t * t = 0.25, plus 0.75. The
        // later arcs follow the same pattern with 0.0625 and 0.015625.
        t -= 1.5f / 2.75f;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return k * t * t + 0.984375f;
}

// The phase shift s of Penner's elastic equations for amplitude a and period p.
// Below 1 the amplitude could not reach the end value, so it is raised to 1.
void elasticShape(float& a, float p, float& s) {
    // The floor on a also keeps 1 / a within asin's domain. At a = 1 both branches agree, since
    // asin(1) is a quarter turn, or p / 4.
    if (a < 1.0f) {
        a = 1.0f;
        s = p / 4.0f;
    } else {
        // Makes a * sin(-s * kTwoPi / p) equal -1, which is what lets the elastic curves meet
        // their end value. With a = 1.70158 and p = 0.3, s is about 0.03.
        s = p / kTwoPi * std::asin(1.0f / a);
    }
}

float pow2(float x) { return std::exp2(x); }

}  // namespace

// The one default serves both Back's overshoot and Elastic's amplitude; a period of 0 selects the
// elastic default.
float ease(Ease e, float t) { return ease(e, t, kDefaultOvershoot, 0.0f); }

float ease(Ease e, float t, float overshootOrAmplitude, float period) {
    // NaN fails both comparisons, so it is caught here too.
    if (!(t > 0.0f)) return 0.0f;
    if (!(t < 1.0f)) return 1.0f;
    const float s = overshootOrAmplitude;
    switch (e) {
        case Ease::Linear: return t;

        case Ease::InSine: return 1.0f - std::cos(t * kHalfPi);
        case Ease::OutSine: return std::sin(t * kHalfPi);
        case Ease::InOutSine: return -0.5f * (std::cos(kPi * t) - 1.0f);

        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return -t * (t - 2.0f);
        // The InOut power curves double t, play the In curve at half height, then a shifted Out
        // curve. Here t = 0.75 becomes 1.5, then 0.5, and gives 0.875.
        case Ease::InOutQuad: {
            t *= 2.0f;
            if (t < 1.0f) return 0.5f * t * t;
            t -= 1.0f;
            return -0.5f * (t * (t - 2.0f) - 1.0f);
        }

        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: {
            t -= 1.0f;
            return t * t * t + 1.0f;
        }
        case Ease::InOutCubic: {
            t *= 2.0f;
            if (t < 1.0f) return 0.5f * t * t * t;
            t -= 2.0f;
            return 0.5f * (t * t * t + 2.0f);
        }

        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: {
            t -= 1.0f;
            // An even power loses the sign of the negative t, so the result is negated here; the
            // odd powers in OutCubic and OutQuint need no such flip.
            return -(t * t * t * t - 1.0f);
        }
        case Ease::InOutQuart: {
            t *= 2.0f;
            if (t < 1.0f) return 0.5f * t * t * t * t;
            t -= 2.0f;
            return -0.5f * (t * t * t * t - 2.0f);
        }

        case Ease::InQuint: return t * t * t * t * t;
        case Ease::OutQuint: {
            t -= 1.0f;
            return t * t * t * t * t + 1.0f;
        }
        case Ease::InOutQuint: {
            t *= 2.0f;
            if (t < 1.0f) return 0.5f * t * t * t * t * t;
            t -= 2.0f;
            return 0.5f * (t * t * t * t * t + 2.0f);
        }

        // Penner's exponential curves jump by 2^-10 at their far end; like him
        // we keep the exact 0 and 1 at the ends (handled above) and the
        // unadjusted curve in between.
        case Ease::InExpo: return pow2(10.0f * (t - 1.0f));
        case Ease::OutExpo: return 1.0f - pow2(-10.0f * t);
        case Ease::InOutExpo: {
            t *= 2.0f;
            // Both halves give 0.5 at the midpoint, so the curve has no jump there.
            if (t < 1.0f) return 0.5f * pow2(10.0f * (t - 1.0f));
            return 0.5f * (2.0f - pow2(-10.0f * (t - 1.0f)));
        }

        case Ease::InCirc: return -(std::sqrt(1.0f - t * t) - 1.0f);
        case Ease::OutCirc: {
            t -= 1.0f;
            return std::sqrt(1.0f - t * t);
        }
        case Ease::InOutCirc: {
            t *= 2.0f;
            if (t < 1.0f) return -0.5f * (std::sqrt(1.0f - t * t) - 1.0f);
            t -= 2.0f;
            return 0.5f * (std::sqrt(1.0f - t * t) + 1.0f);
        }

        case Ease::InElastic: {
            // A zero, negative or NaN period takes the default, which also keeps p from being a
            // zero divisor below.
            const float p = period > 0.0f ? period : 0.3f;
            float a = s, shift = 0;
            elasticShape(a, p, shift);
            t -= 1.0f;
            return -(a * pow2(10.0f * t) * std::sin((t - shift) * kTwoPi / p));
        }
        case Ease::OutElastic: {
            const float p = period > 0.0f ? period : 0.3f;
            float a = s, shift = 0;
            elasticShape(a, p, shift);
            return a * pow2(-10.0f * t) * std::sin((t - shift) * kTwoPi / p) + 1.0f;
        }
        case Ease::InOutElastic: {
            const float p = period > 0.0f ? period : 0.3f * 1.5f;
            float a = s, shift = 0;
            elasticShape(a, p, shift);
            // t now runs from -1 to 1, with the swing largest at 0, where both halves evaluate to
            // 0.5.
            t = t * 2.0f - 1.0f;
            if (t < 0.0f) return -0.5f * (a * pow2(10.0f * t) * std::sin((t - shift) * kTwoPi / p));
            return a * pow2(-10.0f * t) * std::sin((t - shift) * kTwoPi / p) * 0.5f + 1.0f;
        }

        // Negative while t is below s / (s + 1), about 0.63 by default; the lowest point is about
        // -0.1, near t = 0.42.
        case Ease::InBack: return t * t * ((s + 1.0f) * t - s);
        case Ease::OutBack: {
            t -= 1.0f;
            return t * t * ((s + 1.0f) * t + s) + 1.0f;
        }
        case Ease::InOutBack: {
            const float k = s * 1.525f;
            t *= 2.0f;
            if (t < 1.0f) return 0.5f * (t * t * ((k + 1.0f) * t - k));
            t -= 2.0f;
            return 0.5f * (t * t * ((k + 1.0f) * t + k) + 2.0f);
        }

        case Ease::InBounce: return 1.0f - outBounce(1.0f - t);
        case Ease::OutBounce: return outBounce(t);
        case Ease::InOutBounce:
            // InBounce squeezed into the first half: t = 0.25 looks up outBounce(0.5) = 0.765625
            // and returns about 0.117.
            if (t < 0.5f) return (1.0f - outBounce(1.0f - t * 2.0f)) * 0.5f;
            return outBounce(t * 2.0f - 1.0f) * 0.5f + 0.5f;
    }
    return t;  // a value outside the enum: play it linearly rather than not at all
}

const std::array<EaseName, kEaseCount>& enumEntries(Ease) {
    // Rows must stay in enum order, because easeName uses the enum value as an index. A missing
    // row still compiles but leaves a null name at the end, which easeFromName would then compare
    // against.
    static constexpr std::array<EaseName, kEaseCount> kNames{{
        {Ease::Linear, "Linear"},
        {Ease::InSine, "InSine"},
        {Ease::OutSine, "OutSine"},
        {Ease::InOutSine, "InOutSine"},
        {Ease::InQuad, "InQuad"},
        {Ease::OutQuad, "OutQuad"},
        {Ease::InOutQuad, "InOutQuad"},
        {Ease::InCubic, "InCubic"},
        {Ease::OutCubic, "OutCubic"},
        {Ease::InOutCubic, "InOutCubic"},
        {Ease::InQuart, "InQuart"},
        {Ease::OutQuart, "OutQuart"},
        {Ease::InOutQuart, "InOutQuart"},
        {Ease::InQuint, "InQuint"},
        {Ease::OutQuint, "OutQuint"},
        {Ease::InOutQuint, "InOutQuint"},
        {Ease::InExpo, "InExpo"},
        {Ease::OutExpo, "OutExpo"},
        {Ease::InOutExpo, "InOutExpo"},
        {Ease::InCirc, "InCirc"},
        {Ease::OutCirc, "OutCirc"},
        {Ease::InOutCirc, "InOutCirc"},
        {Ease::InElastic, "InElastic"},
        {Ease::OutElastic, "OutElastic"},
        {Ease::InOutElastic, "InOutElastic"},
        {Ease::InBack, "InBack"},
        {Ease::OutBack, "OutBack"},
        {Ease::InOutBack, "InOutBack"},
        {Ease::InBounce, "InBounce"},
        {Ease::OutBounce, "OutBounce"},
        {Ease::InOutBounce, "InOutBounce"},
    }};
    return kNames;
}

std::optional<Ease> easeFromName(std::string_view name) {
    // Ease{} only selects the overload; its value is unused. The match is exact and
    // case-sensitive.
    for (const EaseName& n : enumEntries(Ease{}))
        if (name == n.name) return n.value;
    return std::nullopt;
}

const char* easeName(Ease e) {
    const auto& names = enumEntries(Ease{});
    const auto i = static_cast<size_t>(e);
    // The bounds check covers values cast from outside the enum; the "?" they yield is not a name
    // easeFromName accepts.
    return i < names.size() ? names[i].name : "?";
}

}  // namespace eng
