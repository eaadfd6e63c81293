/*
 * Collects the observed events as script commands and writes them out one frame at a time. The
 * order is open, begin, then for each frame its events followed by frameRun, and finally close.
 * Events wait in pending_ because the frame's time step, which must precede them in the file, is
 * known only at frameRun. All text passes through write, which does nothing once error_ is set.
 */
#include "platform/input/input_recorder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/base/screen.h"

namespace eng {

InputRecorder::~InputRecorder() {
    // Another observer may have taken the place since; that one must stay attached.
    if (Input::observer() == this) Input::setObserver(nullptr);
    if (file_) std::fclose(file_);
}

bool InputRecorder::open(const std::string& path, std::string& error) {
    path_ = path;
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        error = "cannot open \"" + path + "\" for writing (" + std::strerror(errno) + ")";
        return false;
    }
    // Enough for a busy frame (a drag gives a move or two, keys a few more);
    // a busier one grows it once.
    pending_.reserve(64);
    return true;
}

void InputRecorder::begin(const std::string& header) {
    // Noting the size here keeps screenResized silent until the screen really differs from the
    // starting size.
    width_ = Screen::width;
    height_ = Screen::height;
    write(header.data(), header.size());
    Input::setObserver(this);
}

void InputRecorder::note(ScriptCommand::Kind kind, Vec2 position, KeyCode key) {
    ScriptCommand c;
    // frame_ counts the frames already run, which is also the 0-based number of the next: after
    // three frameRun calls, an event is stamped 3.
    c.frame = frame_;
    c.kind = kind;
    c.position = position;
    c.key = key;
    pending_.push_back(c);
}

void InputRecorder::pointerDown(Vec2 screen) { note(ScriptCommand::Kind::PointerDown, screen); }
void InputRecorder::pointerMove(Vec2 screen) { note(ScriptCommand::Kind::PointerMove, screen); }
void InputRecorder::pointerUp() { note(ScriptCommand::Kind::PointerUp); }
void InputRecorder::keyDown(KeyCode k) { note(ScriptCommand::Kind::KeyDown, {0, 0}, k); }
void InputRecorder::keyUp(KeyCode k) { note(ScriptCommand::Kind::KeyUp, {0, 0}, k); }
void InputRecorder::applicationPause(bool paused) {
    note(paused ? ScriptCommand::Kind::Pause : ScriptCommand::Kind::Resume);
}

void InputRecorder::screenResized(int width, int height) {
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    char line[160];
    const int n = std::snprintf(line, sizeof line,
                                "# before frame %lld the screen became %dx%d pixels; a replay keeps the size it starts "
                                "with\n",
                                frame_, width, height);
    // snprintf returns the length the full text needs, which can exceed the buffer, so the count
    // is capped at what line holds.
    if (n > 0) write(line, std::min(static_cast<size_t>(n), sizeof line - 1));
}

void InputRecorder::frameRun(float dt) {
    // A step stays until the next frametime line, so a steady step (a
    // headless run, a window held at its refresh) is written once.
    if (dt != lastDt_) {
        ScriptCommand c;
        c.frame = frame_;
        c.kind = ScriptCommand::Kind::FrameTime;
        c.seconds = dt;
        char line[96];
        // Passing one byte less leaves room for the newline: n is at most 94, so the newline
        // replaces the NUL at index 94 or before and n + 1 stays within the 96 bytes.
        const size_t n = formatScriptCommand(c, line, sizeof line - 1);
        line[n] = '\n';
        write(line, n + 1);
        lastDt_ = dt;
    }
    writePending();
    if (file_ && error_.empty() && std::fflush(file_) != 0) fail("write");
    // Advances after the writes, so that an error names the frame being written, and also after a
    // failure, so frames() still counts every frame run.
    ++frame_;
}

void InputRecorder::writePending() {
    char line[96];
    for (const ScriptCommand& c : pending_) {
        const size_t n = formatScriptCommand(c, line, sizeof line - 1);
        line[n] = '\n';
        write(line, n + 1);
    }
    // Emptied even when write dropped the lines, so events don't pile up after a failure; the
    // capacity stays for later frames.
    pending_.clear();
}

void InputRecorder::write(const char* text, size_t size) {
    if (!file_ || !error_.empty() || size == 0) return;
    if (std::fwrite(text, 1, size, file_) != size) fail("write");
}

void InputRecorder::fail(const char* what) {
    // The first failure is the one kept.
    if (!error_.empty()) return;
    error_ = "cannot " + std::string(what) + " \"" + path_ + "\" (" + std::strerror(errno) +
             "): the recording stops before frame " + std::to_string(frame_);
}

bool InputRecorder::close(const std::string& trailer) {
    if (Input::observer() == this) Input::setObserver(nullptr);
    // A repeated close lands here and returns the same result without writing again.
    if (!file_) return error_.empty();
    writePending();
    write(trailer.data(), trailer.size());
    // fclose flushes what is left; its failure is the last write's.
    const bool failed = std::fclose(file_) != 0;
    // Cleared so that the destructor doesn't close the file a second time.
    file_ = nullptr;
    if (failed) fail("write");
    return error_.empty();
}

}  // namespace eng
