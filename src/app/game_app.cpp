#include "app/game_app.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>

#include "app/game_types.h"
#include "autoplay/autoplay_player.h"
#include "core/save_load_manager.h"
#include "platform/backend/app_backend.h"
#include "platform/base/application.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/base/screen.h"
#include "platform/engine/engine_types.h"
#include "platform/input/input.h"
#include "platform/input/input_recorder.h"
#include "platform/input/input_script.h"
#include "platform/io/app_paths.h"
#include "platform/io/file_system.h"
#include "platform/render/gl_renderer.h"
#include "platform/scene/assets.h"
#include "platform/scene/data_error.h"
#include "platform/scene/world.h"
#include "platform/ui/ui_system.h"

namespace gs {

namespace {
// How often a paused desktop window looks for the event that brings it back.
// The backend offers no blocking wait (a browser could not give one), so the
// desktop loop sleeps between polls; 50 ms is too short for a person to see
// and too long to cost anything.
constexpr std::chrono::milliseconds kPausedPoll{50};

// Set by SIGTERM and SIGINT, read by the desktop loop between frames.
volatile std::sig_atomic_t stopRequested = 0;
extern "C" void requestStop(int) { stopRequested = 1; }

// A run stopped from outside (a service manager's SIGTERM, Ctrl-C at a
// terminal) ends as a closed window does, so the store saves: the loop sees
// the flag after the frame under way and quits. Installed before SDL starts,
// which then leaves both signals alone (it takes only those still at their
// default) instead of turning them into a quit event that a headless run
// never polls. The handler lasts for one signal: a second one stops the
// program at once, should quitting ever hang. A signal the caller chose to
// ignore (nohup, a background job) stays ignored.
void catchStopSignals() {
    for (const int sig : {SIGTERM, SIGINT}) {
        struct sigaction old {};
        if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
        struct sigaction sa {};
        sa.sa_handler = requestStop;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESETHAND;
        ::sigaction(sig, &sa, nullptr);
    }
}

// The game's generator's seed without --seed; the autoplay player seeds its own from the same number.
constexpr uint64_t kDefaultSeed = 0x6A09E667F3BCC908ull;

std::string sceneFile(const Options& o) { return "scenes/" + (o.scene.empty() ? std::string("main") : o.scene) + ".json"; }

bool isReadableFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(path.c_str(), R_OK | X_OK) == 0;
}

// The designers' folder when --assets names none: an assets/ beside the
// executable, where an installed or copied build keeps its own, else the
// source tree's that this build was made from.
std::string defaultAssetsFolder() {
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        std::string dir(exe, static_cast<size_t>(n));
        dir.erase(dir.find_last_of('/') + 1);
        if (isReadableFolder(dir + "assets")) return dir + "assets";
    }
    return GS_ASSETS_DIR;
}

void setAppPaths(const Options& o) {
    eng::AppPaths::persistentDataPath = o.dataDir.empty() ? eng::fs::defaultPersistentDataPath("ghostsweep") : o.dataDir;
    eng::AppPaths::assetsPath = o.assetsDir.empty() ? defaultAssetsFolder() : o.assetsDir;
    eng::AssetStore::instance().setRoot(eng::AppPaths::assetsPath);
}
}  // namespace

void printError(const std::string& message) { std::fprintf(stderr, "ghostsweep: %s\n", message.c_str()); }

GameApp::GameApp(Options options) : o_(std::move(options)) {}

GameApp::~GameApp() { quit(); }

int GameApp::start(BackendFactory makeBackend) {
    code_ = setUp(makeBackend);
    noteLogFailure();
    return code_;
}

// A --log file that stops taking lines does not stop the game: the lines still
// reach standard error, and a player's run is worth more than its log. It is
// reported once, as soon as it is seen, and the run ends with kExitIoError.
void GameApp::noteLogFailure() {
    if (logFailed_ || eng::Debug::LogFileError().empty()) return;
    logFailed_ = true;
    printError("--log: " + eng::Debug::LogFileError());
}

// Like the log, a recording that stops taking lines does not stop the game.
void GameApp::noteRecordFailure() {
    if (recordFailed_ || !recorder_ || recorder_->writeError().empty()) return;
    recordFailed_ = true;
    printError("--record: " + recorder_->writeError());
}

// What a reader of the file (or a bug report) needs to know about the run.
// The screen's size is the one the session starts at.
std::string GameApp::recordingHeader() {
    if (eng::Screen::width != 540 || eng::Screen::height != 960)
        recordSize_ = std::to_string(eng::Screen::width) + "x" + std::to_string(eng::Screen::height);
    std::string h = "# Ghost Sweep input recording: every input of the session, with each frame's time step.\n";
    h += "# scene " + (o_.scene.empty() ? std::string("main") : o_.scene) + ", " + std::to_string(eng::Screen::width) +
         "x" + std::to_string(eng::Screen::height) + " pixels";
    if (o_.seed) h += ", seed " + std::to_string(*o_.seed);
    h += (o_.headless ? ", headless" : ", windowed");
    h += ". A replay starts from the same save file (playerData.dat) as this run did.\n";
    return h;
}

// The replay's command line: the frames run, and the options that change what
// a frame does (the scene, the screen size, the seed).
std::string GameApp::recordingTrailer() const {
    const long long frames = recorder_->frames();
    std::string t = "# " + std::to_string(frames) + " frames. Replay: ghostsweep --headless --frames " +
                    std::to_string(frames) + " --script " + o_.record;
    if (!o_.scene.empty()) t += " --scene " + o_.scene;
    if (!recordSize_.empty()) t += " --size " + recordSize_;
    if (o_.seed) t += " --seed " + std::to_string(*o_.seed);
    if (!o_.assetsDir.empty()) t += " --assets " + o_.assetsDir;
    return t + "\n";
}

int GameApp::setUp(BackendFactory makeBackend) {
    setAppPaths(o_);
    if (!o_.assetsDir.empty() && !isReadableFolder(o_.assetsDir)) {
        printError("--assets: \"" + o_.assetsDir + "\" is not a folder that can be read");
        return kExitUsage;
    }
    std::string error;
    if (!o_.logFile.empty() && !eng::Debug::OpenLogFile(o_.logFile)) {
        printError("--log: cannot open \"" + o_.logFile + "\" for writing");
        return kExitIoError;
    }
    if (!eng::fs::ensureDirectory(eng::AppPaths::persistentDataPath, error)) {
        printError("--data-dir: " + error);
        return kExitIoError;
    }
    if (!o_.script.empty()) {
        auto script = std::make_unique<eng::InputScript>();
        if (!script->load(o_.script, error)) {
            printError("--script: " + error);
            return kExitUsage;
        }
        input_ = std::move(script);
    }
    if (o_.autoplay) input_ = std::make_unique<AutoplayPlayer>(o_.seed.value_or(kDefaultSeed));
    if (!o_.record.empty()) {
        // Opening the file empties it: never the script this run replays.
        std::error_code ec;
        if (!o_.script.empty() && std::filesystem::equivalent(o_.record, o_.script, ec)) {
            printError("--record: \"" + o_.record + "\" is the --script of this run; record to another file");
            return kExitUsage;
        }
        // Opened before the window, so that a path that cannot be written
        // stops the run before anything shows; the header follows once the
        // screen's size is known.
        recorder_ = std::make_unique<eng::InputRecorder>();
        if (!recorder_->open(o_.record, error)) {
            printError("--record: " + error);
            recorder_.reset();
            return kExitIoError;
        }
    }
    if (o_.headless)
        for (const FrameFile& s : o_.screenshots)
            if (s.frame >= o_.frames)
                eng::Debug::LogWarning("--screenshot: frame " + std::to_string(s.frame) + " is past the last frame (" +
                                       std::to_string(o_.frames - 1) + "); \"" + s.file + "\" will not be written");

    // A headless run that wants no pixels touches neither SDL nor GL, so tests
    // and tools run on machines without either.
    if (!o_.headless || !o_.screenshots.empty()) {
        backend_ = makeBackend();
        eng::BackendConfig config;
        config.width = o_.width;
        config.height = o_.height;
        config.title = "Ghost Sweep";
        config.offscreen = o_.headless;
        if (!backend_->init(config, error)) {
            printError(error);
            return kExitGraphicsError;
        }
    } else {
        eng::Screen::width = o_.width;
        eng::Screen::height = o_.height;
        eng::Screen::pixelRatio = 1.0f;
    }

    eng::registerEngineTypes();
    registerGameTypes();
    eng::Random::seed(o_.seed.value_or(kDefaultSeed));
    eng::Input::reset();

    world_ = std::make_unique<eng::World>();
    world_->debugDraw = o_.debugDraw;
    eng::GlRenderer* renderer = nullptr;
    if (backend_) {
        // The interface system fills the draw list in the render step and
        // the renderer draws it in the same step, so it goes first. Both go
        // before the scene, whose renderers join in their creation hooks.
        eng::Ui::ensure(*world_);
        renderer = &world_->addSystem<eng::GlRenderer>(*world_);
        if (!renderer->ok()) {
            printError("the renderer could not be set up (see the error above)");
            return kExitGraphicsError;
        }
    }
    world_->setSceneList({sceneFile(o_)});
    try {
        world_->loadSceneNow(0);
    } catch (const eng::DataError& e) {
        printError(e.what());
        return kExitDataError;
    }
    eng::Application::isPlaying = true;
    if (recorder_) recorder_->begin(recordingHeader());
    loop_ = std::make_unique<FrameLoop>(o_, *world_, backend_.get(), renderer, input_.get(), recorder_.get());
    return kExitOk;
}

TickResult GameApp::tick() {
    if (!loop_) return TickResult::Finished;
    const TickResult r = loop_->tick();
    noteLogFailure();
    noteRecordFailure();
    return r;
}

int GameApp::quit() {
    if (quit_) return code_;
    quit_ = true;
    const bool started = loop_ != nullptr;
    if (loop_) code_ = loop_->exitCode();
    loop_.reset();
    if (recorder_) {
        // Closed before the world goes: its destruction hooks read no input.
        // A run that never started has nothing to replay.
        recorder_->close(started ? recordingTrailer() : std::string());
        noteRecordFailure();
        recorder_.reset();
    }
    if (world_) {
        // Quitting: destruction hooks run, so the store saves. GL objects go
        // with the world, while the context still exists.
        world_->shutdown();
        eng::Application::isPlaying = false;
        world_.reset();
        // The store reported each lost save when it happened; the exit code
        // tells whoever started the run that progress did not reach the disk.
        if (code_ == kExitOk && SaveLoadManager::AnySaveFailed()) code_ = kExitIoError;
    }
    if (backend_) backend_->shutdown();
    backend_.reset();
    input_.reset();
    eng::Debug::CloseLogFile();
    noteLogFailure();
    if ((logFailed_ || recordFailed_) && code_ == kExitOk) code_ = kExitIoError;
    return code_;
}

namespace {
// The designer's "clear saves": the game does not start.
int clearSaves(const Options& o) {
    setAppPaths(o);
    eng::Application::isPlaying = false;
    SaveLoadManager::ClearSaves();
    // ClearSaves answers nothing, so look at what it left: no file (or no data
    // directory at all) is what was asked for.
    const std::string path = SaveLoadManager::SavePath();
    int reason = 0;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) reason = errno;  // cannot even look (a file where a folder should be)
    } else if (::unlink(path.c_str()) != 0) {
        reason = errno;  // still there: deleting it once more gives the system's reason
    }
    if (reason != 0) {
        printError("--clear-saves: cannot delete \"" + path + "\": " + std::strerror(reason));
        return kExitIoError;
    }
    std::printf("cleared saves in %s\n", eng::AppPaths::persistentDataPath.c_str());
    return kExitOk;
}
}  // namespace

int runGame(const Options& o) {
    if (o.clearSaves) return clearSaves(o);
    catchStopSignals();
    GameApp app(o);
    if (const int code = app.start(eng::createDesktopBackend); code != kExitOk) return code;
    while (!stopRequested) {
        const TickResult r = app.tick();
        if (r == TickResult::Finished) break;
        if (r == TickResult::Paused) std::this_thread::sleep_for(kPausedPoll);
    }
    return app.quit();
}

int gameMain(int argc, const char* const* argv) {
    Options o;
    std::string error;
    if (!parseCommandLine(argc, argv, o, error)) {
        printError(error);
        std::fputs(usageText(), stderr);
        std::fputs("ghostsweep --help describes every option\n", stderr);
        return kExitUsage;
    }
    if (o.help) {
        std::fputs(usageText(), stdout);
        std::fputs("\n", stdout);
        std::fputs(helpText(), stdout);
        return kExitOk;
    }
    return runGame(o);
}

}  // namespace gs
