#include "platform/input/input_script.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string_view>

namespace eng {

namespace {
bool parseNumber(const std::string& tok, double& out) {
    if (tok.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtod(tok.c_str(), &end);
    // Positions are kept as floats: a larger value would turn infinite there.
    return errno == 0 && end && *end == '\0' && std::isfinite(out) &&
           std::fabs(out) <= std::numeric_limits<float>::max();
}

// Text from the script in double quotes, fit for a one-line message on a
// terminal: a script may be any file at all, and its bytes must neither cut
// the message short (a NUL ends a C string), nor move the cursor or restyle
// the terminal, nor run on for a megabyte. Printable ASCII stays as it is
// (with \\ and \" escaped), every other byte becomes \xHH, and past about
// 100 characters the text stops with "...".
std::string printable(std::string_view text) {
    constexpr size_t kMaxShown = 100;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char ch : text) {
        if (out.size() > kMaxShown) {
            out += "...";
            break;
        }
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += ch;
        } else if (c >= 0x20 && c < 0x7f) {
            out += ch;
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
        }
    }
    return out + "\"";
}

// The shortest %g that the parser reads back as the same float (%.9g always
// does), read as the parser reads: a double made float. It starts at the
// number's whole digits, so that 270 stays 270 rather than 2.7e+02.
int formatFloat(float v, char* out, size_t size) {
    int first = 1;
    for (double a = std::fabs(static_cast<double>(v)); a >= 10.0 && first < 9; a /= 10.0) ++first;
    int n = 0;
    for (int digits = first; digits <= 9; ++digits) {
        n = std::snprintf(out, size, "%.*g", digits, static_cast<double>(v));
        if (static_cast<float>(std::strtod(out, nullptr)) == v) break;
    }
    return n;
}

bool parseFrame(const std::string& tok, long long& out) {
    if (tok.empty()) return false;
    for (char c : tok)
        if (c < '0' || c > '9') return false;
    if (tok.size() > 15) return false;
    out = std::stoll(tok);
    return true;
}
}  // namespace

size_t formatScriptCommand(const ScriptCommand& c, char* out, size_t size) {
    if (size == 0) return 0;
    char x[32], y[32];
    int n = 0;
    switch (c.kind) {
        case ScriptCommand::Kind::PointerDown:
        case ScriptCommand::Kind::PointerMove:
            formatFloat(c.position.x, x, sizeof x);
            formatFloat(c.position.y, y, sizeof y);
            n = std::snprintf(out, size, "at %lld pointer %s %s %s", c.frame,
                              c.kind == ScriptCommand::Kind::PointerDown ? "down" : "move", x, y);
            break;
        case ScriptCommand::Kind::PointerUp: n = std::snprintf(out, size, "at %lld pointer up", c.frame); break;
        case ScriptCommand::Kind::KeyDown:
        case ScriptCommand::Kind::KeyUp:
            n = std::snprintf(out, size, "at %lld key %s %s", c.frame,
                              c.kind == ScriptCommand::Kind::KeyDown ? "down" : "up", keyCodeName(c.key));
            break;
        case ScriptCommand::Kind::Pause: n = std::snprintf(out, size, "at %lld pause", c.frame); break;
        case ScriptCommand::Kind::Resume: n = std::snprintf(out, size, "at %lld resume", c.frame); break;
        case ScriptCommand::Kind::FrameTime:
            formatFloat(c.seconds, x, sizeof x);
            n = std::snprintf(out, size, "at %lld frametime %s", c.frame, x);
            break;
    }
    if (n < 0) n = 0;
    return std::min(static_cast<size_t>(n), size - 1);
}

bool InputScript::parse(const std::string& text, const std::string& fileName, std::string& error) {
    commands_.clear();
    next_ = 0;
    frameTime_.reset();
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    long long lastFrame = -1;
    while (std::getline(in, raw)) {
        ++lineNo;
        const size_t hash = raw.find('#');
        if (hash != std::string::npos) raw.resize(hash);
        std::istringstream ls(raw);
        std::vector<std::string> tok;
        for (std::string t; ls >> t;) tok.push_back(t);
        if (tok.empty()) continue;
        const std::string where = fileName + ":" + std::to_string(lineNo) + ": ";
        auto fail = [&](const std::string& what) {
            error = where + what + " (line: " + printable(raw) + ")";
            commands_.clear();
            return false;
        };
        ScriptCommand c;
        c.line = lineNo;
        if (tok.size() < 3 || tok[0] != "at") return fail("expected \"at FRAME command ...\"");
        if (!parseFrame(tok[1], c.frame)) return fail("frame must be a whole number 0 or more");
        if (c.frame < lastFrame) return fail("frames must not go backwards");
        lastFrame = c.frame;
        const std::string& what = tok[2];
        auto needCount = [&](size_t n) { return tok.size() == n; };
        if (what == "pointer") {
            if (tok.size() < 4) return fail("expected pointer down X Y, pointer move X Y or pointer up");
            const std::string& action = tok[3];
            if (action == "up") {
                if (!needCount(4)) return fail("pointer up takes no coordinates");
                c.kind = ScriptCommand::Kind::PointerUp;
            } else if (action == "down" || action == "move") {
                double x, y;
                if (!needCount(6) || !parseNumber(tok[4], x) || !parseNumber(tok[5], y))
                    return fail("expected pointer " + action + " X Y with X and Y in pixels");
                c.kind = action == "down" ? ScriptCommand::Kind::PointerDown : ScriptCommand::Kind::PointerMove;
                c.position = {static_cast<float>(x), static_cast<float>(y)};
            } else {
                return fail("unknown pointer action " + printable(action));
            }
        } else if (what == "key") {
            if (!needCount(5) || (tok[3] != "down" && tok[3] != "up"))
                return fail("expected key down K or key up K");
            auto k = keyCodeFromName(tok[4]);
            if (!k) return fail("unknown key " + printable(tok[4]));
            c.kind = tok[3] == "down" ? ScriptCommand::Kind::KeyDown : ScriptCommand::Kind::KeyUp;
            c.key = *k;
        } else if (what == "frametime") {
            double t;
            if (!needCount(4) || !parseNumber(tok[3], t)) return fail("expected frametime S with S in seconds");
            // Checked as the float the frame runs with, so that a step written
            // from a window's capped 0.1f reads back.
            const float seconds = static_cast<float>(t);
            if (!(seconds > 0.0f) || seconds > kMaxScriptFrameTime)
                return fail("frametime must be above 0 and at most 0.1 seconds, got " + printable(tok[3]));
            c.kind = ScriptCommand::Kind::FrameTime;
            c.seconds = seconds;
        } else if (what == "pause" || what == "resume") {
            if (!needCount(3)) return fail(what + " takes nothing after it");
            c.kind = what == "pause" ? ScriptCommand::Kind::Pause : ScriptCommand::Kind::Resume;
        } else {
            return fail("unknown command " + printable(what));
        }
        commands_.push_back(c);
    }
    return true;
}

bool InputScript::load(const std::string& path, std::string& error) {
    // A folder opens and reads as an empty file would, and an empty script is
    // a good one: say what it is instead of running with no input at all.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = path + ": is a folder, not an input script";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open the input script";
        return false;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    return parse(buf.str(), path, error);
}

void InputScript::feed(long long frame, PauseListener& pause) {
    while (next_ < commands_.size() && commands_[next_].frame <= frame) {
        const ScriptCommand& c = commands_[next_++];
        switch (c.kind) {
            case ScriptCommand::Kind::PointerDown: Input::pointerDown(c.position); break;
            case ScriptCommand::Kind::PointerMove: Input::pointerMove(c.position); break;
            case ScriptCommand::Kind::PointerUp: Input::pointerUp(); break;
            case ScriptCommand::Kind::KeyDown: Input::keyDown(c.key); break;
            case ScriptCommand::Kind::KeyUp: Input::keyUp(c.key); break;
            case ScriptCommand::Kind::Pause: pause.applicationPause(true); break;
            case ScriptCommand::Kind::Resume: pause.applicationPause(false); break;
            case ScriptCommand::Kind::FrameTime: frameTime_ = c.seconds; break;
        }
    }
}

}  // namespace eng
