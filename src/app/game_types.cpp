/*
 * Fills the process-wide type registry with the game's component and design-asset types, each
 * under the text name that data files use for it. GameApp::setUp calls it once per start, after
 * the engine's own types are registered and before the first scene loads, because loading looks
 * types up by these names. Nothing is created here; the code only adds entries to the registry,
 * and the rope types come in through their own registration function.
 */
#include "app/game_types.h"

#include "authoring/ghost_generator_grid.h"
#include "authoring/ghost_generator_random.h"
#include "authoring/room_generator.h"
#include "catching/ghost.h"
#include "catching/ghost_capsule.h"
#include "catching/ghost_sucker.h"
#include "catching/hitbox.h"
#include "catching/hurtbox.h"
#include "catching/rarity_data.h"
#include "catching/sell_zone.h"
#include "core/game_analytics_manager.h"
#include "core/game_design.h"
#include "core/game_design_asset.h"
#include "core/game_events.h"
#include "core/level_data.h"
#include "core/level_generator.h"
#include "core/level_info.h"
#include "core/save_load_manager.h"
#include "platform/scene/type_registry.h"
#include "platform/ui/pointer_event_data.h"
#include "player/camera_controller.h"
#include "player/fsm.h"
#include "player/player_controller.h"
#include "player/rope_new.h"
#include "player/virtual_joystick.h"
#include "ropephysics/rope_types.h"
#include "ui/game_over_ui.h"
#include "ui/ghost_caught_popup.h"
#include "ui/hud.h"
#include "ui/level_completed.h"
#include "ui/level_start_ui.h"
#include "ui/money_ui.h"
#include "ui/progression_backpack.h"
#include "ui/upgrade_button.h"
#include "ui/upgrade_zone.h"
#include "ui/virtual_hand.h"

namespace gs {

// Takes no arguments and reports no result: its whole effect is on the shared registry, so it must
// run before anything reads a scene or an asset that names one of these types.
void registerGameTypes() {
    auto& r = eng::TypeRegistry::instance();
    // Components, by the names data files use.
    r.addComponent<GameEvents>("GameEvents");
    // The quoted name is independent of the C++ class name. Renaming a class leaves data files
    // working as long as its string stays; changing the string breaks the files that still use the
    // old one.
    r.addComponent<SaveLoadManager>("SaveLoadManager");
    r.addComponent<GameDesign>("GameDesign");
    r.addComponent<LevelGenerator>("LevelGenerator");
    r.addComponent<LevelInfo>("LevelInfo");
    r.addComponent<GameAnalyticsManager>("GameAnalyticsManager");
    r.addComponent<LevelCompleted>("LevelCompleted");
    r.addComponent<Ghost>("Ghost");
    r.addComponent<GhostSucker>("GhostSucker");
    r.addComponent<GhostCapsule>("GhostCapsule");
    r.addComponent<Hitbox>("Hitbox");
    r.addComponent<Hurtbox>("Hurtbox");
    r.addComponent<SellZone>("SellZone");
    // The stick's pointer operations can also be called by name, with a pointer event.
    r.addComponent<VirtualJoystick>("VirtualJoystick")
        .invocable<static_cast<void (VirtualJoystick::*)(eng::PointerEventData*)>(&VirtualJoystick::OnPointerDown)>(
            "OnPointerDown")
        .invocable<static_cast<void (VirtualJoystick::*)(eng::PointerEventData*)>(&VirtualJoystick::OnDrag)>("OnDrag")
        .invocable<static_cast<void (VirtualJoystick::*)(eng::PointerEventData*)>(&VirtualJoystick::OnPointerUp)>(
            "OnPointerUp");
    r.addComponent<PlayerController>("PlayerController");
    r.addComponent<Fsm>("Fsm");
    r.addComponent<RopeNew>("RopeNew");
    r.addComponent<CameraController>("CameraController");
    r.addComponent<VirtualHand>("VirtualHand");
    r.addComponent<Hud>("Hud");
    r.addComponent<UpgradeButton>("UpgradeButton");
    r.addComponent<GhostCaughtPopup>("GhostCaughtPopup");
    r.addComponent<UpgradeZone>("UpgradeZone");
    r.addComponent<LevelStartUI>("LevelStartUI");
    r.addComponent<GameOverUI>("GameOverUI");
    r.addComponent<MoneyUI>("MoneyUI");
    r.addComponent<ProgressionBackpack>("ProgressionBackpack");
    // These three classes are empty markers, but they are listed so that scenes with them attached
    // can still name them.
    r.addComponent<RoomGenerator>("RoomGenerator");
    r.addComponent<GhostGeneratorGrid>("GhostGeneratorGrid");
    r.addComponent<GhostGeneratorRandom>("GhostGeneratorRandom");
    registerRopeTypes();

    // Design assets.
    if (!r.findAsset("GameDesignAsset")) {
        // One lookup stands for all three asset types, which are added together: once
        // GameDesignAsset is found, a repeated call skips LevelData and RarityData too. A new
        // asset type added in this block follows the same condition.
        r.addAsset<GameDesignAsset>("GameDesignAsset");
        r.addAsset<LevelData>("LevelData");
        r.addAsset<RarityData>("RarityData");
    }
}

}  // namespace gs
