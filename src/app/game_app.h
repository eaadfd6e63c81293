#pragma once
// The game as the executable runs it. GameApp owns everything a run needs (the
// backend, the world with its renderer, the input source, the frame loop), so
// that a driver can keep it alive between calls: the desktop's loop (runGame),
// or later a browser's animation-frame callback, where nothing on main()'s
// stack survives.
//
//   start()  sets up paths, the log, the data directory and the input script,
//            opens the window (or the offscreen surface of a headless run that
//            asks for screenshots), registers types and loads the first scene;
//            a data error stops here, before the first frame.
//   tick()   one frame (FrameLoop::tick).
//   quit()   ends the run the way a closed window does: destruction hooks run,
//            so the progress store saves; then the window closes. A run whose
//            saves failed ends with kExitIoError.
// A --log or --record file that fails to take a line (or to close) is
// reported once, when it is seen; the game plays on and quit() answers
// kExitIoError. A --record file that cannot be opened stops the start, before
// the window opens.
#include <memory>
#include <string>

#include "app/command_line.h"
#include "app/frame_loop.h"

namespace eng {
class AppBackend;
class InputRecorder;
class World;
}  // namespace eng

namespace gs {

// Exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitDataError = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitIoError = 3;
inline constexpr int kExitGraphicsError = 4;  // no display, window or GL context, or no shaders

// Prints "ghostsweep: <message>" on standard error, as every error of the run is reported.
void printError(const std::string& message);

class GameApp {
public:
    // Makes the platform's backend (a window with its GL context); called by
    // start() only when the run needs one.
    using BackendFactory = std::unique_ptr<eng::AppBackend> (*)();

    explicit GameApp(Options options);
    ~GameApp();  // quits first if the run was started and not quit
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;

    // kExitOk when frames may run; otherwise the exit code to stop with, the
    // reason already printed. Call once.
    int start(BackendFactory makeBackend);
    // Finished before a successful start and after quit().
    TickResult tick();
    // Returns the run's exit code (a failed start's, or the frames', or
    // kExitIoError when a save of the run failed). Safe to call more than once.
    int quit();

private:
    int setUp(BackendFactory makeBackend);
    void noteLogFailure();
    void noteRecordFailure();
    std::string recordingHeader();
    std::string recordingTrailer() const;

    Options o_;
    std::unique_ptr<eng::AppBackend> backend_;
    std::unique_ptr<eng::InputSource> input_;
    std::unique_ptr<eng::InputRecorder> recorder_;
    std::unique_ptr<eng::World> world_;  // destroyed before the backend: GL objects need the context
    std::unique_ptr<FrameLoop> loop_;    // borrows all of the above
    int code_ = kExitOk;
    bool quit_ = false;
    bool logFailed_ = false;  // reported; the run's code becomes kExitIoError
    bool recordFailed_ = false;  // likewise
    std::string recordSize_;     // the recorded screen's WxH when it is not the default 540x960
};

// The desktop run: start, then tick until finished or until SIGTERM or SIGINT
// arrives (sleeping while the window is paused), then quit. --clear-saves
// deletes the save file instead (kExitIoError with the reason when it cannot).
int runGame(const Options& options);
// Entry used by main(): parses the command line, then runs.
int gameMain(int argc, const char* const* argv);

}  // namespace gs
