#include "platform/input/input_script.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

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

bool parseFrame(const std::string& tok, long long& out) {
    if (tok.empty()) return false;
    for (char c : tok)
        if (c < '0' || c > '9') return false;
    if (tok.size() > 15) return false;
    out = std::stoll(tok);
    return true;
}
}  // namespace

bool InputScript::parse(const std::string& text, const std::string& fileName, std::string& error) {
    commands_.clear();
    next_ = 0;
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
            error = where + what + " (line: \"" + raw + "\")";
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
                return fail("unknown pointer action \"" + action + "\"");
            }
        } else if (what == "key") {
            if (!needCount(5) || (tok[3] != "down" && tok[3] != "up"))
                return fail("expected key down K or key up K");
            auto k = keyCodeFromName(tok[4]);
            if (!k) return fail("unknown key \"" + tok[4] + "\"");
            c.kind = tok[3] == "down" ? ScriptCommand::Kind::KeyDown : ScriptCommand::Kind::KeyUp;
            c.key = *k;
        } else if (what == "pause" || what == "resume") {
            if (!needCount(3)) return fail(what + " takes nothing after it");
            c.kind = what == "pause" ? ScriptCommand::Kind::Pause : ScriptCommand::Kind::Resume;
        } else {
            return fail("unknown command \"" + what + "\"");
        }
        commands_.push_back(c);
    }
    return true;
}

bool InputScript::load(const std::string& path, std::string& error) {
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
        }
    }
}

}  // namespace eng
