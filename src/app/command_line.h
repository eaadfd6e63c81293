#pragma once
// The executable's command line:
//   ghostsweep [--headless] [--frames N] [--data-dir DIR] [--seed S] [--size WxH]
//              [--script FILE] [--screenshot FRAME:FILE.png]... [--dump FRAME:FILE.json]...
//              [--scene NAME] [--log FILE] [--record FILE] [--debug-draw] [--clear-saves] [--assets DIR]
//              [--autoplay] [--help]
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gs {

struct FrameFile {
    long long frame = 0;
    std::string file;
};

struct Options {
    bool headless = false;
    long long frames = 600;  // headless runs; a window quits after N frames only when given
    bool framesGiven = false;
    std::string dataDir;     // empty: the platform default
    std::string assetsDir;   // empty: an assets/ beside the executable, else the source tree's
    std::optional<uint64_t> seed;
    int width = 540, height = 960;  // window points, or offscreen pixels
    std::string script;
    bool autoplay = false;   // the autoplay player is the finger (not with a script)
    std::vector<FrameFile> screenshots;
    std::vector<FrameFile> dumps;
    std::string scene;       // empty: scene 0, the game
    std::string logFile;
    std::string record;      // input recording of the session, an input script
    bool debugDraw = false;  // start with debug drawing on (F1 toggles it in a window)
    bool clearSaves = false;
    bool help = false;
};

// Parses argv; false with `error` naming the argument that is wrong.
bool parseCommandLine(int argc, const char* const* argv, Options& out, std::string& error);
// The synopsis (after a command-line error), and the rest of --help: every
// option, the controls and the exit codes.
const char* usageText();
const char* helpText();

}  // namespace gs
