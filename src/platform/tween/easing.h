#pragma once
// Easing: the standard Penner curves as one pure function of normalised time.
//
//   float k = eng::ease(eng::Ease::OutBack, 0.5f);   // 0 at t = 0, 1 at t = 1
//
// t is the fraction of the duration that has passed. It is clamped to [0, 1],
// so every curve starts at exactly 0 and ends at exactly 1; the result is not
// clamped (Back and Elastic overshoot, Bounce stays inside).
//
// Parameters, as the common tweening libraries share them:
// - Back: `overshootOrAmplitude` is the overshoot s of Penner's equations
//   (default 1.70158, about a 10% overshoot); InOutBack scales it by 1.525.
// - Elastic: the same parameter is the amplitude a. An amplitude below 1 acts
//   as 1 (Penner's a < |c| case), so the default 1.70158 gives a swing a bit
//   larger than Penner's own default of 1. `period` is in units of t (a
//   fraction of the duration); 0 picks Penner's defaults, 0.3 (0.45 for InOut).
//   Tweens take their period in seconds and convert it (platform/tween.h).
// - The other curves ignore both parameters.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace eng {

enum class Ease : uint8_t {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
};

inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;
inline constexpr float kDefaultOvershoot = 1.70158f;

// The curve at t in [0, 1] with the default parameters.
float ease(Ease e, float t);
// The curve with Back's overshoot / Elastic's amplitude and Elastic's period
// (fraction of the duration, 0 = default).
float ease(Ease e, float t, float overshootOrAmplitude, float period);

// Names as data files write them: exactly the enumerator, "OutBack".
struct EaseName {
    Ease value;
    const char* name;
};
// Every curve, in enum order. Found by argument-dependent lookup, this table
// also lets an Ease be a designer field (platform/field_io.h reads it by name).
const std::array<EaseName, kEaseCount>& enumEntries(Ease);
std::optional<Ease> easeFromName(std::string_view name);
const char* easeName(Ease e);

}  // namespace eng
