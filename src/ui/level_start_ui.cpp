#include "ui/level_start_ui.h"

#include <string>

#include "core/game_events.h"
#include "core/save_load_manager.h"
#include "platform/scene/entity.h"

namespace gs {

void LevelStartUI::Awake() {
    canvas = getComponent<eng::Canvas>();
    if (eng::Canvas* c = canvas.get()) c->setEnabled(true);
    const SaveLoadManager* store = SaveLoadManager::Instance.get();
    const int level = store ? store->playerData.currentLevel : 0;
    if (eng::Text* label = levelLabel.get()) label->text = "LEVEL " + std::to_string(static_cast<long long>(level) + 1);
    hand = getComponent<VirtualHand>();
    if (VirtualHand* h = hand.get()) startingPos = h->AnchoredPosition();
    if (eng::Button* b = startButton.get()) b->onClick.add<&LevelStartUI::StartButton>(this);
    GameEvents::OnLevelStarted.add<&LevelStartUI::OnLevelStarted>(this);
}

void LevelStartUI::Start() { ShowDragTutorial(); }

void LevelStartUI::OnDestroy() {
    if (eng::Button* b = startButton.get()) b->onClick.remove<&LevelStartUI::StartButton>(this);
    GameEvents::OnLevelStarted.remove<&LevelStartUI::OnLevelStarted>(this);
}

void LevelStartUI::ShowDragTutorial() {
    stopAllCoroutines();
    startCoroutine(DragTutorialCo());
}

void LevelStartUI::StartButton() {
    if (eng::Canvas* c = canvas.get()) c->setEnabled(false);
    // The press that a button takes never reaches the joystick, so it is no
    // first touch; but a level started before (a touch that came first, a
    // second press in the frame the screen hides) must not report a second start.
    if (levelStarted_) return;
    GameEvents::InvokeLevelStartedEvent();
}

void LevelStartUI::OnLevelStarted(int /*level*/) {
    levelStarted_ = true;
    stopAllCoroutines();
    if (VirtualHand* h = hand.get()) h->Hide();
    if (eng::Canvas* c = canvas.get()) c->setEnabled(false);
}

eng::Task LevelStartUI::DragTutorialCo() {
    if (VirtualHand* h = hand.get()) {
        h->Hide();
        h->Show();
    }
    // The hand is looked up again after every wait rather than held: it is a
    // component of its own and could go before this screen does.
    while (VirtualHand* h = hand.get()) {
        co_await h->Drag(-135, 300, 1);
        co_await eng::seconds(0.5f);
        if (VirtualHand* back = hand.get()) back->Teleport(startingPos);
    }
}

}  // namespace gs
