#pragma once
// The static event hub through which the parts of the game tell each other
// what happened. Handlers are (receiver, operation) pairs; see eng::Event for
// ordering and re-entrancy. Components add their handlers in Awake and remove
// exactly the same ones in OnDestroy.
//
// Three level events are raised only through the Invoke* operations, which
// read (and for completion, change) the progress record.
#include <cstdint>

#include "core/upgrade_type.h"
#include "platform/scene/component.h"
#include "platform/scene/event.h"
#include "platform/scene/handle.h"

namespace gs {

class Ghost;
class GhostCapsule;

// Declared as a component type so that a scene can carry it; every member is static.
class GameEvents : public eng::Component {
public:
    static inline eng::Event<> OnLevelGenerated;
    static inline eng::Event<int> OnLevelStarted;        // currentLevel
    static inline eng::Event<int, int> OnLevelCompleted;  // level just completed, score
    static inline eng::Event<int, int> OnLevelFailed;     // currentLevel, score
    static inline eng::Event<float> OnLevelProgress;      // caught / amount
    // Ghosts and capsules travel as handles: one destroyed by an earlier
    // handler of the same raise reads as null in the later ones.
    static inline eng::Event<eng::Ref<Ghost>> OnCaughtGhost;
    static inline eng::Event<eng::Ref<Ghost>> OnDropGhost;
    static inline eng::Event<eng::Ref<GhostCapsule>> OnCapsuleDestroyed;
    static inline eng::Event<int, int> OnBackpackChange;  // ghosts in the tank, capacity
    static inline eng::Event<UpgradeType> OnTryBuyUpgrade;
    static inline eng::Event<UpgradeType> OnUpgrade;

    // Raises OnLevelStarted(currentLevel).
    static void InvokeLevelStartedEvent();
    // Stores currentLevel + 1 into the record, then raises OnLevelCompleted with
    // the old level and the catch counter. Nothing is saved here.
    static void InvokeLevelCompletedEvent();
    // Raises OnLevelFailed(currentLevel, catch counter); the record is unchanged.
    static void InvokeLevelFailedEvent();
};

}  // namespace gs
