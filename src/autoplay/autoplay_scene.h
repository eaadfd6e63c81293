#pragma once
// The autoplay player's eyes: reads the scene into a Situation, as a person
// would read the screen, and never changes it (no lookup that enters an
// upgrade in the save's map, no call into game code that acts).
//
// It keeps handles to what it reads and looks for them again only when they
// are gone: everything at once when a new player controller shows that the
// scene was loaded again, and whatever is still missing (the level is spawned
// a frame after the scene) at most every kLookupInterval frames, so a frame
// of autoplay scans the scene's components rarely.
#include <optional>
#include <vector>

#include "autoplay/path_planner.h"
#include "autoplay/situation.h"
#include "catching/ghost_sucker.h"
#include "platform/base/math.h"
#include "platform/physics/collider.h"
#include "platform/scene/entity.h"
#include "platform/scene/handle.h"
#include "platform/scene/world.h"
#include "platform/ui/button.h"
#include "player/player_controller.h"
#include "player/virtual_joystick.h"
#include "ui/game_over_ui.h"
#include "ui/hud.h"
#include "ui/level_completed.h"
#include "ui/level_start_ui.h"
#include "ui/money_ui.h"
#include "ui/upgrade_zone.h"

namespace gs {

class AutoplayScene {
public:
    static constexpr long long kLookupInterval = 15;

    // Brings the handles up to date for `frame`; true when the scene is a new
    // one since the last call (a reload, or the first scene).
    bool Refresh(eng::World& world, long long frame);
    // Fills `out` from the scene (reusing its ghost list). `dragPixels` is how
    // far from a touch point the finger must be free to drag.
    void Read(Situation& out, float dragPixels);

    // Where a tap reaches `button`: its centre, when the button is shown,
    // interactable, and the top-most thing there leads to it.
    static std::optional<eng::Vec2> PressPoint(eng::Button* button);
    // A point where a press reaches the joystick with `margin` pixels free
    // around it inside the joystick's area, tried in a fixed order (the lower
    // middle of the screen first, where a thumb rests).
    std::optional<eng::Vec2> JoystickPoint(float margin);
    // Screen pixels per interface unit of the joystick; 0 without one.
    float JoystickPixelsPerUnit();
    float JoystickRange();

    // The level's standing blocks, for the planner: every enabled, solid,
    // static collider that reaches into the character's height (the walls,
    // the obstacles and the hook's post; not the ground under it), by its
    // world bounds; those on the vacuum's obstacle layers hide ghosts, and
    // the hook's own does not stop the rope tied to it. A scan of the
    // scene's components, made once a level.
    void ReadBlocks(eng::World& world, std::vector<GroundBox>& out);
    // The character's radius on the ground (its collider's), 0 without one.
    float CharacterRadius() const;

    PlayerController* Player() const { return player_.get(); }
    GhostSucker* Sucker() const { return sucker_.get(); }

private:
    void LookUp(eng::World& world, bool everything);

    eng::Ref<PlayerController> player_;
    eng::Ref<GhostSucker> sucker_;
    eng::Ref<VirtualJoystick> joystick_;
    eng::Ref<Hud> hud_;
    eng::Ref<UpgradeZone> upgradeZone_;
    eng::Ref<LevelStartUI> levelStart_;
    eng::Ref<LevelCompleted> levelCompleted_;
    eng::Ref<GameOverUI> gameOver_;
    eng::Ref<MoneyUI> moneyUI_;
    eng::Ref<eng::Entity> hook_;
    std::vector<eng::Collider*> colliderScratch_;
    long long lastLookUp_ = -1000000;
    std::optional<eng::Vec2> lastJoystickPoint_;
};

}  // namespace gs
