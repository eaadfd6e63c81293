/*
 * Enables its canvas when the level-failed event arrives and loads scene 0 when retry is pressed.
 * Both subscriptions are made with this object's pointer, so OnDestroy has to remove the same
 * pairs that Awake added.
 */
#include "ui/game_over_ui.h"

#include "core/game_events.h"
#include "platform/scene/world.h"

namespace gs {

void GameOverUI::Awake() {
    canvas = getComponent<eng::Canvas>();
    if (eng::Canvas* c = canvas.get()) c->setEnabled(false);
    GameEvents::OnLevelFailed.add<&GameOverUI::EnableCanvas>(this);
    if (eng::Button* b = retryButton.get()) b->onClick.add<&GameOverUI::RetryButton>(this);
}

void GameOverUI::OnDestroy() {
    GameEvents::OnLevelFailed.remove<&GameOverUI::EnableCanvas>(this);
    if (eng::Button* b = retryButton.get()) b->onClick.remove<&GameOverUI::RetryButton>(this);
}

void GameOverUI::EnableCanvas(int /*currentLevel*/, int /*score*/) {
    if (eng::Canvas* c = canvas.get()) c->setEnabled(true);
}

void GameOverUI::RetryButton() { world().loadScene(0); }

}  // namespace gs
