#include "app/game_app.h"

#include <cstdio>
#include <string>

#include "core/game_types.h"
#include "core/save_load_manager.h"
#include "platform/app_paths.h"
#include "platform/application.h"
#include "platform/assets.h"
#include "platform/data_error.h"
#include "platform/engine_types.h"
#include "platform/file_system.h"
#include "platform/input.h"
#include "platform/input_script.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/state_dump.h"
#include "platform/world.h"

namespace gs {

namespace {
constexpr float kHeadlessFrameTime = 1.0f / 60.0f;

void fail(const std::string& message) { std::fprintf(stderr, "ghostsweep: %s\n", message.c_str()); }

std::string sceneFile(const Options& o) { return "scenes/" + (o.scene.empty() ? std::string("main") : o.scene) + ".json"; }
}  // namespace

int runGame(const Options& o) {
    eng::AppPaths::persistentDataPath = o.dataDir.empty() ? eng::fs::defaultPersistentDataPath("ghostsweep") : o.dataDir;
    eng::AppPaths::assetsPath = GS_ASSETS_DIR;
    eng::AssetStore::instance().setRoot(eng::AppPaths::assetsPath);

    if (o.clearSaves) {
        // The designer's "clear saves": the game does not start.
        eng::Application::isPlaying = false;
        SaveLoadManager::ClearSaves();
        std::printf("cleared saves in %s\n", eng::AppPaths::persistentDataPath.c_str());
        return kExitOk;
    }
    if (!o.headless) {
        fail("this build has no window backend yet; run with --headless");
        return kExitUsage;
    }

    std::string error;
    if (!o.logFile.empty() && !eng::Debug::OpenLogFile(o.logFile)) {
        fail("--log: cannot open \"" + o.logFile + "\" for writing");
        return kExitIoError;
    }
    if (!eng::fs::ensureDirectory(eng::AppPaths::persistentDataPath, error)) {
        fail("--data-dir: " + error);
        return kExitIoError;
    }
    eng::InputScript script;
    if (!o.script.empty() && !script.load(o.script, error)) {
        fail("--script: " + error);
        return kExitUsage;
    }
    if (!o.screenshots.empty()) eng::Debug::LogWarning("--screenshot: this build cannot render yet; no screenshots");

    eng::registerEngineTypes();
    registerGameTypes();
    eng::Random::seed(o.seed.value_or(0x6A09E667F3BCC908ull));
    eng::Input::reset();

    int code = kExitOk;
    {
        eng::World world;
        world.setSceneList({sceneFile(o)});
        try {
            world.loadSceneNow(0);
        } catch (const eng::DataError& e) {
            fail(e.what());
            return kExitDataError;
        }
        eng::Application::isPlaying = true;
        for (long long frame = 0; frame < o.frames; ++frame) {
            bool pause = false, resume = false;
            script.feed(frame, pause, resume);
            if (pause) world.sendApplicationPause(true);
            if (resume) world.sendApplicationPause(false);
            eng::Input::beginFrame();
            try {
                world.runFrame(kHeadlessFrameTime);
            } catch (const eng::DataError& e) {
                // Only a scene reload reads data mid-run, and it reads what start-up checked.
                fail(e.what());
                code = kExitDataError;
                break;
            }
            for (const FrameFile& d : o.dumps)
                if (d.frame == frame && !eng::writeDump(world, frame, d.file, error)) {
                    fail("--dump: " + error);
                    code = kExitIoError;
                }
        }
        // Quitting: destruction hooks run, so the store saves.
        world.shutdown();
        eng::Application::isPlaying = false;
    }
    eng::Debug::CloseLogFile();
    return code;
}

int gameMain(int argc, const char* const* argv) {
    Options o;
    std::string error;
    if (!parseCommandLine(argc, argv, o, error)) {
        fail(error);
        std::fputs(usageText(), stderr);
        return kExitUsage;
    }
    if (o.help) {
        std::fputs(usageText(), stdout);
        return kExitOk;
    }
    return runGame(o);
}

}  // namespace gs
