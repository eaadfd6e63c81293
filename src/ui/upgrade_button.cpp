#include "ui/upgrade_button.h"

#include "core/game_events.h"
#include "platform/scene/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic_raycaster.h"
#include "ui/hud.h"

namespace gs {

eng::Button* UpgradeButton::FindButton() {
    if (!button) button = getComponent<eng::Button>();
    return button.get();
}

void UpgradeButton::Awake() {
    hud = getComponentInParent<Hud>();
    if (eng::Button* b = FindButton()) {
        b->onClick.add<&UpgradeButton::OnClick>(this);
        listening_ = button;
    }
}

void UpgradeButton::OnDestroy() {
    // The listener comes off the button it was put on, even if `button` was
    // pointed elsewhere since.
    if (eng::Button* b = listening_.get()) b->onClick.remove<&UpgradeButton::OnClick>(this);
    listening_ = nullptr;
}

void UpgradeButton::OnClick() {
    if (GameEvents::OnTryBuyUpgrade.count() > 0) GameEvents::OnTryBuyUpgrade.raise(type);
}

void UpgradeButton::UpdateUI(bool interactable, const std::string& text) {
    if (eng::Button* b = FindButton()) b->setInteractable(interactable);
    if (eng::Text* t = label.get()) t->text = text;
}

void UpgradeButton::ShowTutorial() {
    eng::Entity& e = entity();
    // A show while an earlier one still stands (another upgrade was bought
    // while the tutorial pointed here) reuses what that show added, so the
    // button never carries two canvases or two hit-testers.
    eng::Canvas* own = e.getComponent<eng::Canvas>();
    if (!own) own = &e.addComponent<eng::Canvas>();
    own->overrideSorting = true;
    own->sortingOrder = kTutorialSortingOrder;
    if (!e.getComponent<eng::GraphicRaycaster>()) e.addComponent<eng::GraphicRaycaster>();
    if (eng::Entity* pointer = tutorialUI.get()) pointer->setActive(true);
}

void UpgradeButton::HideTutorial() {
    eng::Entity& e = entity();
    eng::World& w = world();
    // At once rather than at the end of the frame, so that a show later in the
    // same frame (leaving and entering the zone, a purchase that moves the
    // tutorial on) finds the button bare. The hit-tester goes first: it works
    // on the canvas.
    if (eng::GraphicRaycaster* hitTester = e.getComponent<eng::GraphicRaycaster>()) w.destroyImmediate(*hitTester);
    if (eng::Canvas* own = e.getComponent<eng::Canvas>()) w.destroyImmediate(*own);
    if (eng::Entity* pointer = tutorialUI.get()) pointer->setActive(false);
}

}  // namespace gs
