#include "ui/level_completed.h"

#include <string>

#include "core/game_events.h"
#include "platform/scene/world.h"

// The money counter is being written beside this screen; until it is part of
// the game, a completed level shows the money label as the scene gave it.
#if __has_include("ui/money_ui.h")
#include "ui/money_ui.h"
#define GS_HAS_MONEY_UI 1
#else
#define GS_HAS_MONEY_UI 0
#endif

namespace gs {

void LevelCompleted::Awake() {
    canvas = getComponent<eng::Canvas>();
    if (eng::Canvas* c = canvas.get()) c->setEnabled(false);
    GameEvents::OnLevelStarted.add<&LevelCompleted::OnLevelStarted>(this);
    GameEvents::OnLevelCompleted.add<&LevelCompleted::OnLevelCompleted>(this);
    GameEvents::OnCaughtGhost.add<&LevelCompleted::OnCaughtGhost>(this);
    if (eng::Button* b = nextButton.get()) b->onClick.add<&LevelCompleted::NextButton>(this);
}

void LevelCompleted::OnDestroy() {
    GameEvents::OnLevelStarted.remove<&LevelCompleted::OnLevelStarted>(this);
    GameEvents::OnLevelCompleted.remove<&LevelCompleted::OnLevelCompleted>(this);
    GameEvents::OnCaughtGhost.remove<&LevelCompleted::OnCaughtGhost>(this);
    if (eng::Button* b = nextButton.get()) b->onClick.remove<&LevelCompleted::NextButton>(this);
}

void LevelCompleted::OnLevelStarted(int /*currentLevel*/) { ghostsCaught = 0; }

void LevelCompleted::OnCaughtGhost(eng::Ref<Ghost> /*ghost*/) {
    ghostsCaught += 1;
    if (eng::Text* label = ghostCaughtLabel.get()) label->text = std::to_string(ghostsCaught);
}

void LevelCompleted::OnLevelCompleted(int currentLevel, int /*score*/) {
    if (eng::Canvas* c = canvas.get()) c->setEnabled(true);
    if (eng::Text* label = currentLevelText.get())
        label->text = "Level " + std::to_string(currentLevel + 1) + "\nCompleted";
    SetupMoneyEarnedText();
}

void LevelCompleted::SetupMoneyEarnedText() {
#if GS_HAS_MONEY_UI
    const MoneyUI* money = world().findObjectOfType<MoneyUI>();
    eng::Text* label = moneyEarnedLabel.get();
    if (money && label) label->text = "+" + std::to_string(money->moneyEarned);
#endif
}

void LevelCompleted::NextButton() { world().loadScene(0); }

}  // namespace gs
