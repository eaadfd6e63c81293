#pragma once
// The player's character controller: turns the joystick into walking and
// turning of the character's body (in the physics step), switches the
// idle/walk animation through Fsm, is switched on by the level-started event
// and off by level completed/failed, turns the first touch of a level into
// the level-started event, buys upgrades and sets the tether's length from the
// rope-length upgrade. W/S/F/G are development keys.
//
// Creation order: the controller needs the rope actor and cursor, which the
// tether (RopeNew) makes in its own creation hook. Rather than rely on where
// RopeNew sits in the scene (it is a child of the character, so it would
// normally wake after us), the controller asks the scene's RopeNew to do its
// creation first (RopeNew::EnsureCreated is idempotent), then looks the rope
// actor and cursor up.
#include <tuple>

#include "core/player_movement_data.h"
#include "core/upgrade_type.h"
#include "platform/base/math.h"
#include "platform/physics/rigidbody.h"
#include "platform/rope/rope_actor.h"
#include "platform/rope/rope_cursor.h"
#include "platform/rope/rope_solver.h"
#include "platform/scene/component.h"
#include "platform/scene/fields.h"
#include "platform/scene/handle.h"
#include "platform/scene/task.h"
#include "player/fsm.h"
#include "player/joystick_action.h"
#include "player/virtual_joystick.h"

namespace gs {

class PlayerController : public eng::Component {
public:
    // Movement tuning, stored in the game design asset.
    using Data = PlayerMovementData;

    // All run-time state, filled by the controller itself: the dump shows the
    // fields listed below, and a data file may not set them.
    bool controllerEnabled = false;
    bool firstInput = false;
    eng::Vec3 moveInput{0, 0, 0};
    Data data;
    eng::Ref<VirtualJoystick> joystick;
    eng::Ref<Fsm> fsm;
    eng::Ref<eng::Rigidbody> rb;
    eng::Ref<eng::RopeSolver> solver;
    eng::Ref<eng::RopeActor> rope;
    eng::Ref<eng::RopeCursor> cursor;

    // The most recently created controller; never cleared.
    static inline eng::Ref<PlayerController> instance;

    static constexpr auto fields() {
        return std::tuple{eng::state("controllerEnabled", &PlayerController::controllerEnabled),
                          eng::state("firstInput", &PlayerController::firstInput),
                          eng::state("moveInput", &PlayerController::moveInput),
                          eng::state("data", &PlayerController::data)};
    }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Update() override;
    void FixedUpdate() override;

    void OnMovement(JoystickAction action);
    void OnLevelStarted(int currentLevel);
    void OnLevelCompleted(int currentLevel, int score);
    void OnLevelFailed(int currentLevel, int score);
    void OnTryBuyUpgrade(UpgradeType type);
    void OnUpgrade(UpgradeType type);

    // The speed factor of the movement step for a stick of this length.
    static float SpeedFactor(float stickLength);

private:
    eng::Task SetRopeLengthFromUpgrade();
    void ChangeRopeLength(float length);
    void LogRestLength();
};

}  // namespace gs
