#pragma once
// Graphic: the base of everything an interface draws (Image, Text). A graphic
// fills its RectTransform's rect; its colour (alpha included) is multiplied by a
// tint that buttons use to look dimmed. raycastTarget graphics take pointer
// presses (see GraphicRaycaster).
//
// Adding a graphic adds a RectTransform to its entity if it has none.
#include <tuple>
#include <vector>

#include "platform/base/math.h"
#include "platform/render/ui_draw_list.h"
#include "platform/scene/component.h"
#include "platform/scene/fields.h"

namespace eng {

class RectTransform;

class Graphic : public Component {
public:
    Color color;
    bool raycastTarget = true;

    // The fields every graphic has, declared once. Image's table starts with
    // fields(); Text's places the two apart, where its dump has always had them.
    static constexpr auto colorField() { return field("color", &Graphic::color); }
    static constexpr auto raycastTargetField() { return field("raycastTarget", &Graphic::raycastTarget); }
    static constexpr auto fields() { return std::tuple{colorField(), raycastTargetField()}; }

    void Awake() override;

    float alpha() const { return color.a; }
    void setAlpha(float a) { color.a = a; }

    // Multiplied into the colour when drawn; white by default. Owned by whatever
    // drives the look (a Button); game code sets `color`.
    Color tint() const { return tint_; }
    void setTint(Color c) { tint_ = c; }
    // What is drawn: colour × tint.
    Color drawColor() const;

    RectTransform* rectTransform() const;

    // Appends this graphic's quads, in screen pixels, in drawing order.
    virtual void populate(std::vector<UiQuad>& out) = 0;
    // True when a pointer at `screenPoint` hits this graphic (inside its rect,
    // rotation and scale accounted for). Ignores raycastTarget and enabled.
    bool containsScreenPoint(Vec2 screenPoint) const;

protected:
    // How the element's own units land on the screen: from its entity's world
    // transform (rotations about z only; a tilted element is drawn flat).
    struct ScreenMapping {
        Vec2 origin;   // the pivot's screen point
        Vec2 axisX;    // screen pixels per local unit along the element's x
        Vec2 axisY;
        float scaleX;  // |axisX|
        float scaleY;
        float rotation;  // radians, counter-clockwise
        Vec2 toScreen(Vec2 local) const { return origin + axisX * local.x + axisY * local.y; }
    };
    ScreenMapping screenMapping() const;

private:
    Color tint_;
};

}  // namespace eng
