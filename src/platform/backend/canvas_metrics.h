#pragma once
// The size of a web page's canvas and how its points map to the game's
// screen pixels. The page lays the canvas out in CSS pixels; the canvas draws
// at the device pixel ratio, so that a phone at ratio 3 gets three drawable
// pixels per CSS pixel, as the SDL window gets its drawable size on a
// high-density display. Pure arithmetic: the browser backend uses it, tests
// call it.
#include "platform/base/math.h"

namespace eng {

struct CanvasMetrics {
    double cssWidth = 0, cssHeight = 0;  // the canvas's layout box
    double devicePixelRatio = 1;

    // The drawing buffer's size: the CSS size at the device ratio, rounded,
    // at least one pixel.
    int pixelWidth() const;
    int pixelHeight() const;
    // Screen::pixelRatio: drawable pixels per CSS pixel, as SDL's drawable
    // size over the window size.
    float pixelRatio() const;
    // A point of a pointer event in whole CSS pixels from the canvas's
    // top-left corner, as screen pixels from the bottom-left (the centre of
    // the CSS pixel, as the SDL window maps window points).
    Vec2 toScreen(double cssX, double cssY) const;
    // Screen::width, height and pixelRatio from these metrics.
    void applyToScreen() const;

    bool operator==(const CanvasMetrics&) const = default;
};

}  // namespace eng
