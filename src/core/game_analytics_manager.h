#pragma once
// Reports level start, completion and failure to the analytics client and
// echoes each report on the debug log.
#include "platform/scene/component.h"

namespace gs {

class GameAnalyticsManager : public eng::Component {
public:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void SendOnGameStartedEvent(int currentLevel);
    void SendOnGameFinishedLevelCompleteEvent(int currentLevel, int score);
    void SendOnLevelFailedEvent(int currentLevel, int score);
};

}  // namespace gs
