#include "app/game_app.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/game_types.h"
#include "core/save_load_manager.h"
#include "platform/backend/app_backend.h"
#include "platform/base/application.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/base/screen.h"
#include "platform/engine/engine_types.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/io/app_paths.h"
#include "platform/io/file_system.h"
#include "platform/io/png_io.h"
#include "platform/render/gl_renderer.h"
#include "platform/scene/assets.h"
#include "platform/scene/data_error.h"
#include "platform/scene/state_dump.h"
#include "platform/scene/world.h"
#include "platform/ui/ui_system.h"

namespace gs {

namespace {
constexpr float kHeadlessFrameTime = 1.0f / 60.0f;
// A window's frame time is real, but a stall (a dragged window, a debugger)
// must not arrive as one giant step.
constexpr float kMaxWindowFrameTime = 0.1f;
constexpr double kPausedWaitSeconds = 0.25;

void fail(const std::string& message) { std::fprintf(stderr, "ghostsweep: %s\n", message.c_str()); }

std::string sceneFile(const Options& o) { return "scenes/" + (o.scene.empty() ? std::string("main") : o.scene) + ".json"; }

// One run of the frame loop: the world, the backend when there is one, and
// what the command line asked to write after each frame.
class FrameLoop final : private eng::InputSource::PauseListener {
public:
    FrameLoop(const Options& o, eng::World& world, eng::AppBackend* backend, eng::GlRenderer* renderer,
              eng::InputSource* input)
        : o_(o), world_(world), backend_(backend), renderer_(renderer), input_(input) {}

    // Runs until --frames (headless, or a window given --frames) or until the
    // window is closed. Returns the exit code.
    int run() {
        if (backend_ && !o_.headless) return runWindowed();
        for (long long frame = 0; frame < o_.frames; ++frame) {
            feedInput(frame);
            if (!step(frame, kHeadlessFrameTime)) break;
        }
        return code_;
    }

private:
    int runWindowed() {
        using Clock = std::chrono::steady_clock;
        Clock::time_point last = Clock::now();
        float dt = kHeadlessFrameTime;  // the first frame has no real time to measure
        for (long long frame = 0; !o_.framesGiven || frame < o_.frames;) {
            eng::BackendEvents ev;
            backend_->pollEvents(ev);
            for (int i = 0; i < ev.pauseNoticeCount; ++i) world_.sendApplicationPause(ev.pauseNotices[i]);
            if (ev.quit) break;
            if (world_.paused()) {
                // Minimised or in the background: no frames until it comes back,
                // and the time away is not a frame's time.
                backend_->waitEvents(kPausedWaitSeconds);
                last = Clock::now();
                dt = kHeadlessFrameTime;
                continue;
            }
            feedInput(frame);
            if (!step(frame, dt)) break;
            ++frame;
            const Clock::time_point now = Clock::now();
            dt = std::min(std::chrono::duration<float>(now - last).count(), kMaxWindowFrameTime);
            last = now;
        }
        return code_;
    }

    void feedInput(long long frame) {
        if (input_) input_->feed(frame, *this);
    }
    void applicationPause(bool paused) override { world_.sendApplicationPause(paused); }

    // One frame and what follows it; false when the run must stop.
    bool step(long long frame, float dt) {
        eng::Input::beginFrame();
        if (backend_ && !o_.headless && eng::Input::GetKeyDown(eng::KeyCode::F1)) world_.debugDraw = !world_.debugDraw;
        try {
            world_.runFrame(dt);
        } catch (const eng::DataError& e) {
            // Only a scene reload reads data mid-run, and it reads what start-up checked.
            fail(e.what());
            code_ = kExitDataError;
            return false;
        }
        std::string error;
        for (const FrameFile& d : o_.dumps)
            if (d.frame == frame && !eng::writeDump(world_, frame, d.file, error)) {
                fail("--dump: " + error);
                code_ = kExitIoError;
            }
        for (const FrameFile& s : o_.screenshots)
            if (s.frame == frame && !writeScreenshot(s.file, error)) {
                fail("--screenshot: " + error);
                code_ = kExitIoError;
            }
        if (backend_) backend_->swap();
        return true;
    }

    bool writeScreenshot(const std::string& file, std::string& error) {
        int w = 0, h = 0;
        if (!renderer_ || !renderer_->readPixels(w, h, pixels_)) {
            error = "cannot read the frame's pixels for \"" + file + "\"";
            return false;
        }
        return eng::writePng(file, w, h, pixels_, error);
    }

    const Options& o_;
    eng::World& world_;
    eng::AppBackend* backend_;
    eng::GlRenderer* renderer_;
    eng::InputSource* input_;
    std::vector<uint8_t> pixels_;
    int code_ = kExitOk;
};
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

    std::string error;
    if (!o.logFile.empty() && !eng::Debug::OpenLogFile(o.logFile)) {
        fail("--log: cannot open \"" + o.logFile + "\" for writing");
        return kExitIoError;
    }
    if (!eng::fs::ensureDirectory(eng::AppPaths::persistentDataPath, error)) {
        fail("--data-dir: " + error);
        return kExitIoError;
    }
    std::unique_ptr<eng::InputSource> input;
    if (!o.script.empty()) {
        auto script = std::make_unique<eng::InputScript>();
        if (!script->load(o.script, error)) {
            fail("--script: " + error);
            return kExitUsage;
        }
        input = std::move(script);
    }
    if (o.headless)
        for (const FrameFile& s : o.screenshots)
            if (s.frame >= o.frames)
                eng::Debug::LogWarning("--screenshot: frame " + std::to_string(s.frame) + " is past the last frame (" +
                                       std::to_string(o.frames - 1) + "); \"" + s.file + "\" will not be written");

    // A headless run that wants no pixels touches neither SDL nor GL, so tests
    // and tools run on machines without either.
    std::unique_ptr<eng::AppBackend> backend;
    if (!o.headless || !o.screenshots.empty()) {
        backend = eng::createDesktopBackend();
        eng::BackendConfig config;
        config.width = o.width;
        config.height = o.height;
        config.title = "Ghost Sweep";
        config.offscreen = o.headless;
        if (!backend->init(config, error)) {
            fail(error);
            return kExitGraphicsError;
        }
    } else {
        eng::Screen::width = o.width;
        eng::Screen::height = o.height;
        eng::Screen::pixelRatio = 1.0f;
    }

    eng::registerEngineTypes();
    registerGameTypes();
    eng::Random::seed(o.seed.value_or(0x6A09E667F3BCC908ull));
    eng::Input::reset();

    int code = kExitOk;
    {
        eng::World world;
        world.debugDraw = o.debugDraw;
        eng::GlRenderer* renderer = nullptr;
        if (backend) {
            // The interface system fills the draw list in the render step and
            // the renderer draws it in the same step, so it goes first. Both go
            // before the scene, whose renderers join in their creation hooks.
            eng::Ui::ensure(world);
            renderer = &world.addSystem<eng::GlRenderer>(world);
            if (!renderer->ok()) {
                fail("the renderer could not be set up (see the error above)");
                return kExitGraphicsError;
            }
        }
        world.setSceneList({sceneFile(o)});
        try {
            world.loadSceneNow(0);
        } catch (const eng::DataError& e) {
            fail(e.what());
            return kExitDataError;
        }
        eng::Application::isPlaying = true;
        code = FrameLoop(o, world, backend.get(), renderer, input.get()).run();
        // Quitting: destruction hooks run, so the store saves. GL objects go
        // with the world, while the context still exists.
        world.shutdown();
        eng::Application::isPlaying = false;
    }
    if (backend) backend->shutdown();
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
