#pragma once
// Input scripts for headless runs: one command a line, in frame order.
//   at F pointer down X Y | at F pointer move X Y | at F pointer up
//   at F key down K | at F key up K | at F pause | at F resume
// F is the 0-based frame the command applies to (fed before that frame's
// input step); X, Y are screen pixels with the origin bottom-left; '#' starts
// a comment.
#include <string>
#include <vector>

#include "platform/input/input.h"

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

    // Feeds the commands of `frame` (and any earlier ones not yet fed) to Input
    // in file order; pause and resume go to `onPause(paused)` in that order too,
    // so a pause and a resume on one frame both reach the world.
    template <class OnPause>
    void feed(long long frame, OnPause&& onPause) {
        while (next_ < commands_.size() && commands_[next_].frame <= frame) {
            const ScriptCommand& c = commands_[next_++];
            if (c.kind == ScriptCommand::Kind::Pause || c.kind == ScriptCommand::Kind::Resume)
                onPause(c.kind == ScriptCommand::Kind::Pause);
            else
                apply(c);
        }
    }
    const std::vector<ScriptCommand>& commands() const { return commands_; }

private:
    static void apply(const ScriptCommand& c);
    std::vector<ScriptCommand> commands_;
    size_t next_ = 0;
};

}  // namespace eng
