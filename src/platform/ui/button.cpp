/*
 * Keeps a graphic's tint in step with the interactable flag and turns pointer clicks into onClick.
 * Awake and both setters end in applyLook(), which records the tinted graphic in tinted_ so that
 * the tint can be taken off later.
 */
#include "platform/ui/button.h"

#include "platform/scene/entity.h"
#include "platform/ui/graphic.h"

namespace eng {

void Button::Awake() {
    if (!targetGraphic_) targetGraphic_ = Ref<Graphic>(getComponent<Graphic>());
    applyLook();
}

void Button::OnDestroy() {
    if (Graphic* g = tinted_.get()) g->setTint(Color{});
    tinted_ = nullptr;
}

void Button::setInteractable(bool on) {
    interactable_ = on;
    applyLook();
}

void Button::setTargetGraphic(Graphic* g) {
    targetGraphic_ = Ref<Graphic>(g);
    applyLook();
}

void Button::applyLook() {
    Graphic* g = targetGraphic_.get();
    // Switching from graphic A to B resets A first; otherwise A would stay dimmed.
    if (Graphic* old = tinted_.get(); old && old != g) old->setTint(Color{});
    tinted_ = Ref<Graphic>(g);
    if (g) g->setTint(interactable_ ? Color{} : disabledColor_);
}

void Button::OnPointerClick(PointerEventData& /*eventData*/) {
    if (!interactable_ || !isActiveAndEnabled()) return;
    onClick.raise();
}

}  // namespace eng
