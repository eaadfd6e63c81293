#include "player/player_controller.h"

#include <algorithm>
#include <cstdio>

#include "core/game_design.h"
#include "core/game_events.h"
#include "core/level_info.h"
#include "core/save_load_manager.h"
#include "platform/base/debug_draw.h"
#include "platform/base/log.h"
#include "platform/base/time.h"
#include "platform/input/input.h"
#include "platform/physics/motion_math.h"
#include "platform/scene/entity.h"
#include "platform/scene/type_registry.h"
#include "platform/scene/world.h"
#include "player/rope_new.h"
#include "util/saturating_add.h"

namespace gs {

void PlayerController::Awake() {
    instance = this;
    rb = getComponent<eng::Rigidbody>();
    fsm = getComponentInChildren<Fsm>();

    eng::World& w = world();
    joystick = w.findObjectOfType<VirtualJoystick>();
    // See the header: the tether's creation must come before ours.
    if (RopeNew* tether = w.findObjectOfType<RopeNew>()) tether->EnsureCreated();
    solver = w.findObjectOfType<eng::RopeSolver>();
    rope = w.findObjectOfType<eng::RopeActor>();
    if (eng::RopeActor* r = rope.get()) cursor = r->getComponent<eng::RopeCursor>();

    // One finger steers; a second touch must not be read as the first.
    eng::Input::multiTouchEnabled = false;

    if (GameDesign* design = GameDesign::Instance.get()) data = design->PlayerData();

    if (VirtualJoystick* j = joystick.get()) {
        j->OnStarted.add<&PlayerController::OnMovement>(this);
        j->OnPerformed.add<&PlayerController::OnMovement>(this);
        j->OnCanceled.add<&PlayerController::OnMovement>(this);
    }
    GameEvents::OnLevelStarted.add<&PlayerController::OnLevelStarted>(this);
    GameEvents::OnLevelCompleted.add<&PlayerController::OnLevelCompleted>(this);
    GameEvents::OnLevelFailed.add<&PlayerController::OnLevelFailed>(this);
    GameEvents::OnTryBuyUpgrade.add<&PlayerController::OnTryBuyUpgrade>(this);
    GameEvents::OnUpgrade.add<&PlayerController::OnUpgrade>(this);
}

void PlayerController::OnDestroy() {
    if (VirtualJoystick* j = joystick.get()) {
        j->OnStarted.remove<&PlayerController::OnMovement>(this);
        j->OnPerformed.remove<&PlayerController::OnMovement>(this);
        j->OnCanceled.remove<&PlayerController::OnMovement>(this);
    }
    GameEvents::OnLevelStarted.remove<&PlayerController::OnLevelStarted>(this);
    GameEvents::OnLevelCompleted.remove<&PlayerController::OnLevelCompleted>(this);
    GameEvents::OnLevelFailed.remove<&PlayerController::OnLevelFailed>(this);
    GameEvents::OnTryBuyUpgrade.remove<&PlayerController::OnTryBuyUpgrade>(this);
    GameEvents::OnUpgrade.remove<&PlayerController::OnUpgrade>(this);
}

void PlayerController::Start() { startCoroutine(SetRopeLengthFromUpgrade()); }

eng::Task PlayerController::SetRopeLengthFromUpgrade() {
    co_await eng::nextFrame();
    // The tether is usually still being generated here, so the cursor changes
    // nothing yet and the shot sets the length on arrival; the lookup still
    // happens, and it enters the rope-length upgrade in the map at level 0.
    if (LevelInfo* level = LevelInfo::Instance.get())
        ChangeRopeLength(level->GetCurrentUpgradeValue(UpgradeType::RopeLength));
}

void PlayerController::ChangeRopeLength(float length) {
    if (eng::RopeCursor* c = cursor.get()) c->ChangeLength(length);
}

void PlayerController::LogRestLength() {
    eng::RopeActor* r = rope.get();
    if (!r) return;
    char line[32];
    std::snprintf(line, sizeof line, "%g", static_cast<double>(r->restLength()));
    eng::Debug::Log(line);
}

void PlayerController::Update() {
    if (controllerEnabled) {
        eng::RopeActor* r = rope.get();
        if (eng::Input::GetKey(eng::KeyCode::W) && r) {
            ChangeRopeLength(r->restLength() + 2 * eng::Time::deltaTime);
            LogRestLength();
        }
        if (eng::Input::GetKey(eng::KeyCode::S) && r) {
            ChangeRopeLength(r->restLength() - 2 * eng::Time::deltaTime);
            LogRestLength();
        }
        if (eng::Input::GetKeyDown(eng::KeyCode::F)) {
            GameEvents::InvokeLevelCompletedEvent();
        } else if (eng::Input::GetKeyDown(eng::KeyCode::G)) {
            if (SaveLoadManager* store = SaveLoadManager::Instance.get())
                store->playerData.currentMoney = SaturatingAdd(store->playerData.currentMoney, 5);
        }
    }
}

float PlayerController::SpeedFactor(float stickLength) { return stickLength < 0.2f ? 2 * stickLength : 1.0f; }

void PlayerController::FixedUpdate() {
    if (!controllerEnabled) return;
    const eng::Vec3 m = moveInput;
    const float len = glm::length(m);
    if (!(len > 0.001f)) return;

    eng::Entity& e = entity();
    eng::DebugDraw::ray(e.position(), m * 3.0f, eng::Color{1, 0, 0, 1});

    const float t = std::min(eng::Time::fixedDeltaTime * data.rotateSpeed, 1.0f);
    e.setRotation(eng::Slerp(e.rotation(), eng::LookRotation(m, eng::Vec3(0, 1, 0)), t));

    const float s = SpeedFactor(len) * (data.moveSpeed * 20) * eng::Time::fixedDeltaTime;
    if (eng::Rigidbody* body = rb.get()) body->velocity = eng::Vec3(m.x * s, m.y * s, m.z * s);
}

void PlayerController::OnMovement(JoystickAction action) {
    // The first touch of a level is the first touch the stick takes, as the
    // interface routes it, so a press that a button above the stick takes is
    // none. Reading the pointer here and forwarding it to the stick by name
    // was rejected: the interface delivers the same touch, and the stick would
    // hear it twice. Its first release ends it, even in the press's own frame
    // (a tap), so the next touch does not start the level again.
    if (!firstInput) {
        if (action.Started)
            GameEvents::InvokeLevelStartedEvent();
        else if (action.Canceled)
            firstInput = true;
    }
    if (Fsm* f = fsm.get()) {
        if (action.Started)
            f->SetState(Fsm::CharacterState::Walk);
        else if (action.Canceled)
            f->SetState(Fsm::CharacterState::Idle);
    }
    moveInput = eng::Vec3(action.Value.x, 0, action.Value.y);
}

void PlayerController::OnLevelStarted(int /*currentLevel*/) {
    controllerEnabled = true;
    // Once the level has started, by this touch or by the start screen's
    // button, no touch is its first any more: a later one would report a
    // second start of the same level.
    firstInput = true;
}

void PlayerController::OnLevelCompleted(int /*currentLevel*/, int /*score*/) {
    controllerEnabled = false;
    // Each level starts its upgrades afresh.
    if (SaveLoadManager* store = SaveLoadManager::Instance.get()) store->ResetUpgrades();
}

void PlayerController::OnLevelFailed(int /*currentLevel*/, int /*score*/) { controllerEnabled = false; }

void PlayerController::OnTryBuyUpgrade(UpgradeType type) {
    LevelInfo* level = LevelInfo::Instance.get();
    SaveLoadManager* store = SaveLoadManager::Instance.get();
    if (!level || !store) return;
    const int cost = level->GetNextUpgradeCost(type);
    if (cost == -1) return;
    if (store->playerData.currentMoney < cost) return;
    store->SetUpgrade(type, store->GetUpgrade(type) + 1);
    store->playerData.currentMoney -= cost;
    GameEvents::OnUpgrade.raise(type);
}

void PlayerController::OnUpgrade(UpgradeType type) {
    if (type != UpgradeType::RopeLength) return;
    if (LevelInfo* level = LevelInfo::Instance.get())
        ChangeRopeLength(level->GetCurrentUpgradeValue(UpgradeType::RopeLength));
}

}  // namespace gs
