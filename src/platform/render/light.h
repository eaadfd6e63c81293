#pragma once
// A directional light, shining along its entity's +z, with the ambient colour
// that lights every surface from all sides. The renderer uses the first
// active, enabled light; a scene without one is drawn in its plain colours.
//
// Designer fields (JSON):
//   {"type": "Light", "fields": {"color": "#FFF4E0", "intensity": 1,
//    "ambientColor": [0.4, 0.42, 0.48]}}
#include <tuple>

#include "platform/base/math.h"
#include "platform/scene/component.h"
#include "platform/scene/fields.h"

namespace eng {

class Light : public Component {
public:
    Color color{1, 1, 1, 1};
    float intensity = 1;
    Color ambientColor{0.4f, 0.4f, 0.4f, 1};

    static constexpr auto fields() {
        return std::tuple{field("color", &Light::color), field("intensity", &Light::intensity).min(0),
                          field("ambientColor", &Light::ambientColor)};
    }

    // Joins the world's renderer, when there is one.
    void Awake() override;
    // Shows the light's direction while debug drawing is on.
    void OnDrawGizmos() override;

    // The direction the light travels, in world space.
    Vec3 direction() const;
};

}  // namespace eng
