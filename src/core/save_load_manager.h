#pragma once
// The progress store: owns the player's record for the whole run, reads it from
// <persistent data>/playerData.dat when created and writes it back when the
// application is paused and when the store is destroyed (quitting included).
// Nothing else saves. The first store created registers itself as Instance and
// survives scene loads; a later one (every reload makes one) destroys its own
// entity at the end of the frame and neither reads nor writes the file.
//
// Bad input never costs the player a save file: an unreadable one is moved
// aside under a numbered name of its own before any save could replace it, and
// when that is impossible, or the data directory takes no files at all, the run
// plays on without saving after one error line saying so.
#include <string>

#include "core/player_data.h"
#include "core/player_data_fields.h"
#include "core/upgrade_type.h"
#include "platform/scene/component.h"
#include "platform/scene/fields.h"
#include "platform/scene/handle.h"

namespace gs {

class SaveLoadManager : public eng::Component {
public:
    static inline eng::Ref<SaveLoadManager> Instance;

    // The record in use. As designer data it is the starting progress used when
    // no save file exists (the upgrade map always starts empty).
    PlayerData playerData;

    static constexpr auto fields() { return std::tuple{eng::field("playerData", &SaveLoadManager::playerData)}; }

    void Awake() override;
    void OnDestroy() override;
    void OnApplicationPause(bool pause) override;

    PlayerData& GetPlayerData() { return playerData; }
    // The stored level; an absent key is inserted with level 0.
    int GetUpgrade(UpgradeType type);
    void SetUpgrade(UpgradeType type, int value);
    void IncreaseUpgrade(UpgradeType type);
    void ResetUpgrades();
    void SaveGame();
    // Deletes the save file, only while the game is not running (an authoring
    // action: `ghostsweep --clear-saves`). While the game runs it does nothing.
    static void ClearSaves();
    // True once a save of this run could not be written, or saving was turned
    // off for the run, so that the executable can exit with "a file could not
    // be written" after a run that seemed to go well. Cleared when a store
    // registers as Instance (once a run).
    static bool AnySaveFailed() { return saveFailed_; }

    // <persistent data>/playerData.dat
    static std::string SavePath();

private:
    static void BeginRun();
    static void StopSaving();
    void Load();

    bool registered_ = false;  // this store is Instance: a duplicate never saves

    // The run's save state, shared by the registered store and its duplicates.
    static inline bool saving_ = true;
    static inline bool saveFailed_ = false;
    static inline bool unreadableReported_ = false;
};

}  // namespace gs
