/*
 * Turns a segment count into a unit-circle outline, unless vertices were given.
 */
#include "platform/rope/rope_section.h"

#include <algorithm>
#include <cmath>

namespace eng {

void RopeSection::OnAfterDeserialize() {
    if (!vertices.empty()) return;
    segments = std::max(segments, 3);
    vertices.reserve(static_cast<size_t>(segments));
    for (int i = 0; i < segments; ++i) {
        // The last point stops one step short of a full turn, 270 degrees for 4 segments, so none
        // repeats.
        const float a = 6.2831853f * float(i) / float(segments);
        vertices.emplace_back(std::cos(a), std::sin(a));
    }
}

RopeSection RopeSection::Circle(int segments) {
    RopeSection s;
    s.segments = segments;
    s.OnAfterDeserialize();
    return s;
}

}  // namespace eng
