#pragma once
// The cross-section an ExtrudedRopeRenderer sweeps along a rope: a closed
// outline of unit size (radius 1), counter-clockwise in its own (x, y) plane,
// x along the sweep's normal and y along its binormal. A design asset, or made
// in code:
//
//   design/rope/round.json: {"type": "RopeSection", "fields": {"segments": 8}}
//   {"type": "RopeSection", "fields": {"vertices": [[1, 0], [0, 1], [-1, 0], [0, -1]]}}
//
// Without `vertices`, the outline is a circle of `segments` points (at least 3).
#include <tuple>
#include <vector>

#include "platform/base/math.h"
#include "platform/scene/fields.h"

namespace eng {

struct RopeSection {
    int segments = 8;
    std::vector<Vec2> vertices;

    static constexpr auto fields() {
        return std::tuple{field("segments", &RopeSection::segments).min(3), field("vertices", &RopeSection::vertices)};
    }
    void OnAfterDeserialize();

    static RopeSection Circle(int segments);
    int vertexCount() const { return static_cast<int>(vertices.size()); }
};

}  // namespace eng
