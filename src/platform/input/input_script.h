#pragma once
// The input script of a scripted run (--script), one command a line, in frame
// order:
//   at F pointer down X Y | at F pointer move X Y | at F pointer up
//   at F key down K | at F key up K | at F pause | at F resume
//   at F frametime S
// F is the 0-based frame the command applies to (fed before that frame's
// input step); X, Y are screen pixels with the origin bottom-left; '#' starts
// a comment. `frametime` sets the time step of frame F and of every frame
// after it until the next such line, S seconds, above 0 and at most 0.1 (the
// longest step a window takes); a script without one leaves the step to the
// run. A recorded session (--record, input_recorder.h) is such a script. It
// is an InputSource: the frame loop feeds it frame by frame, headless or in a
// window.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/input/input_source.h"

namespace eng {

// The longest frame time a script may give, in seconds: a window never steps
// more (FrameLoop caps a stall there).
inline constexpr float kMaxScriptFrameTime = 0.1f;

struct ScriptCommand {
    enum class Kind { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, Pause, Resume, FrameTime };
    long long frame = 0;
    Kind kind = Kind::PointerMove;
    Vec2 position{0, 0};
    KeyCode key = KeyCode::None;
    float seconds = 0;  // FrameTime
    int line = 0;
};

// Writes `c` as one script line, without its newline, into `out` (NUL
// included; 96 bytes always suffice) and returns its length. Numbers are
// written with the fewest digits that read back as the same float, so a
// written script replays exactly what was recorded. Allocates nothing.
size_t formatScriptCommand(const ScriptCommand& c, char* out, size_t size);

class InputScript final : public InputSource {
public:
    // Parses the text; false with `error` naming the file and line on a bad line.
    bool parse(const std::string& text, const std::string& fileName, std::string& error);
    bool load(const std::string& path, std::string& error);

    // Feeds the commands of `frame`, and any earlier ones not yet fed, in file
    // order: pointer and key commands to Input, pause and resume to `pause`, so
    // a pause and a resume on one frame both arrive, in their order.
    void feed(long long frame, PauseListener& pause) override;
    // The step set by the last frametime line fed so far.
    std::optional<float> frameTime() const override { return frameTime_; }
    const std::vector<ScriptCommand>& commands() const { return commands_; }

private:
    std::vector<ScriptCommand> commands_;
    size_t next_ = 0;
    std::optional<float> frameTime_;
};

}  // namespace eng
