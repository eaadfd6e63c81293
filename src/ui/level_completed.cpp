#include "ui/level_completed.h"

#include "core/game_events.h"

namespace gs {

void LevelCompleted::Awake() {
    GameEvents::OnLevelStarted.add<&LevelCompleted::OnLevelStarted>(this);
    GameEvents::OnCaughtGhost.add<&LevelCompleted::OnCaughtGhost>(this);
}

void LevelCompleted::OnDestroy() {
    GameEvents::OnLevelStarted.remove<&LevelCompleted::OnLevelStarted>(this);
    GameEvents::OnCaughtGhost.remove<&LevelCompleted::OnCaughtGhost>(this);
}

void LevelCompleted::OnLevelStarted(int /*currentLevel*/) { ghostsCaught = 0; }

void LevelCompleted::OnCaughtGhost(eng::Ref<Ghost> /*ghost*/) { ghostsCaught += 1; }

}  // namespace gs
