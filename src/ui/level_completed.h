#pragma once
// The level completed screen. It owns the catch counter that the event hub
// reports as the score: reset on every level start, raised on every catch.
// It must subscribe to the catch event before the level does (it is part of
// the scene, the level is spawned later), so the last ghost is counted before
// completion is raised.
#include "platform/component.h"

namespace gs {

class Ghost;

class LevelCompleted : public eng::Component {
public:
    // Ghosts caught since the last level start. Static: it outlives scene reloads,
    // so between a load and the next start it still holds the previous count.
    static inline int ghostsCaught = 0;

    void Awake() override;
    void OnDestroy() override;

    void OnLevelStarted(int currentLevel);
    void OnCaughtGhost(Ghost* ghost);
};

}  // namespace gs
