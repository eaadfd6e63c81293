/*
 * Turns game events into what the player sees during a level. Awake subscribes the handlers, and
 * level start, progress, upgrades and catches then arrive as events, while the upgrade buttons are
 * shown and hidden by a direct call. Money, costs and upgrade levels are read from the save and
 * level singletons at each update and not kept here. The upgradeTutorial flag joins the paths:
 * ShowTutorial sets it, and OnUpgrade clears it once no further button qualifies.
 */
#include "ui/hud.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "core/game_events.h"
#include "core/level_info.h"
#include "core/save_load_manager.h"
#include "platform/render/camera.h"
#include "platform/scene/world.h"
#include "player/player_controller.h"

namespace gs {

namespace {
int CurrentMoney() {
    SaveLoadManager* store = SaveLoadManager::Instance.get();
    return store ? store->playerData.currentMoney : 0;
}
// A cost of -1 means that there is nothing to buy. A missing LevelInfo gives the same value, so
// the buttons then read "MAX" and cannot be pressed.
int NextCost(UpgradeType type) {
    LevelInfo* level = LevelInfo::Instance.get();
    return level ? level->GetNextUpgradeCost(type) : -1;
}
int UpgradeLevel(UpgradeType type) {
    SaveLoadManager* store = SaveLoadManager::Instance.get();
    return store ? store->GetUpgrade(type) : 0;
}
}  // namespace

void Hud::Awake() {
    // The list's button references are filled in only once the whole file is
    // built, after the dictionary was first made from the list, so it is made
    // again now that they point at their buttons. A HUD built in code fills
    // the dictionary itself and leaves the list empty.
    if (!upgradeButtons.List().empty()) upgradeButtons.OnAfterDeserialize();

    canvas = getComponent<eng::Canvas>();
    if (eng::Canvas* c = canvas.get()) c->setEnabled(false);  // hidden until the level starts

    if (PlayerController* player = world().findObjectOfType<PlayerController>()) playerTransform = player->entityRef();

    if (ghostCaughtPopup) popupPool.Create(ghostCaughtPopup, kPrewarmedPopups, &entity());

    if (eng::Button* reload = reloadButton.get()) {
        reload->onClick.add<&Hud::ReloadSceneButton>(this);
        // Kept apart from reloadButton so that OnDestroy unhooks the button that was really
        // hooked, even if the public field has changed since.
        reloadListening_ = reloadButton;
    }

    // These events are reached without an instance and can outlast this HUD, so each add here
    // needs its matching remove in OnDestroy.
    GameEvents::OnLevelStarted.add<&Hud::OnLevelStarted>(this);
    GameEvents::OnLevelCompleted.add<&Hud::DisableCanvas>(this);
    GameEvents::OnLevelFailed.add<&Hud::DisableCanvas>(this);
    GameEvents::OnLevelProgress.add<&Hud::OnLevelProgress>(this);
    GameEvents::OnUpgrade.add<&Hud::OnUpgrade>(this);
    GameEvents::OnCaughtGhost.add<&Hud::OnCaughtGhost>(this);
}

void Hud::OnDestroy() {
    if (eng::Button* reload = reloadListening_.get()) reload->onClick.remove<&Hud::ReloadSceneButton>(this);
    reloadListening_ = nullptr;
    GameEvents::OnLevelStarted.remove<&Hud::OnLevelStarted>(this);
    GameEvents::OnLevelCompleted.remove<&Hud::DisableCanvas>(this);
    GameEvents::OnLevelFailed.remove<&Hud::DisableCanvas>(this);
    GameEvents::OnLevelProgress.remove<&Hud::OnLevelProgress>(this);
    GameEvents::OnUpgrade.remove<&Hud::OnUpgrade>(this);
    GameEvents::OnCaughtGhost.remove<&Hud::OnCaughtGhost>(this);
}

UpgradeButton* Hud::ButtonOf(UpgradeType type) const {
    const eng::Ref<UpgradeButton>* btn = upgradeButtons.Find(type);
    return btn ? btn->get() : nullptr;
}

void Hud::OnLevelStarted(int currentLevel) {
    // The buttons and the bar are reset before the canvas is enabled, so the HUD does not appear
    // with values from before.
    SetUpgradeButtonsVisible(false);
    OnLevelProgress(0);
    // Shown 1-based; widened so that the last level number still reads right.
    if (eng::Text* label = levelLabel.get())
        label->text = "LEVEL " + std::to_string(static_cast<int64_t>(currentLevel) + 1);
    if (eng::Canvas* c = canvas.get()) c->setEnabled(true);
}

void Hud::DisableCanvas(int /*currentLevel*/, int /*score*/) {
    if (eng::Canvas* c = canvas.get()) c->setEnabled(false);
}

void Hud::OnLevelProgress(float progress) {
    if (eng::Image* bar = levelProgress.get()) bar->setFillAmount(std::clamp(progress, 0.0f, 1.0f));
}

void Hud::UpdateUpgradeButtons() {
    for (const auto& [type, btn] : upgradeButtons) UpdateButton(type);
}

void Hud::UpdateButton(UpgradeType type) {
    const int cost = NextCost(type);
    bool interactable = false;
    std::string text;
    if (cost == -1) {
        text = "MAX";
    } else {
        text = std::to_string(cost);
        // Money equal to the cost is enough: 50 enables a button that costs 50, and 49 does not.
        interactable = CurrentMoney() >= cost;
    }
    if (UpgradeButton* btn = ButtonOf(type)) btn->UpdateUI(interactable, text);
}

void Hud::SetUpgradeButtonsVisible(bool visible) {
    // Text and state are brought up to date before the buttons appear; hiding them needs no
    // refresh.
    if (visible) UpdateUpgradeButtons();
    const bool tutorial = upgradeTutorial;
    for (const auto& [type, ref] : upgradeButtons) {
        UpgradeButton* btn = ref.get();
        if (!btn) continue;
        btn->entity().setActive(visible);
        if (!visible && tutorial) HideTutorial(*btn);
    }
    if (visible) {
        CheckForUpgradeTutorial(false);
    } else if (tutorial) {
        // The flag stays set on leaving, so hiding the buttons again repeats these steps with the
        // same result.
        if (eng::Entity* panel = backpackUI.get()) panel->setActive(true);
    }
}

bool Hud::CheckForUpgradeTutorial(bool forceUpgrade) {
    SaveLoadManager* store = SaveLoadManager::Instance.get();
    // Levels count from 0, so a value above 0 is past the first level.
    if (!store || store->playerData.currentLevel > 0) return false;

    int lowest = INT_MAX;
    for (const auto& [type, btn] : upgradeButtons) lowest = std::min(lowest, store->GetUpgrade(type));
    // Levels 1, 0 and 2 give a lowest of 0 and go on; 1, 1 and 2 give 1 and stop unless forced. An
    // empty list leaves INT_MAX and stops here too. A forced call still passes over upgrades above
    // level 0 in the loop below.
    if (lowest > 0 && !forceUpgrade) return false;

    const int money = store->playerData.currentMoney;
    for (const auto& [type, ref] : upgradeButtons) {
        if (UpgradeLevel(type) > 0) continue;
        const int cost = NextCost(type);
        if (cost == -1) continue;
        // Strictly more: with exactly the cost the button can be pressed, but
        // the tutorial does not point at it.
        if (money > cost) {
            // A missing button does not end the search; the next affordable upgrade in the list is
            // tried.
            if (UpgradeButton* btn = ref.get()) {
                ShowTutorial(*btn);
                return true;
            }
        }
    }
    return false;
}

void Hud::ShowTutorial(UpgradeButton& btn) {
    upgradeTutorial = true;
    if (eng::Entity* panel = backpackUI.get()) panel->setActive(false);
    if (eng::Entity* overlay = tutorialUI.get()) overlay->setActive(true);
    btn.ShowTutorial();
}

void Hud::HideTutorial(UpgradeButton& btn) {
    if (eng::Entity* overlay = tutorialUI.get()) overlay->setActive(false);
    btn.HideTutorial();
}

void Hud::OnUpgrade(UpgradeType type) {
    UpdateUpgradeButtons();
    if (!upgradeTutorial) return;
    // The old pointer is hidden before the next one is sought. In the other order, HideTutorial
    // would switch off the overlay that ShowTutorial had just switched on.
    if (UpgradeButton* btn = ButtonOf(type)) HideTutorial(*btn);
    if (CheckForUpgradeTutorial(true)) return;
    // No further button qualifies, so the tutorial ends, and later upgrades return at the flag
    // test above.
    upgradeTutorial = false;
    if (eng::Entity* panel = backpackUI.get()) panel->setActive(true);
}

void Hud::OnCaughtGhost(eng::Ref<Ghost> /*ghost*/) {
    eng::Entity* player = playerTransform.get();
    eng::Camera* cam = eng::Camera::main();
    // Without a player or a main camera there is no screen point, so the catch shows no pop-up.
    if (!player || !cam) return;
    const eng::Vec3 screenPoint = cam->WorldToScreenPoint(player->position() + eng::Vec3(0, kPopupHeight, 0));
    GhostCaughtPopup* popup = popupPool.GetObject();
    if (!popup) return;
    // Activation first: a pop-up's first activation runs its creation hook,
    // which finds the label that the animation needs.
    popup->entity().setActive(true);
    popup->StartAnimation(screenPoint, "+1");
}

void Hud::ReloadSceneButton() {
    // Raised before the reload is requested, so the listeners hear of the failure first.
    GameEvents::InvokeLevelFailedEvent();
    world().loadScene(0);
}

}  // namespace gs
