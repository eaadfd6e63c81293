#pragma once
// The level completed screen. It owns the catch counter that the event hub
// reports as the score: reset on every level start, raised on every catch.
// It must subscribe to the catch event before the level does (it is part of
// the scene, the level is spawned later), so the last ghost is counted before
// completion is raised.
#include "core/catch_counter.h"
#include "platform/scene/component.h"
#include "platform/scene/handle.h"

namespace gs {

class Ghost;

class LevelCompleted : public eng::Component {
public:
    // Ghosts caught since the last level start (core/catch_counter.h holds the number).
    static inline int& ghostsCaught = CatchCounter::ghostsCaught;

    void Awake() override;
    void OnDestroy() override;

    void OnLevelStarted(int currentLevel);
    void OnCaughtGhost(eng::Ref<Ghost> ghost);
};

}  // namespace gs
