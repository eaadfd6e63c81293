#pragma once
// The game over screen: hidden until the level fails, and its retry button
// reloads the game's scene, which builds the same level again (a failure
// leaves the level number and the upgrade levels as they were). The HUD's
// reload button fails the level and reloads at once, so the screen shows only
// until that reload takes effect.
//
// Shown, it covers the screen with a graphic that takes presses, so that none
// reaches the joystick below it.
#include <tuple>

#include "platform/scene/component.h"
#include "platform/scene/fields.h"
#include "platform/scene/handle.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"  // button.h names Graphic through a handle

namespace gs {

class GameOverUI : public eng::Component {
public:
    eng::Ref<eng::Button> retryButton;  // calls RetryButton
    // Found on the own entity at creation.
    eng::Ref<eng::Canvas> canvas;

    static constexpr auto fields() {
        return std::tuple{eng::field("retryButton", &GameOverUI::retryButton),
                          eng::state("canvas", &GameOverUI::canvas)};
    }

    void Awake() override;
    void OnDestroy() override;

    void EnableCanvas(int currentLevel, int score);
    // Reloads scene 0. Pressed again before the reload, it asks for the same one.
    void RetryButton();
};

}  // namespace gs
