/*
 * Acts out touch gestures by tweening a hand, a ring and a line, whose images are looked up once
 * in Awake. Press and Release are the building blocks: Tap runs them back to back, and Drag puts a
 * slide between them. Press, Release and Move start their tweens together, then await a single one
 * that the others do not outlast. An unset rectangle or image is skipped.
 */
#include "ui/virtual_hand.h"

#include <cmath>

#include "platform/scene/entity.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_tweens.h"

namespace gs {

namespace {
void setImageEnabled(const eng::Ref<eng::Image>& image, bool on) {
    if (eng::Image* i = image.get()) i->setEnabled(on);
}

void setScale(const eng::Ref<eng::RectTransform>& rect, float s) {
    if (eng::RectTransform* r = rect.get()) r->entity().setLocalScale({s, s, s});
}

// A fade of zero length: the alpha is set when tweens next run, in order with
// the other tweens made now.
void snapAlpha(const eng::Ref<eng::Image>& image, float alpha) {
    if (eng::Image* i = image.get()) eng::UiTweens::fade(*i, alpha, 0);
}

// Scale tweens are started on the entity, position and size tweens on the rectangle, and fades on
// the image, so all three targets must be killed.
void killTweensOf(const eng::Ref<eng::RectTransform>& rect, const eng::Ref<eng::Image>& image) {
    eng::TweenSystem* tweens = eng::Tweens::find();
    if (!tweens) return;
    if (eng::RectTransform* r = rect.get()) {
        tweens->kill(eng::TweenTarget(r->entity()));
        tweens->kill(eng::TweenTarget(*r));
    }
    if (eng::Image* i = image.get()) tweens->kill(eng::TweenTarget(*i));
}
}  // namespace

// The images must be found before the switching off below can reach them. The hand's own image
// keeps its state.
void VirtualHand::Awake() {
    handImage = eng::Ref<eng::Image>(hand ? hand->getComponent<eng::Image>() : nullptr);
    tapImage = eng::Ref<eng::Image>(tap ? tap->getComponent<eng::Image>() : nullptr);
    lineImage = eng::Ref<eng::Image>(line ? line->getComponent<eng::Image>() : nullptr);
    setScale(tap, 0);
    setImageEnabled(tapImage, false);
    setImageEnabled(lineImage, false);
}

eng::Vec2 VirtualHand::AnchoredPosition() const { return hand ? hand->anchoredPosition() : eng::Vec2(0, 0); }

void VirtualHand::Show() { setImageEnabled(handImage, true); }

void VirtualHand::Hide() {
    killTweensOf(hand, handImage);
    setImageEnabled(handImage, false);
    killTweensOf(tap, tapImage);
    setImageEnabled(tapImage, false);
    killTweensOf(line, lineImage);
    setImageEnabled(lineImage, false);
}

void VirtualHand::Teleport(eng::Vec2 anchoredPosition) {
    if (eng::RectTransform* h = hand.get()) h->setAnchoredPosition(anchoredPosition);
}

eng::Task VirtualHand::Tap() {
    co_await Press();
    co_await Release(0);
}

eng::Task VirtualHand::Press() {
    // Back to zero, since an earlier gesture leaves the ring at full size.
    setScale(tap, 0);
    snapAlpha(tapImage, 1);
    setImageEnabled(tapImage, true);
    if (eng::RectTransform* h = hand.get())
        eng::Tween::scale(h->entity(), eng::Vec3(0.8f), 0.3f).setEase(eng::Ease::InOutCubic);
    eng::Tween ring;
    if (eng::RectTransform* t = tap.get())
        ring = eng::Tween::scale(t->entity(), eng::Vec3(1.0f), 0.3f).setEase(eng::Ease::OutBack).setDelay(0.2f);
    // The ring ends last: 0.2 delay plus 0.3 growth is 0.5 s, while the hand has shrunk after 0.3
    // s.
    co_await eng::waitForTween(ring);
}

eng::Task VirtualHand::Release(float delay) {
    // Sets the pressed pose outright, so Release also works without a Press before it.
    setScale(hand, 0.8f);
    setScale(tap, 1);
    snapAlpha(tapImage, 1);
    setImageEnabled(tapImage, true);
    if (eng::Image* i = tapImage.get())
        eng::UiTweens::fade(*i, 0, 0.3f).setEase(eng::Ease::InOutCubic).setDelay(delay);
    eng::Tween grow;
    if (eng::RectTransform* h = hand.get())
        grow = eng::Tween::scale(h->entity(), eng::Vec3(1.0f), 0.3f).setEase(eng::Ease::InOutCubic).setDelay(delay);
    // The fade has the same delay and length, so the ring is transparent by the time its image
    // goes off.
    co_await eng::waitForTween(grow);
    setImageEnabled(tapImage, false);
}

eng::Task VirtualHand::Move(eng::Vec2 destination, float time) {
    eng::Tween move;
    if (eng::RectTransform* h = hand.get())
        move = eng::UiTweens::anchoredPosition(*h, destination, time).setEase(eng::Ease::InOutCubic);
    co_await eng::waitForTween(move);
}

eng::Task VirtualHand::Drag(float angle, float amount, float time) {
    // Degrees to radians. Angle 90 with amount 100 puts the destination 100 units above the hand.
    const float a = angle * 0.017453292f;
    const eng::Vec2 destination = AnchoredPosition() + eng::Vec2(std::cos(a), std::sin(a)) * amount;
    if (eng::RectTransform* l = line.get()) {
        // Zero width keeps the trail unseen during the press; its height is kept as the thickness.
        l->setSizeDelta({0, l->sizeDelta().y});
        l->entity().setRotation(eng::quatFromEuler({0, 0, angle}));
    }
    setImageEnabled(lineImage, true);
    if (eng::RectTransform* l = line.get())
        if (eng::RectTransform* h = hand.get()) l->setPosition(h->position());
    co_await Press();
    eng::Tween slide;
    if (eng::RectTransform* h = hand.get())
        slide = eng::UiTweens::anchoredPosition(*h, destination, time).setEase(eng::Ease::InOutCubic);
    // Same time and easing as the slide, so the trail's length matches the distance the hand has
    // covered.
    if (eng::RectTransform* l = line.get())
        eng::UiTweens::sizeDelta(*l, {amount, l->sizeDelta().y}, time).setEase(eng::Ease::InOutCubic);
    co_await eng::waitForTween(slide);
    co_await Release(0);
    setImageEnabled(lineImage, false);
}

}  // namespace gs
