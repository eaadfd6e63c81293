#pragma once
// An axis-aligned rectangle in some element's own units: a corner (the minimum
// x and y, which is the bottom-left corner since y is up) and a size.
#include "platform/base/math.h"

namespace eng {

struct Rect {
    float x = 0;  // xMin
    float y = 0;  // yMin
    float width = 0;
    float height = 0;

    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 size() const { return {width, height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Edges count as inside, so that adjacent elements leave no gap between them.
    bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace eng
