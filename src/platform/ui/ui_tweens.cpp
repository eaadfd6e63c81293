/*
 * Builds each tween from two captureless lambdas, a getter and a setter, passed to Tween::to with
 * the target, the end value and the duration. The lambdas receive the component as an argument, so
 * they hold no reference of their own to it.
 */
#include "platform/ui/ui_tweens.h"

#include "platform/ui/graphic.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace eng {

Tween UiTweens::fade(Graphic& graphic, float endAlpha, float duration) {
    return Tween::to(
        graphic, [](Graphic& g) { return g.alpha(); }, [](Graphic& g, float a) { g.setAlpha(a); }, endAlpha,
        duration);
}

Tween UiTweens::fillAmount(Image& image, float end, float duration) {
    return Tween::to(
        image, [](Image& i) { return i.fillAmount(); }, [](Image& i, float v) { i.setFillAmount(v); }, end,
        duration);
}

Tween UiTweens::anchoredPosition(RectTransform& rect, Vec2 end, float duration) {
    return Tween::to(
        rect, [](RectTransform& r) { return r.anchoredPosition(); },
        [](RectTransform& r, Vec2 v) { r.setAnchoredPosition(v); }, end, duration);
}

Tween UiTweens::sizeDelta(RectTransform& rect, Vec2 end, float duration) {
    return Tween::to(
        rect, [](RectTransform& r) { return r.sizeDelta(); }, [](RectTransform& r, Vec2 v) { r.setSizeDelta(v); },
        end, duration);
}

// All three axes are tweened, z included: an end of (x, y, 0) also takes the element's z to 0.
Tween UiTweens::move(RectTransform& rect, Vec3 end, float duration) {
    return Tween::to(
        rect, [](RectTransform& r) { return r.position(); }, [](RectTransform& r, Vec3 p) { r.setPosition(p); },
        end, duration);
}

}  // namespace eng
