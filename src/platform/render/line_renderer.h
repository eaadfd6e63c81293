#pragma once
// A polyline drawn as a flat ribbon of constant width that turns to face the
// camera, in one unlit colour (an alpha below 1 blends).
//
// Designer fields (JSON):
//   {"type": "LineRenderer", "fields": {"positions": [[0, 1, 0], [2, 1, 0]],
//    "width": 0.1, "color": "#FFFFFF", "useWorldSpace": true}}
// With useWorldSpace false the positions are in the entity's local space.
#include <tuple>
#include <vector>

#include "platform/base/math.h"
#include "platform/scene/component.h"
#include "platform/scene/fields.h"

namespace eng {

class LineRenderer : public Component {
public:
    std::vector<Vec3> positions;
    float width = 0.1f;  // world units
    Color color{1, 1, 1, 1};
    bool useWorldSpace = true;

    static constexpr auto fields() {
        return std::tuple{field("positions", &LineRenderer::positions), field("width", &LineRenderer::width).min(0),
                          field("color", &LineRenderer::color), field("useWorldSpace", &LineRenderer::useWorldSpace)};
    }

    // Joins the world's renderer, when there is one.
    void Awake() override;

    int positionCount() const { return static_cast<int>(positions.size()); }
    // Grows (with copies of the origin) or shrinks the list; growing past the
    // largest size seen allocates, setting it back and forth does not.
    void setPositionCount(int count);
    // Out-of-range indices are ignored (set) or give the origin (get).
    void SetPosition(int index, Vec3 p);
    Vec3 GetPosition(int index) const;
    // The point in world space.
    Vec3 worldPosition(int index) const;
};

}  // namespace eng
