#pragma once
// Frame, fixed and unscaled time, set by the frame loop before any hook runs.
namespace eng {

struct Time {
    static inline float deltaTime = 1.0f / 60.0f;          // scaled frame time, seconds
    static inline float unscaledDeltaTime = 1.0f / 60.0f;  // real (or fixed headless) frame time
    static inline float fixedDeltaTime = 0.02f;            // physics step
    static inline float timeScale = 1.0f;
    static inline double time = 0.0;           // scaled seconds since the run began
    static inline double unscaledTime = 0.0;
    static inline long long frameCount = 0;    // frames begun since the run began
    static inline bool inFixedStep = false;    // true while physics-step hooks run
};

}  // namespace eng
