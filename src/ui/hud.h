#pragma once
// The in-level HUD: the level number and a progress bar of ghosts caught, a
// pooled "+1" above the player for every catch, the three upgrade buttons
// that the upgrade zone shows and hides, the first level's upgrade tutorial,
// and a reload button that gives the level up and starts it again.
//
// The HUD is hidden until the level starts and hidden again when it is
// completed or failed. Its handlers give the same result when an event comes
// twice (the level-started event can: start button and first touch).
//
// Upgrade tutorial, first level only: entering the zone with more money than
// some upgrade's first cost (strictly more) while that upgrade is still at
// level 0 hides the backpack gauge's panel, shows the overlay and lifts that
// button above it with its pointer. Buying moves the pointer on to the next
// such upgrade, or ends the tutorial and brings the panel back; leaving the
// zone hides every pointer and the overlay and brings the panel back.
#include <tuple>

#include "core/player_data_fields.h"
#include "core/upgrade_type.h"
#include "platform/scene/assets.h"
#include "platform/scene/component.h"
#include "platform/scene/entity.h"
#include "platform/scene/fields.h"
#include "platform/scene/handle.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "ui/ghost_caught_popup.h"
#include "ui/upgrade_button.h"
#include "util/object_pool.h"
#include "util/s_dictionary.h"

namespace gs {

class Ghost;

class Hud : public eng::Component {
public:
    static constexpr int kPrewarmedPopups = 15;
    // Where a catch pop-up appears: this far above the player's position.
    static constexpr float kPopupHeight = 2;

    eng::Ref<eng::Text> levelLabel;        // "LEVEL {0}"
    eng::Ref<eng::Image> levelProgress;    // a filled image, 0..1
    SDictionary<UpgradeType, eng::Ref<UpgradeButton>> upgradeButtons;  // visited in list order
    eng::Ref<eng::Entity> tutorialUI;      // the tutorial's overlay
    eng::Template ghostCaughtPopup;        // carries a GhostCaughtPopup
    eng::Ref<eng::Entity> backpackUI;      // the backpack gauge's panel, hidden during the tutorial
    eng::Ref<eng::Button> reloadButton;    // calls ReloadSceneButton when pressed
    ObjectPool<GhostCaughtPopup> popupPool;
    eng::Ref<eng::Entity> playerTransform;  // the PlayerController's entity
    eng::Ref<eng::Canvas> canvas;           // on the HUD's own entity; enabled shows the HUD
    bool upgradeTutorial = false;           // the tutorial has been shown in this scene

    static constexpr auto fields() {
        return std::tuple{eng::field("levelLabel", &Hud::levelLabel),
                          eng::field("levelProgress", &Hud::levelProgress),
                          eng::field("upgradeButtons", &Hud::upgradeButtons),
                          eng::field("tutorialUI", &Hud::tutorialUI),
                          eng::field("ghostCaughtPopup", &Hud::ghostCaughtPopup),
                          eng::field("backpackUI", &Hud::backpackUI),
                          eng::field("reloadButton", &Hud::reloadButton),
                          eng::state("playerTransform", &Hud::playerTransform),
                          eng::state("canvas", &Hud::canvas),
                          eng::state("upgradeTutorial", &Hud::upgradeTutorial)};
    }

    void Awake() override;
    void OnDestroy() override;

    // Event handlers.
    void OnLevelStarted(int currentLevel);
    void DisableCanvas(int currentLevel, int score);
    void OnLevelProgress(float progress);
    void OnUpgrade(UpgradeType type);
    void OnCaughtGhost(eng::Ref<Ghost> ghost);

    // Called by the upgrade zone: true when the player enters, false when the player leaves.
    void SetUpgradeButtonsVisible(bool visible);
    void UpdateUpgradeButtons();
    // Cost or "MAX", and interactable while the money covers the cost.
    void UpdateButton(UpgradeType type);

    // The tutorial's decision; true when it now points at a button.
    bool CheckForUpgradeTutorial(bool forceUpgrade);
    void ShowTutorial(UpgradeButton& btn);
    void HideTutorial(UpgradeButton& btn);

    // The reload button: raises the level-failed event, then reloads scene 0.
    void ReloadSceneButton();

private:
    UpgradeButton* ButtonOf(UpgradeType type) const;
    eng::Ref<eng::Button> reloadListening_;  // the button ReloadSceneButton was added to
};

}  // namespace gs
