/*
 * Turns level events from the static hub into analytics progression events, each followed by a log
 * line. Awake subscribes the three handlers, Start initializes the client, and OnDestroy
 * unsubscribes.
 */
#include "core/game_analytics_manager.h"

#include <string>

#include "core/game_events.h"
#include "platform/base/log.h"
#include "platform/io/analytics.h"

namespace gs {

void GameAnalyticsManager::Awake() {
    GameEvents::OnLevelStarted.add<&GameAnalyticsManager::SendOnGameStartedEvent>(this);
    GameEvents::OnLevelFailed.add<&GameAnalyticsManager::SendOnLevelFailedEvent>(this);
    GameEvents::OnLevelCompleted.add<&GameAnalyticsManager::SendOnGameFinishedLevelCompleteEvent>(this);
}

void GameAnalyticsManager::Start() { eng::Analytics::initialize(); }

// The hub's events are static and outlive this component, so every pair added in Awake must be
// removed here, or a later raise would call a destroyed receiver.
void GameAnalyticsManager::OnDestroy() {
    GameEvents::OnLevelStarted.remove<&GameAnalyticsManager::SendOnGameStartedEvent>(this);
    GameEvents::OnLevelFailed.remove<&GameAnalyticsManager::SendOnLevelFailedEvent>(this);
    GameEvents::OnLevelCompleted.remove<&GameAnalyticsManager::SendOnGameFinishedLevelCompleteEvent>(this);
}

// Sends the raw level number, not the wrapped template index: with three templates, level 4 spawns
// index 1 but is reported as "4".
void GameAnalyticsManager::SendOnGameStartedEvent(int currentLevel) {
    const std::string level = std::to_string(currentLevel);
    eng::Analytics::progressionEvent(eng::ProgressionStatus::Start, level);
    eng::Debug::Log("Evento: level started " + level);
}

// The level comes from the event because the hub has already advanced the record: completing level
// 4 reports "4" while the record holds 5.
void GameAnalyticsManager::SendOnGameFinishedLevelCompleteEvent(int currentLevel, int score) {
    const std::string level = std::to_string(currentLevel);
    eng::Analytics::progressionEvent(eng::ProgressionStatus::Complete, level, score);
    eng::Debug::Log("Evento: level complete" + level + " score " + std::to_string(score));
}

void GameAnalyticsManager::SendOnLevelFailedEvent(int currentLevel, int score) {
    const std::string level = std::to_string(currentLevel);
    eng::Analytics::progressionEvent(eng::ProgressionStatus::Fail, level, score);
    eng::Debug::Log("Evento: game over " + level + " score " + std::to_string(score));
}

}  // namespace gs
