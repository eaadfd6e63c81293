#pragma once
// Input scripts for headless runs: one command a line, in frame order.
//   at F pointer down X Y | at F pointer move X Y | at F pointer up
//   at F key down K | at F key up K | at F pause | at F resume
// F is the 0-based frame the command applies to (fed before that frame's
// input step); X, Y are screen pixels with the origin bottom-left; '#' starts
// a comment.
#include <string>
#include <vector>

#include "platform/input.h"

namespace eng {

struct ScriptCommand {
    enum class Kind { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, Pause, Resume };
    long long frame = 0;
    Kind kind = Kind::PointerMove;
    Vec2 position{0, 0};
    KeyCode key = KeyCode::None;
    int line = 0;
};

class InputScript {
public:
    // Parses the text; false with `error` naming the file and line on a bad line.
    bool parse(const std::string& text, const std::string& fileName, std::string& error);
    bool load(const std::string& path, std::string& error);

    // Feeds the pointer and key commands of `frame` to Input; pause and resume
    // are reported through the flags (the caller tells the world).
    void feed(long long frame, bool& pause, bool& resume);
    const std::vector<ScriptCommand>& commands() const { return commands_; }

private:
    std::vector<ScriptCommand> commands_;
    size_t next_ = 0;
};

}  // namespace eng
