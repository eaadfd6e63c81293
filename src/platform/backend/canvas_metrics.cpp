/*
 * Rounds the CSS box times the device ratio to whole pixels, then takes the scales from that
 * rounded size, so Screen and pointer positions agree with the buffer.
 */
#include "platform/backend/canvas_metrics.h"

#include <algorithm>
#include <cmath>

#include "platform/base/screen.h"

namespace eng {

namespace {
int pixels(double css, double ratio) {
    const double ratioOrOne = ratio > 0 ? ratio : 1.0;
    return std::max(1, static_cast<int>(std::lround(css * ratioOrOne)));
}
}  // namespace

int CanvasMetrics::pixelWidth() const { return pixels(cssWidth, devicePixelRatio); }
int CanvasMetrics::pixelHeight() const { return pixels(cssHeight, devicePixelRatio); }

float CanvasMetrics::pixelRatio() const {
    return cssWidth > 0 ? static_cast<float>(pixelWidth() / cssWidth) : 1.0f;
}

Vec2 CanvasMetrics::toScreen(double cssX, double cssY) const {
    // Each side is rounded separately, so the two scales can differ slightly; an empty side uses 1
    // to avoid dividing by zero.
    const double sx = cssWidth > 0 ? pixelWidth() / cssWidth : 1.0;
    const double sy = cssHeight > 0 ? pixelHeight() / cssHeight : 1.0;
    // In a 100x200 box at ratio 3, (0, 0) becomes (1.5, 598.5).
    return {static_cast<float>((cssX + 0.5) * sx), static_cast<float>(pixelHeight() - (cssY + 0.5) * sy)};
}

void CanvasMetrics::applyToScreen() const {
    Screen::width = pixelWidth();
    Screen::height = pixelHeight();
    Screen::pixelRatio = pixelRatio();
}

}  // namespace eng
