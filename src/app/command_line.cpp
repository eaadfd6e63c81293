/*
 * Turns the argument list into an Options record and holds the text for usage and help.
 * parseCommandLine walks the arguments once from left to right, passes numbers, frame-and-file
 * pairs and scene names to the small checkers above it, and stops at the first argument it
 * refuses, with a message in `error`. Rules about two options together wait until the walk is
 * over, so the order they were typed in does not matter. Fields whose option is absent are left as
 * they came in, so the defaults are those of a fresh Options. Nothing here opens a file or looks
 * at the disk: paths are taken as text.
 */
#include "app/command_line.h"

#include <cerrno>
#include <cstdlib>

namespace gs {

namespace {
// Accepts decimal digits alone, so a sign, a space, a decimal point or an empty string is refused,
// where std::stoll by itself would skip leading spaces and stop quietly at trailing letters. `min`
// and `max` are both inclusive.
bool parseWhole(const std::string& s, long long min, long long max, long long& out) {
    // Eighteen digits is the longest length whose every value fits a long long, so std::stoll
    // below cannot throw out_of_range. Leading zeros count towards the length.
    if (s.empty() || s.size() > 18) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    // `out` is written before the range is checked, so after a false return it may hold the
    // refused number; callers must go by the result.
    out = std::stoll(s);
    return out >= min && out <= max;
}

bool parseFrameFile(const std::string& s, const char* ext, FrameFile& out) {
    // The first colon splits the pair, so the file part may contain more of them: "12:a:b.png"
    // gives frame 12 and file "a:b.png".
    const size_t colon = s.find(':');
    if (colon == std::string::npos) return false;
    if (!parseWhole(s.substr(0, colon), 0, 1000000000LL, out.frame)) return false;
    out.file = s.substr(colon + 1);
    const std::string e = ext;
    // Strictly longer than the extension, so "12:.png" is refused for having no name; testing the
    // size first also keeps the subtraction from wrapping round. The match is case-sensitive:
    // "a.PNG" does not pass for ".png".
    return out.file.size() > e.size() && out.file.compare(out.file.size() - e.size(), e.size(), e) == 0;
}

// Scene names pick a file under assets/scenes/, so they may not carry a path.
bool validSceneName(const std::string& s) {
    if (s.empty() || s.size() > 64) return false;
    // Listing what is allowed shuts out '/', '\\' and '.' together, so neither a subfolder nor
    // ".." can be spelled. The ranges are written out rather than left to isalnum, whose answer
    // depends on the locale.
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}
}  // namespace

// The synopsis, shown after a command-line error and at the top of the help.
const char* usageText() {
    return "usage: ghostsweep [--headless] [--frames N] [--data-dir DIR] [--seed S] [--size WxH]\n"
           "                  [--script FILE] [--screenshot FRAME:FILE.png]... [--dump FRAME:FILE.json]...\n"
           "                  [--scene NAME] [--log FILE] [--record FILE] [--debug-draw] [--clear-saves]\n"
           "                  [--assets DIR] [--autoplay] [--help]\n";
}

// Each option's text is also README.md's option table, word for word (a test
// holds them together): change both.
const char* helpText() {
    // The numbers in this text are typed by hand: 600 frames and 540x960 repeat the defaults in
    // Options, and 16 to 8192 repeats the check on --size in parseCommandLine. A change to one of
    // those needs the same change here.
    return "Ghost Sweep: steer with one finger, catch ghosts with the vacuum, sell them and buy upgrades.\n"
           "\n"
           "options:\n"
           "  --headless\n"
           "      run without a window, as fast as possible, with a fixed frame time of 1/60 s (or the\n"
           "      --script's frametime); it renders offscreen only when a --screenshot asks for pixels\n"
           "  --frames N\n"
           "      frames to run headless (default 600), then quit as a closed window does; in a window,\n"
           "      quit after N frames\n"
           "  --data-dir DIR\n"
           "      persistent data directory (save file playerData.dat, analytics outbox analytics.jsonl);\n"
           "      default $XDG_DATA_HOME/ghostsweep, else ~/.local/share/ghostsweep\n"
           "  --seed S\n"
           "      seed of the game's random generator, a whole number 0 or more\n"
           "  --size WxH\n"
           "      window size in points (default 540x960), or the offscreen image size in pixels; 16 to\n"
           "      8192 each\n"
           "  --script FILE\n"
           "      input script, fed frame by frame (headless or windowed), one command a line: at F\n"
           "      pointer down X Y, at F pointer move X Y, at F pointer up, at F key down K, at F key up\n"
           "      K, at F pause, at F resume, at F frametime S; F is the 0-based frame, X and Y are pixels\n"
           "      from the bottom-left corner, S the time step in seconds from frame F on (above 0, at\n"
           "      most 0.1), # starts a comment\n"
           "  --screenshot FRAME:FILE.png\n"
           "      write the pixels of frame FRAME (0-based) once it is drawn (repeatable)\n"
           "  --dump FRAME:FILE.json\n"
           "      write a JSON snapshot of every entity after frame FRAME (repeatable)\n"
           "  --scene NAME\n"
           "      load assets/scenes/NAME.json instead of the game (test rigs, demos)\n"
           "  --log FILE\n"
           "      also write the debug log to FILE\n"
           "  --record FILE\n"
           "      record the session's input with each frame's time step as an input script in FILE;\n"
           "      replayed with --headless --script FILE it ends in the same state (the file's last line\n"
           "      gives the command)\n"
           "  --debug-draw\n"
           "      start with debug drawing on (F1 toggles it in a window)\n"
           "  --clear-saves\n"
           "      delete the save file in the data directory and exit without starting; only --data-dir\n"
           "      may go with it\n"
           "  --assets DIR\n"
           "      load the designers' data from DIR, e.g. a copy of assets/ to try changes on; default an\n"
           "      assets folder beside the executable (an installed or copied build), else the source\n"
           "      tree's assets/; a missing or unreadable DIR is a command-line error\n"
           "  --autoplay\n"
           "      the autoplay player plays instead of a finger: it reads the game, chooses a ghost, the\n"
           "      sell zone, the upgrade zone or a screen's button, and steers the joystick and presses\n"
           "      the buttons through the same pointer events a touch makes; the same --seed plays the\n"
           "      same game; not with --script\n"
           "  --help\n"
           "      print every option, the controls and the exit codes, and exit (-h does the same)\n"
           "\n"
           "controls:\n"
           "  mouse or touch  press and drag to steer; the first press starts the level\n"
           "  F1              debug drawing on or off\n"
           "  development keys, while a level is played:\n"
           "  W, S            (held) change the rope's length\n"
           "  F               complete the level at once\n"
           "  G               add 5 coins\n"
           "\n"
           "exit codes:\n"
           "  0 success, also when the window is closed or SIGTERM or SIGINT ends the run (the game saves)\n"
           "  1 bad data: a scene, template or design asset (the message names the file, entity and field)\n"
           "  2 bad command line or input script (the message names the argument or the line)\n"
           "  3 a file could not be written or deleted\n"
           "  4 no display, window, GL context or shaders\n";
}

// On false, `o` keeps whatever was parsed before the refused argument, so it should not be used.
// An option that holds one value may be repeated, and the last one wins. --help does not end the
// walk: a wrong argument after it is still an error.
bool parseCommandLine(int argc, const char* const* argv, Options& o, std::string& error) {
    std::string notForClearSaves;  // the first option given that --clear-saves would not use
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Noted before the argument is known to be valid, which does no harm because an invalid
        // one returns first. Option values do not reach this test, since value() has already
        // stepped over them.
        if (notForClearSaves.empty() && arg != "--clear-saves" && arg != "--data-dir" && arg != "--help" && arg != "-h")
            notForClearSaves = arg;
        // Captures `i` by reference: taking the value moves the index on, so the loop's own ++i
        // lands on the next option. Whatever follows is taken as the value, even if it starts with
        // dashes, and an empty string counts as a value; options that cannot use one check for it
        // themselves.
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
            // 0 is allowed: FrameLoop then finishes before it runs a frame.
            if (!parseWhole(v, 0, 100000000LL, o.frames)) {
                error = "--frames needs a whole number of frames (0 to 100000000), got \"" + v + "\"";
                return false;
            }
            // Tells a typed "--frames 600" from the default 600. A headless run stops at the count
            // either way, but a window does so only when this is set.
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
            // The upper bound is the largest 18-digit number, so in practice the length limit in
            // parseWhole decides. `o.seed` is optional, which keeps "--seed 0" distinct from no
            // seed at all.
            if (!parseWhole(v, 0, 999999999999999999LL, s)) {
                error = "--seed needs a whole number 0 or more, got \"" + v + "\"";
                return false;
            }
            o.seed = static_cast<uint64_t>(s);
        } else if (arg == "--size") {
            if (!value(v)) return false;
            const size_t x = v.find('x');
            long long w = 0, h = 0;
            // For "540x960" the 'x' is at 3, giving "540" and "960". The npos test must come
            // first, as the substrings make sense only once an 'x' was found. "540x960x2" fails
            // because its second part, "960x2", is not all digits.
            if (x == std::string::npos || !parseWhole(v.substr(0, x), 16, 8192, w) ||
                !parseWhole(v.substr(x + 1), 16, 8192, h)) {
                error = "--size needs WIDTHxHEIGHT in pixels (16 to 8192), got \"" + v + "\"";
                return false;
            }
            // Both sides are stored only after both passed, so a refused size leaves the previous
            // pair whole. The casts cannot lose anything at 8192 or less.
            o.width = static_cast<int>(w);
            o.height = static_cast<int>(h);
        } else if (arg == "--autoplay") {
            o.autoplay = true;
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
            // Appended, not replaced, so the option can be repeated, even for the same frame.
            // FrameLoop compares the whole list with the current frame, so the entries need no
            // sorting.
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
        } else if (arg == "--record") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = "--record needs a file";
                return false;
            }
            o.record = v;
        } else {
            // Stray words without dashes end up here too, as there are no positional arguments.
            error = "unknown argument \"" + arg + "\"";
            return false;
        }
    }
    // One finger at a time: a script and the autoplay player would both
    // press and drag, and each would steer against the other.
    if (o.autoplay && !o.script.empty()) {
        error = "--autoplay cannot go with --script: both would play the game";
        return false;
    }
    // Clearing saves deletes one file and runs nothing, so any other option
    // would be silently ignored; refusing it tells the user the run they
    // asked for is not happening.
    if (o.clearSaves && !notForClearSaves.empty()) {
        // Names the first offender in typed order: "--frames 5 --clear-saves --headless" blames
        // --frames. --help is exempt like --data-dir, so asking for help beside --clear-saves is
        // accepted and both flags come back set.
        error = "--clear-saves cannot go with " + notForClearSaves +
                ": it deletes the save file and runs nothing (only --data-dir may go with it)";
        return false;
    }
    return true;
}

}  // namespace gs
