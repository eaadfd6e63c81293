#pragma once
// The input script of a scripted run (--script), one command a line, in frame
// order:
//   at F pointer down X Y | at F pointer move X Y | at F pointer up
//   at F key down K | at F key up K | at F pause | at F resume
// F is the 0-based frame the command applies to (fed before that frame's
// input step); X, Y are screen pixels with the origin bottom-left; '#' starts
// a comment. It is an InputSource: the frame loop feeds it frame by frame,
// headless or in a window.
#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/input/input_source.h"

namespace eng {

struct ScriptCommand {
    enum class Kind { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, Pause, Resume };
    long long frame = 0;
    Kind kind = Kind::PointerMove;
    Vec2 position{0, 0};
    KeyCode key = KeyCode::None;
    int line = 0;
};

class InputScript final : public InputSource {
public:
    // Parses the text; false with `error` naming the file and line on a bad line.
    bool parse(const std::string& text, const std::string& fileName, std::string& error);
    bool load(const std::string& path, std::string& error);

    // Feeds the commands of `frame`, and any earlier ones not yet fed, in file
    // order: pointer and key commands to Input, pause and resume to `pause`, so
    // a pause and a resume on one frame both arrive, in their order.
    void feed(long long frame, PauseListener& pause) override;
    const std::vector<ScriptCommand>& commands() const { return commands_; }

private:
    std::vector<ScriptCommand> commands_;
    size_t next_ = 0;
};

}  // namespace eng
