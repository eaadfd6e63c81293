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

namespace {
// How many unreadable save files are kept beside the save, the newest. Each is
// kept under its own name, since a second bad file is not a copy of the first;
// a few cover every case worth rescuing by hand without filling the disk when
// something goes wrong at every start.
constexpr size_t kUnreadableKept = 5;
}  // namespace

std::string SaveLoadManager::SavePath() { return eng::AppPaths::persistentDataPath + "/playerData.dat"; }

void SaveLoadManager::Awake() {
    if (!Instance) {
        world().dontDestroyOnLoad(entity());
        Instance = this;
        registered_ = true;
        BeginRun();
    } else if (Instance.get() != this) {
        // A duplicate from a reload: it goes at the end of the frame and keeps
        // its hands off the file. Reading it and saving it back on destruction
        // would rewrite the file between the moments that save (dropping a
        // damaged tail the registered store still reports, say), and would
        // list the upgrades and repeat the load's messages at every reload.
        world().destroy(entity());
        return;
    }
    Load();
    for (const auto& [type, level] : playerData.upgrades)
        eng::Debug::Log(std::string(UpgradeTypeName(type)) + " " + std::to_string(level));
}

// Only the registered store saves: a duplicate's record is the scene's
// starting record, which would overwrite the player's progress.
void SaveLoadManager::OnDestroy() {
    if (registered_) SaveGame();
}

void SaveLoadManager::OnApplicationPause(bool pause) {
    if (pause && registered_) SaveGame();
}

// A data directory that takes no files would fail every save of the run, each
// with its own error, and a player who missed them would learn only at the next
// start that nothing was kept. Finding it out before the first frame gives one
// error to see; trying again at every save would give nothing more.
void SaveLoadManager::BeginRun() {
    saving_ = true;
    saveFailed_ = false;
    unreadableReported_ = false;
    const std::string& dir = eng::AppPaths::persistentDataPath;
    std::string reason;
    if (eng::fs::ensureDirectory(dir, reason) && eng::fs::canCreateFiles(dir, reason)) return;
    StopSaving();
    eng::Debug::LogError("the data directory " + dir + " cannot be written (" + reason +
                         "): progress will not be kept this run");
}

// Every later save of the run does nothing and says nothing: the reason was
// reported once, where it was found.
void SaveLoadManager::StopSaving() {
    saving_ = false;
    saveFailed_ = true;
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
        // The file may hold progress a later version or a repair could bring
        // back, so no save may replace it before it is safe under a name of its
        // own: a rename, which keeps the exact bytes even of a file that cannot
        // be read, and never touches an earlier file kept the same way.
        const std::string unreadable = "could not read the save file " + path + ": " + error;
        if (!saving_) {
            // Nothing is saved this run, so the file stays where it is; a
            // reload's duplicate reads it again, and once is enough to say so.
            if (!unreadableReported_)
                eng::Debug::LogError(unreadable + "; it is left in place and play starts from the starting record");
        } else if (std::string moveError, kept = eng::fs::moveAside(path, "unreadable", kUnreadableKept, moveError);
                   !kept.empty()) {
            eng::Debug::LogError(unreadable + "; it is kept as " + kept + " and play starts from the starting record");
        } else {
            StopSaving();
            eng::Debug::LogError(unreadable + "; it could not be kept aside (" + moveError +
                                 "), so it is left in place and progress will not be kept this run");
        }
        unreadableReported_ = true;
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
    if (!saving_) return;
    const std::string path = SavePath();
    std::string error;
    if (!eng::fs::ensureDirectory(eng::AppPaths::persistentDataPath, error) ||
        !eng::fs::writeAtomic(path, EncodePlayerData(playerData), error)) {
        eng::Debug::LogError("could not write the save file " + path + ": " + error);
        saveFailed_ = true;
    }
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
