#include "app/command_line.h"

#include <cerrno>
#include <cstdlib>

namespace gs {

namespace {
bool parseWhole(const std::string& s, long long min, long long max, long long& out) {
    if (s.empty() || s.size() > 18) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    out = std::stoll(s);
    return out >= min && out <= max;
}

bool parseFrameFile(const std::string& s, const char* ext, FrameFile& out) {
    const size_t colon = s.find(':');
    if (colon == std::string::npos) return false;
    if (!parseWhole(s.substr(0, colon), 0, 1000000000LL, out.frame)) return false;
    out.file = s.substr(colon + 1);
    const std::string e = ext;
    return out.file.size() > e.size() && out.file.compare(out.file.size() - e.size(), e.size(), e) == 0;
}

// Scene names pick a file under assets/scenes/, so they may not carry a path.
bool validSceneName(const std::string& s) {
    if (s.empty() || s.size() > 64) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}
}  // namespace

const char* usageText() {
    return "usage: ghostsweep [--headless] [--frames N] [--data-dir DIR] [--seed S] [--size WxH]\n"
           "                  [--script FILE] [--screenshot FRAME:FILE.png]... [--dump FRAME:FILE.json]...\n"
           "                  [--scene NAME] [--log FILE] [--debug-draw] [--clear-saves]\n"
           "  --headless      no window: run --frames frames (default 600) at 1/60 s each, then quit;\n"
           "                  renders offscreen only when a --screenshot asks for pixels\n"
           "  --frames N      headless: frames to run; in a window: quit after N frames\n"
           "  --size WxH      window size in points (default 540x960), or the offscreen image size\n"
           "  --screenshot F:FILE.png  write the pixels of frame F (0-based) after it is drawn\n"
           "  --debug-draw    start with debug drawing on (F1 toggles it in a window)\n"
           "  --assets DIR    the designers' data to load (default: an assets/ folder beside the program,\n"
           "                  else the source tree's)\n";
}

bool parseCommandLine(int argc, const char* const* argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--debug-draw") {
            o.debugDraw = true;
        } else if (arg == "--clear-saves") {
            o.clearSaves = true;
        } else if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--frames") {
            if (!value(v)) return false;
            if (!parseWhole(v, 0, 100000000LL, o.frames)) {
                error = "--frames needs a whole number of frames (0 to 100000000), got \"" + v + "\"";
                return false;
            }
            o.framesGiven = true;
        } else if (arg == "--data-dir") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = "--data-dir needs a directory";
                return false;
            }
            o.dataDir = v;
        } else if (arg == "--assets") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = "--assets needs a folder";
                return false;
            }
            o.assetsDir = v;
        } else if (arg == "--seed") {
            if (!value(v)) return false;
            long long s = 0;
            if (!parseWhole(v, 0, 999999999999999999LL, s)) {
                error = "--seed needs a whole number 0 or more, got \"" + v + "\"";
                return false;
            }
            o.seed = static_cast<uint64_t>(s);
        } else if (arg == "--size") {
            if (!value(v)) return false;
            const size_t x = v.find('x');
            long long w = 0, h = 0;
            if (x == std::string::npos || !parseWhole(v.substr(0, x), 16, 8192, w) ||
                !parseWhole(v.substr(x + 1), 16, 8192, h)) {
                error = "--size needs WIDTHxHEIGHT in pixels (16 to 8192), got \"" + v + "\"";
                return false;
            }
            o.width = static_cast<int>(w);
            o.height = static_cast<int>(h);
        } else if (arg == "--script") {
            if (!value(v)) return false;
            o.script = v;
        } else if (arg == "--screenshot") {
            if (!value(v)) return false;
            FrameFile f;
            if (!parseFrameFile(v, ".png", f)) {
                error = "--screenshot needs FRAME:FILE.png, got \"" + v + "\"";
                return false;
            }
            o.screenshots.push_back(f);
        } else if (arg == "--dump") {
            if (!value(v)) return false;
            FrameFile f;
            if (!parseFrameFile(v, ".json", f)) {
                error = "--dump needs FRAME:FILE.json, got \"" + v + "\"";
                return false;
            }
            o.dumps.push_back(f);
        } else if (arg == "--scene") {
            if (!value(v)) return false;
            if (!validSceneName(v)) {
                error = "--scene needs a scene name (letters, digits, _ and -), got \"" + v + "\"";
                return false;
            }
            o.scene = v;
        } else if (arg == "--log") {
            if (!value(v)) return false;
            o.logFile = v;
        } else {
            error = "unknown argument \"" + arg + "\"";
            return false;
        }
    }
    return true;
}

}  // namespace gs
