#pragma once
// One upgrade button of the HUD: pressing it asks for its upgrade to be bought
// (the player controller checks the cost and buys); the HUD writes its cost or
// "MAX" and whether it can be pressed. During the first level's upgrade
// tutorial the button is lifted above the tutorial overlay on a canvas of its
// own and shows its pointer.
#include <string>
#include <tuple>

#include "core/player_data_fields.h"
#include "core/upgrade_type.h"
#include "platform/scene/component.h"
#include "platform/scene/entity.h"
#include "platform/scene/fields.h"
#include "platform/scene/handle.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace gs {

class Hud;

class UpgradeButton : public eng::Component {
public:
    // Drawing order of a button that the tutorial points at: above the HUD's
    // canvas and its overlay, below the level screens.
    static constexpr int kTutorialSortingOrder = 5;

    eng::Ref<eng::Button> button;           // the pressable control; its own entity's when unset
    UpgradeType type = UpgradeType::SuckRadius;
    eng::Ref<eng::Text> label;              // the cost, or "MAX"
    eng::Ref<eng::Entity> tutorialUI;       // this button's tutorial pointer
    eng::Ref<Hud> hud;                      // found on the entity or above it at creation

    static constexpr auto fields() {
        return std::tuple{eng::field("button", &UpgradeButton::button), eng::field("type", &UpgradeButton::type),
                          eng::field("label", &UpgradeButton::label),
                          eng::field("tutorialUI", &UpgradeButton::tutorialUI),
                          eng::state("hud", &UpgradeButton::hud)};
    }

    void Awake() override;
    void OnDestroy() override;

    // The press listener: asks for this button's upgrade (GameEvents::OnTryBuyUpgrade).
    void OnClick();
    void UpdateUI(bool interactable, const std::string& text);
    // Lifts the button above the overlay (a canvas of its own, sorting order 5,
    // with a hit-tester so that it still takes presses) and shows its pointer.
    // Showing again while it is shown changes nothing.
    void ShowTutorial();
    // Drops the canvas and hit-tester again and hides the pointer; a button
    // that has neither is left as it is.
    void HideTutorial();

private:
    eng::Button* FindButton();
    eng::Ref<eng::Button> listening_;  // the button OnClick was added to
};

}  // namespace gs
