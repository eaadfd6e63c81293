#pragma once
// What the autoplay player sees of the game in one frame: the facts a person
// would take from the screen, read from the scene by AutoplayScene and
// weighed by TargetChooser. Plain data, so that a choice can be tested from
// a hand-made situation.
#include <array>
#include <optional>
#include <vector>

#include "core/upgrade_type.h"
#include "platform/base/math.h"
#include "platform/scene/entity.h"
#include "platform/scene/handle.h"

namespace gs {

struct Situation {
    // A ghost that is neither caught nor being caught.
    struct FreeGhost {
        eng::Vec3 position{0, 0, 0};
        eng::Ref<eng::Entity> entity;
        // The rope a catch of it takes, round the level's blocks (the
        // planner's RopeToCatch); -1 while unknown, and then the straight
        // distance from the hook stands in.
        float ropeToCatch = -1;
    };
    // A zone of the level: where it is, and whether the player stands in it.
    struct Zone {
        bool present = false;
        eng::Vec3 position{0, 0, 0};
        eng::Ref<eng::Entity> entity;
        bool inside = false;
    };
    static constexpr int kUpgradeCount = 3;  // indexed by UpgradeType

    // The level screens. A press point is where a tap reaches the button
    // (shown, pressable, on top); none while it cannot be pressed.
    bool completedShown = false;
    std::optional<eng::Vec2> nextButton;
    bool gameOverShown = false;
    std::optional<eng::Vec2> retryButton;
    bool startShown = false;
    std::optional<eng::Vec2> startButton;
    // Before the level starts, a touch of the joystick starts it; where the
    // joystick takes a press, when no touch has been its first yet.
    std::optional<eng::Vec2> firstTouch;

    // The level under way (the controller is switched on).
    bool playing = false;
    eng::Vec3 player{0, 0, 0};
    std::optional<eng::Vec3> hook;
    float ropeLength = -1;  // the tether's length from the upgrade table; -1 unknown
    float suckRadius = 0;
    std::vector<FreeGhost> ghosts;
    int held = 0;          // ghosts in the tank, shrinking ones too
    int tankCapacity = 0;
    Zone sellZone;
    Zone upgradeZone;      // `inside` while the HUD shows the upgrade buttons
    int money = 0;
    // For the per-level report: the level being played (0-based, from the
    // save), its ghosts, the money earned in the scene and the purchases made.
    int level = 0;
    int levelGhosts = 0;
    int moneyEarned = 0;
    int upgradesBought = 0;
    std::array<int, kUpgradeCount> nextCost{-1, -1, -1};  // -1: none left
    std::array<std::optional<eng::Vec2>, kUpgradeCount> upgradeButton;  // press points, while shown
    // The first level's upgrade tutorial lets only the button it points at
    // take a tap; that button's UpgradeType, -1 while no tutorial shows.
    int tutorialUpgrade = -1;

    bool Full() const { return held >= tankCapacity; }
    bool CanAfford(UpgradeType type) const {
        const int cost = nextCost[static_cast<size_t>(type)];
        return cost >= 0 && money >= cost;
    }
    bool CanAffordAny() const {
        for (int t = 0; t < kUpgradeCount; ++t)
            if (CanAfford(static_cast<UpgradeType>(t))) return true;
        return false;
    }
};

}  // namespace gs
