#pragma once
// Tween shortcuts for interface elements. Each tween targets the component it
// animates: it dies with it, and TweenSystem::kill(component) finds it. They
// go through the components' setters, so layout and clamping hold on every
// frame (a fill never leaves 0..1; children follow a moving or resizing parent).
//
//   eng::UiTweens::fade(panelImage, 0, 0.25f).onComplete([this] { ... });
//   eng::UiTweens::anchoredPosition(popup, {0, 0}, 0.4f).setEase(eng::Ease::OutBack);
#include "platform/base/math.h"
#include "platform/tween/tween.h"

namespace eng {

class Graphic;
class Image;
class RectTransform;

struct UiTweens {
    // The colour's alpha of an Image or a Text.
    static Tween fade(Graphic& graphic, float endAlpha, float duration);
    static Tween fillAmount(Image& image, float end, float duration);
    static Tween anchoredPosition(RectTransform& rect, Vec2 end, float duration);
    static Tween sizeDelta(RectTransform& rect, Vec2 end, float duration);
    // The pivot's world (screen) point, through RectTransform::setPosition, so
    // the layout keeps the element where the tween puts it.
    static Tween move(RectTransform& rect, Vec3 end, float duration);
};

}  // namespace eng
