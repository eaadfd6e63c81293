#pragma once
// Records a session as an input script (input_script.h) that replays it: every
// event fed to Input, whoever fed it (the window, a script), the pause and
// resume notices the game received, and the time step of every frame, so that
// a headless replay runs the same frames with the same steps and ends in the
// same state. A player's bug report becomes a test this way.
//
// Each frame's lines go to the file when the frame is about to run, its
// frametime line first (only when the step changed since the last one
// written), then its events in the order they came, and are flushed: a run
// that crashes keeps every frame it ran. A frame allocates nothing once the
// first busy frames have sized the event list.
//
// A failed write is kept (writeError()) and ends the recording there, since a
// script with a hole in it would replay a different session; the run goes on.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/input/input_script.h"

namespace eng {

class InputRecorder final : private InputObserver {
public:
    InputRecorder() = default;
    ~InputRecorder();  // stops observing Input and closes the file (without a trailer)
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // Creates or empties `path`. False with `error` naming the file and the
    // system's reason when it cannot be opened for writing.
    bool open(const std::string& path, std::string& error);
    // Writes `header` (comment lines, each ending in a newline) and starts
    // observing Input: call it once, after open() and before the first frame,
    // with Screen at the session's starting size.
    void begin(const std::string& header);

    // The game was sent to the background (true) or brought back (false)
    // before the next frame.
    void applicationPause(bool paused);
    // The screen took a new size before the next frame (ignored when it is
    // the size already noted). A script has no
    // command for it (a replay keeps the size it starts with), so this is a
    // comment telling the reader why a replay may part from the session here.
    void screenResized(int width, int height);
    // The next frame is about to run with a step of `dt` seconds: writes its
    // lines and flushes them.
    void frameRun(float dt);
    // Frames run since begin().
    long long frames() const { return frame_; }

    // Writes the events fed for a frame that never ran, then `trailer`
    // (comment lines), and closes the file. False when this or an earlier
    // write failed; writeError() then says why.
    bool close(const std::string& trailer);
    // The first write that failed, naming the file; empty while none has.
    const std::string& writeError() const { return error_; }
    const std::string& path() const { return path_; }

private:
    void pointerDown(Vec2 screen) override;
    void pointerMove(Vec2 screen) override;
    void pointerUp() override;
    void keyDown(KeyCode k) override;
    void keyUp(KeyCode k) override;

    void note(ScriptCommand::Kind kind, Vec2 position = {0, 0}, KeyCode key = KeyCode::None);
    void writePending();
    void write(const char* text, size_t size);
    void fail(const char* what);

    std::FILE* file_ = nullptr;
    std::string path_;
    std::string error_;
    std::vector<ScriptCommand> pending_;  // fed for the next frame
    long long frame_ = 0;
    float lastDt_ = 0;  // 0: no frametime line written yet
    int width_ = 0, height_ = 0;  // the screen's size as last noted
};

}  // namespace eng
