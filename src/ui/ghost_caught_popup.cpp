#include "ui/ghost_caught_popup.h"

#include "platform/scene/entity.h"
#include "platform/tween/tween.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_tweens.h"

namespace gs {

void GhostCaughtPopup::Awake() { label = getComponent<eng::Text>(); }

void GhostCaughtPopup::StartAnimation(eng::Vec3 position, const std::string& text) {
    eng::Text* t = label.get();
    if (!t) return;
    eng::RectTransform* rect = t->rectTransform();
    if (!rect) return;
    // Placed and raised through the layout: the layout pass writes the
    // element's entity position from its anchored position on every draw, so
    // a rise written to the entity itself would be undone in the next frame.
    rect->setPosition(position);
    t->text = text;
    eng::UiTweens::fade(*t, 1, kFadeInTime);
    const float endY = rect->anchoredPosition().y + kRise;
    eng::Tween::to(
        *rect, [](eng::RectTransform& r) { return r.anchoredPosition().y; },
        [](eng::RectTransform& r, float y) { r.setAnchoredPosition({r.anchoredPosition().x, y}); }, endY, kRiseTime)
        .setEase(eng::Ease::OutBack);
    // The scale is not reset first: the first use grows from the template's
    // scale, later ones start at 1.
    eng::Tween::scale(t->entity(), 1, kRiseTime)
        .setEase(eng::Ease::OutBack)
        .setTarget(eng::TweenTarget(*this))
        .onComplete([self = eng::Ref<GhostCaughtPopup>(this)] {
            if (GhostCaughtPopup* p = self.get()) p->OnAnimationComplete();
        });
}

void GhostCaughtPopup::OnAnimationComplete() {
    eng::Text* t = label.get();
    if (!t) return;
    eng::UiTweens::fade(*t, 0, kFadeOutTime).onComplete([text = eng::Ref<eng::Text>(t)] {
        if (eng::Text* done = text.get()) done->entity().setActive(false);
    });
}

}  // namespace gs
