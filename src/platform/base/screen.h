#pragma once
// The size of the drawable area in pixels (the window's, or the offscreen
// target's in headless runs). Screen points have their origin bottom-left.
namespace eng {

struct Screen {
    static inline int width = 540;
    static inline int height = 960;
    // Drawable pixels per window point (2 on a high-density display).
    static inline float pixelRatio = 1.0f;
};

}  // namespace eng
