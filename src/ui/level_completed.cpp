/*
 * Runs the level completed screen from game events, with Awake and OnDestroy bracketing the
 * subscriptions. A level start zeroes the shared catch count and each catch raises it and rewrites
 * its label. Completion then enables the canvas and fills in the level and money labels.
 */
#include "ui/level_completed.h"

#include <string>

#include "core/game_events.h"
#include "platform/scene/world.h"
#include "ui/money_ui.h"

namespace gs {

void LevelCompleted::Awake() {
    canvas = getComponent<eng::Canvas>();
    // Only the canvas is switched off: the component stays subscribed, so catches are counted
    // while the screen is hidden.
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
    // Widened before adding 1, so index 2147483647 gives 2147483648 instead of overflowing int.
    if (eng::Text* label = currentLevelText.get())
        label->text = "Level " + std::to_string(static_cast<long long>(currentLevel) + 1) + "\nCompleted";
    SetupMoneyEarnedText();
}

// A scene without a money counter leaves the label as the scene gave it.
void LevelCompleted::SetupMoneyEarnedText() {
    // MoneyUI credits coins at the burst, so bursts worth 5 and 7 read "+12" even while a coin is
    // still flying.
    const MoneyUI* money = world().findObjectOfType<MoneyUI>();
    eng::Text* label = moneyEarnedLabel.get();
    if (money && label) label->text = "+" + std::to_string(money->moneyEarned);
}

void LevelCompleted::NextButton() { world().loadScene(0); }

}  // namespace gs
