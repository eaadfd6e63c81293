#include "core/save_load_manager.h"

#include <string>
#include <vector>

#include "core/player_data_codec.h"
#include "platform/base/application.h"
#include "platform/base/log.h"
#include "platform/io/app_paths.h"
#include "platform/io/file_system.h"
#include "platform/scene/world.h"

namespace gs {

std::string SaveLoadManager::SavePath() { return eng::AppPaths::persistentDataPath + "/playerData.dat"; }

void SaveLoadManager::Awake() {
    if (!Instance) {
        world().dontDestroyOnLoad(entity());
        Instance = this;
    } else if (Instance.get() != this) {
        // A duplicate from a reload: it goes at the end of the frame, and still
        // loads (and on destruction saves) what the file holds, which leaves the
        // file as it was and the registered store's newer record untouched.
        world().destroy(entity());
    }
    Load();
    for (const auto& [type, level] : playerData.upgrades)
        eng::Debug::Log(std::string(UpgradeTypeName(type)) + " " + std::to_string(level));
}

void SaveLoadManager::OnDestroy() { SaveGame(); }

void SaveLoadManager::OnApplicationPause(bool pause) {
    if (pause) SaveGame();
}

void SaveLoadManager::Load() {
    const std::string path = SavePath();
    if (!eng::fs::exists(path)) {
        SaveGame();
        return;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    PlayerData loaded;
    size_t trailing = 0;
    if (!eng::fs::readAll(path, bytes, error) || !DecodePlayerData(bytes, loaded, error, &trailing)) {
        eng::Debug::LogError("could not read the save file " + path + ": " + error);
        // The next save replaces the file, as it must for the game to go on; keep
        // the unreadable one beside it so that no progress is lost for good.
        std::string copyError;
        if (!bytes.empty() && !eng::fs::writeAtomic(path + ".unreadable", bytes, copyError))
            eng::Debug::LogWarning("could not keep a copy of the unreadable save file: " + copyError);
        return;
    }
    // A damaged tail after the end record leaves the record before it whole, so
    // the progress is kept; the next save writes the file without the tail.
    if (trailing != 0)
        eng::Debug::LogWarning("the save file " + path + " has " + std::to_string(trailing) +
                               " bytes after its end record; they were ignored");
    playerData = std::move(loaded);
}

void SaveLoadManager::SaveGame() {
    const std::string path = SavePath();
    std::string error;
    if (!eng::fs::ensureDirectory(eng::AppPaths::persistentDataPath, error) ||
        !eng::fs::writeAtomic(path, EncodePlayerData(playerData), error))
        eng::Debug::LogError("could not write the save file " + path + ": " + error);
}

void SaveLoadManager::ClearSaves() {
    if (eng::Application::isPlaying) return;
    const std::string path = SavePath();
    if (eng::fs::exists(path)) eng::fs::removeFile(path);
}

int SaveLoadManager::GetUpgrade(UpgradeType type) {
    int32_t level = 0;
    if (playerData.upgrades.tryGet(type, level)) return level;
    playerData.upgrades.set(type, 0);
    return 0;
}

void SaveLoadManager::SetUpgrade(UpgradeType type, int value) { playerData.upgrades.set(type, value); }

void SaveLoadManager::IncreaseUpgrade(UpgradeType type) { SetUpgrade(type, GetUpgrade(type) + 1); }

void SaveLoadManager::ResetUpgrades() { playerData.upgrades.clear(); }

}  // namespace gs
