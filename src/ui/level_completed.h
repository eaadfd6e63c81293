#pragma once
// The level completed screen, hidden until the level's last ghost is caught.
// It then names the level just finished ("Level 1" over "Completed"), the
// money earned in this scene ("+12") and the ghosts caught, and its next-level
// button reloads the game's scene, which builds the next level (the level
// number was already raised by the completion).
//
// It also owns the catch counter that the event hub reports as the score:
// reset on every level start, raised on every catch. It must subscribe to the
// catch event before the level does (it is part of the scene, the level is
// spawned later), so the last ghost is counted before completion is raised.
//
// Shown, it covers the screen with a graphic that takes presses, so that none
// reaches the joystick below it.
#include <tuple>

#include "core/catch_counter.h"
#include "platform/scene/component.h"
#include "platform/scene/fields.h"
#include "platform/scene/handle.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"  // button.h names Graphic through a handle
#include "platform/ui/text.h"

namespace gs {

class Ghost;

class LevelCompleted : public eng::Component {
public:
    eng::Ref<eng::Text> currentLevelText;
    eng::Ref<eng::Text> moneyEarnedLabel;
    eng::Ref<eng::Text> ghostCaughtLabel;
    eng::Ref<eng::Button> nextButton;  // calls NextButton
    // Ghosts caught since the last level start (core/catch_counter.h holds the
    // number). It belongs to no scene: between a load and the next level start
    // it still holds the previous level's count.
    static inline int& ghostsCaught = CatchCounter::ghostsCaught;
    // Found on the own entity at creation.
    eng::Ref<eng::Canvas> canvas;

    static constexpr auto fields() {
        return std::tuple{eng::field("currentLevelText", &LevelCompleted::currentLevelText),
                          eng::field("moneyEarnedLabel", &LevelCompleted::moneyEarnedLabel),
                          eng::field("ghostCaughtLabel", &LevelCompleted::ghostCaughtLabel),
                          eng::field("nextButton", &LevelCompleted::nextButton),
                          eng::state("canvas", &LevelCompleted::canvas)};
    }

    void Awake() override;
    void OnDestroy() override;

    void OnLevelStarted(int currentLevel);
    void OnCaughtGhost(eng::Ref<Ghost> ghost);
    // `currentLevel` is the 0-based index of the level just completed.
    void OnLevelCompleted(int currentLevel, int score);
    void SetupMoneyEarnedText();
    // Reloads scene 0. Pressed again before the reload, it asks for the same one.
    void NextButton();
};

}  // namespace gs
