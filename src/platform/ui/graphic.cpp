#include "platform/ui/graphic.h"

#include <cmath>

#include "platform/scene/entity.h"
#include "platform/scene/type_registry.h"
#include "platform/scene/world.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rect_transform_utility.h"

namespace eng {

void Graphic::Awake() {
    // addComponentOfType rather than addComponent: the creation walk that is
    // running reaches the new RectTransform next, in component order, so its
    // Awake does not overtake this entity's other components or its children.
    if (!getComponent<RectTransform>())
        world().addComponentOfType(entity(), TypeRegistry::componentType<RectTransform>());
}

Color Graphic::drawColor() const {
    return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a};
}

RectTransform* Graphic::rectTransform() const { return getComponent<RectTransform>(); }

bool Graphic::containsScreenPoint(Vec2 screenPoint) const {
    RectTransform* rt = rectTransform();
    return rt && RectTransformUtility::RectangleContainsScreenPoint(*rt, screenPoint, nullptr);
}

Graphic::ScreenMapping Graphic::screenMapping() const {
    const Mat4 m = entity().localToWorldMatrix();
    ScreenMapping s;
    s.origin = Vec2(m[3]);
    s.axisX = Vec2(m[0]);
    s.axisY = Vec2(m[1]);
    s.scaleX = glm::length(s.axisX);
    s.scaleY = glm::length(s.axisY);
    s.rotation = std::atan2(s.axisX.y, s.axisX.x);
    return s;
}

}  // namespace eng
