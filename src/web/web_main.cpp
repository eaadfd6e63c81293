// The game in a web page: the same GameApp as the desktop's windowed run, with
// the default options (scene 0, the data directory at its default path), on
// the browser backend, driven by the page's animation frames.
//
// Start-up is in two halves, because the page's storage answers only
// asynchronously: main() mounts the browser's persistent storage (IndexedDB,
// through emscripten's IDBFS) at the data directory and asks for its files;
// when they are in memory, ghostsweep_start() starts the game and the
// animation-frame loop. Every completed save and every analytics line then
// copies the data directory back to storage (the file system's persist hook).
//
// For the page and its tests the program exports:
//   ghostsweep_dump()         the state dump of the frame last run, the bytes --dump writes
//   ghostsweep_frame_stats()  frame timing of the last frames, as JSON
//   ghostsweep_set_synced_timing(on)  times each frame up to the end of its drawing
// Returned strings stay valid until the next call of the same function.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "app/game_app.h"
#include "platform/backend/browser_window.h"
#include "platform/base/screen.h"
#include "platform/base/time.h"
#include "platform/io/file_system.h"
#include "platform/scene/state_dump.h"
#include "platform/scene/world.h"

// ---- page side ----------------------------------------------------------------------

// Mounts IDBFS at the data directory and loads what storage holds into it,
// then starts the game. A page whose storage cannot be opened (a private
// window that refuses IndexedDB) still plays, with nothing kept.
EM_JS(void, gs_mount_storage, (const char* dir), {
    var path = UTF8ToString(dir);
    Module.gsStorageDir = path;
    FS.mount(IDBFS, {}, path);
    FS.syncfs(true, function(err) {
        if (err) console.warn('ghostsweep: the saved game could not be loaded from the browser storage: ' + err);
        Module._ghostsweep_start();
    });
});

// Copies what changed in the data directory to storage, in one IndexedDB
// transaction made and committed before this returns. FS.syncfs(false) would
// first read the whole store back to compare, and answers only in a later
// task: a page being closed (the pause of a reload or of leaving the page)
// never gets that far, and its save would be lost. A transaction asked for
// here is finished by the browser even as the page goes. Files are only ever
// replaced or appended to while the game runs, so copying the changed ones is
// the whole reconciliation; a failed copy forgets what was copied, so the next
// one copies everything.
EM_JS(void, gs_persist_storage, (), {
    var s = Module.gsStorage || (Module.gsStorage = {copied : {}, copies : 0, failures : 0});
    var mount = FS.lookupPath(Module.gsStorageDir).node.mount;
    IDBFS.getDB(mount.mountpoint, function(err, db) {
        if (err) {
            s.failures++;
            console.warn('ghostsweep: the browser storage cannot be opened: ' + err);
            return;
        }
        IDBFS.getLocalSet(mount, function(err, local) {
            if (err) return;
            var changed = Object.keys(local.entries).filter(function(path) {
                return s.copied[path] !== local.entries[path].timestamp.getTime();
            });
            if (!changed.length) return;
            var tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
            var store = tx.objectStore(IDBFS.DB_STORE_NAME);
            changed.sort().forEach(function(path) {
                IDBFS.loadLocalEntry(path, function(err, entry) {
                    if (err) return;
                    store.put(entry, path);
                    s.copied[path] = entry.timestamp.getTime();
                });
            });
            tx.oncomplete = function() { s.copies++; };
            tx.onerror = tx.onabort = function(e) {
                s.copied = {};
                s.failures++;
                console.warn('ghostsweep: the game could not be saved to the browser storage: ' + (tx.error || e));
                if (e && e.preventDefault) e.preventDefault();
            };
            if (tx.commit) tx.commit();
        });
    });
});

// Tells the page that the game stopped (a failed start, or a run that ended)
// with the exit code, so that it can say why.
EM_JS(void, gs_report_stop, (int code), {
    if (Module.onGameStopped) Module.onGameStopped(code);
});

// Tells the page that the game runs: the first frame is on its way.
EM_JS(void, gs_report_started, (), {
    if (Module.onGameStarted) Module.onGameStarted();
});

// ---- the game -----------------------------------------------------------------------

namespace {

std::unique_ptr<gs::GameApp> g_app;
bool g_inTick = false;

// Timing of the frames that ran, for ghostsweep_frame_stats.
struct FrameTimes {
    static constexpr int kKept = 240;
    double tickMs[kKept] = {};
    double intervalMs[kKept] = {};
    int count = 0;  // frames recorded, all time
    double lastFrameStart = 0;
    bool synced = false;

    void add(double tick, double interval) {
        tickMs[count % kKept] = tick;
        intervalMs[count % kKept] = interval;
        ++count;
    }
} g_times;

std::string g_text;

void stop() {
    const int code = g_app->quit();
    g_app.reset();
    gs_report_stop(code);
}

// One tick; false when the run is over.
bool tick() {
    g_inTick = true;
    const double start = emscripten_get_now();
    const gs::TickResult r = g_app->tick();
    if (r == gs::TickResult::Ran && g_times.synced) {
        // Reading a pixel back waits until the frame is drawn, so the time
        // covers the GPU's part too (the browser otherwise draws after the
        // callback returns, in another process).
        unsigned char rgba[4];
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    }
    const double end = emscripten_get_now();
    if (r == gs::TickResult::Ran) {
        const double interval = g_times.lastFrameStart > 0 ? start - g_times.lastFrameStart : 0;
        g_times.add(end - start, interval);
        g_times.lastFrameStart = start;
    } else {
        g_times.lastFrameStart = 0;  // time away is no frame's interval
    }
    g_inTick = false;
    return r != gs::TickResult::Finished;
}

EM_BOOL onAnimationFrame(double, void*) {
    if (!g_app) return EM_FALSE;
    if (tick()) return EM_TRUE;
    stop();
    return EM_FALSE;
}

// The page is being hidden or left: run the tick that hands the pause to the
// game now, since no animation frame may come again.
void tickNow() {
    if (g_app && !g_inTick && !tick()) stop();
}

void persist() { gs_persist_storage(); }

double mean(const double* v, int n) {
    double sum = 0;
    for (int i = 0; i < n; ++i) sum += v[i];
    return n > 0 ? sum / n : 0;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void ghostsweep_start() {
    if (g_app) return;
    eng::fs::setPersistHook(persist);
    eng::BrowserWindow::setUrgentPoll(tickNow);
    // As a windowed desktop run with no arguments: scene 0, real frame time,
    // the default data directory (where storage is mounted).
    g_app = std::make_unique<gs::GameApp>(gs::Options{});
    if (g_app->start(eng::createBrowserBackend) != gs::kExitOk) {
        stop();
        return;
    }
    emscripten_request_animation_frame_loop(onAnimationFrame, nullptr);
    gs_report_started();
}

EMSCRIPTEN_KEEPALIVE const char* ghostsweep_dump() {
    eng::World* world = eng::World::currentOrNull();
    if (!g_app || !world) return "";
    g_text = eng::dumpWorld(*world, eng::Time::frameCount).dump(2) + "\n";
    return g_text.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* ghostsweep_frame_stats() {
    const int n = std::min(g_times.count, FrameTimes::kKept);
    double tickMax = 0;
    for (int i = 0; i < n; ++i) tickMax = std::max(tickMax, g_times.tickMs[i]);
    // The first frame, and the first after a pause, have no interval.
    int intervals = 0;
    double intervalSum = 0;
    for (int i = 0; i < n; ++i)
        if (g_times.intervalMs[i] > 0) {
            intervalSum += g_times.intervalMs[i];
            ++intervals;
        }
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "{\"frames\": %d, \"kept\": %d, \"tickMs\": %.3f, \"tickMsMax\": %.3f, \"intervalMs\": %.3f, "
                  "\"synced\": %s, \"width\": %d, \"height\": %d}",
                  g_times.count, n, mean(g_times.tickMs, n), tickMax, intervals > 0 ? intervalSum / intervals : 0.0,
                  g_times.synced ? "true" : "false", eng::Screen::width, eng::Screen::height);
    g_text = buf;
    return g_text.c_str();
}

EMSCRIPTEN_KEEPALIVE void ghostsweep_set_synced_timing(int on) {
    g_times = FrameTimes{};
    g_times.synced = on != 0;
}

}  // extern "C"

int main() {
    const std::string dir = eng::fs::defaultPersistentDataPath("ghostsweep");
    std::string error;
    if (!eng::fs::ensureDirectory(dir, error)) {
        gs::printError("--data-dir: " + error);
        gs_report_stop(gs::kExitIoError);
        return gs::kExitIoError;
    }
    gs_mount_storage(dir.c_str());
    return 0;
}
