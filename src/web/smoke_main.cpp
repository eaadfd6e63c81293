// The browser build's first program: a headless run of scene 0, as
// `ghostsweep --headless` makes one, without a window, GL or input. It proves
// that the engine and the game build for WebAssembly, that the packed assets
// load from /assets, and that the save file is written and read back in the
// browser's in-memory file system. Log lines go to the console.
//
//   cd build/web && node ghostsweep_smoke.js [FRAMES] [--dump]
//
// FRAMES defaults to 120. --dump prints, instead of the summary, the state dump
// after the last frame, byte for byte what `ghostsweep --headless --frames
// FRAMES --dump FRAMES-1:FILE` writes on the desktop, so the two can be compared.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/game_types.h"
#include "platform/base/application.h"
#include "platform/base/random.h"
#include "platform/base/screen.h"
#include "platform/engine/engine_types.h"
#include "platform/input/input.h"
#include "platform/io/app_paths.h"
#include "platform/io/file_system.h"
#include "platform/scene/assets.h"
#include "platform/scene/data_error.h"
#include "platform/scene/state_dump.h"
#include "platform/scene/world.h"

namespace {
constexpr float kFrameTime = 1.0f / 60.0f;
constexpr const char* kDataDir = "/data";
constexpr const char* kSceneFile = "scenes/main.json";
constexpr const char* kDumpFile = "/tmp/dump.json";

int fail(const std::string& message) {
    std::fprintf(stderr, "ghostsweep_smoke: %s\n", message.c_str());
    return 1;
}
}  // namespace

int main(int argc, char** argv) {
    long frames = 120;
    bool dump = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--dump") {
            dump = true;
        } else {
            char* end = nullptr;
            frames = std::strtol(arg.c_str(), &end, 10);
            if (*end != '\0' || frames <= 0) return fail("usage: ghostsweep_smoke.js [FRAMES] [--dump]");
        }
    }

    eng::AppPaths::persistentDataPath = kDataDir;
    eng::AppPaths::assetsPath = GS_ASSETS_DIR;
    eng::AssetStore::instance().setRoot(eng::AppPaths::assetsPath);
    std::string error;
    if (!eng::fs::ensureDirectory(kDataDir, error)) return fail(error);
    eng::Screen::width = 540;
    eng::Screen::height = 960;
    eng::Screen::pixelRatio = 1.0f;

    eng::registerEngineTypes();
    gs::registerGameTypes();
    eng::Random::seed(0x6A09E667F3BCC908ull);
    eng::Input::reset();

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    size_t entities = 0;
    {
        eng::World world;
        world.setSceneList({kSceneFile});
        try {
            world.loadSceneNow(0);
        } catch (const eng::DataError& e) {
            return fail(e.what());
        }
        eng::Application::isPlaying = true;
        for (long frame = 0; frame < frames; ++frame) {
            eng::Input::beginFrame();
            world.runFrame(kFrameTime);
        }
        entities = world.entityCount();
        if (dump && !eng::writeDump(world, frames - 1, kDumpFile, error)) return fail(error);
        // Quitting as a closed window does: destruction hooks run, the store saves.
        world.shutdown();
        eng::Application::isPlaying = false;
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();

    std::vector<uint8_t> bytes;
    if (dump) {
        if (!eng::fs::readAll(kDumpFile, bytes, error)) return fail(error);
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        return 0;
    }
    const std::string save = std::string(kDataDir) + "/playerData.dat";
    if (!eng::fs::readAll(save, bytes, error)) return fail("no save file after quitting: " + error);
    std::printf("ghostsweep_smoke: %ld frames of %s, %zu entities, save file %zu bytes, %.1f ms\n", frames,
                kSceneFile, entities, bytes.size(), ms);
    return 0;
}
