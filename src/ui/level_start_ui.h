#pragma once
// The level start screen: names the level ("LEVEL 3" for level index 2) and
// loops the drag tutorial with the tutorial hand on its own entity until the
// level starts. The level starts at the first touch anywhere (the player
// controller's) or at the start button; the screen then stops the tutorial,
// hides the hand and hides itself.
//
// The screen's canvas must sort above the joystick's, and only its button may
// take presses: every other graphic of it lets touches through, so that a
// first touch beside the button reaches the joystick and starts the level.
#include <tuple>

#include "platform/base/math.h"
#include "platform/scene/component.h"
#include "platform/scene/fields.h"
#include "platform/scene/handle.h"
#include "platform/scene/task.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"  // button.h names Graphic through a handle
#include "platform/ui/text.h"
#include "ui/virtual_hand.h"

namespace gs {

class LevelStartUI : public eng::Component {
public:
    eng::Ref<eng::Text> levelLabel;
    eng::Ref<eng::Button> startButton;  // calls StartButton
    // Found on the own entity at creation.
    eng::Ref<VirtualHand> hand;
    eng::Vec2 startingPos{0, 0};  // the hand's anchored position at creation
    eng::Ref<eng::Canvas> canvas;

    static constexpr auto fields() {
        return std::tuple{eng::field("levelLabel", &LevelStartUI::levelLabel),
                          eng::field("startButton", &LevelStartUI::startButton),
                          eng::state("hand", &LevelStartUI::hand),
                          eng::state("startingPos", &LevelStartUI::startingPos),
                          eng::state("canvas", &LevelStartUI::canvas)};
    }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Stops the running tutorial, if any, and starts it from the beginning.
    void ShowDragTutorial();
    // The start button: hides the screen and starts the level. A level that
    // has already started (by a first touch, or an earlier press) is not
    // started again, so one level makes one start report.
    void StartButton();
    void OnLevelStarted(int level);

private:
    // Press, drag 300 units towards the lower left over 1 s, release, rest
    // 0.5 s, back to the starting place; forever, until stopped.
    eng::Task DragTutorialCo();

    bool levelStarted_ = false;
};

}  // namespace gs
