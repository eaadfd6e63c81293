// A recorded session read back as an input script: the same input state, frame
// by frame, and the same time steps; every command written reads back as
// itself; and a file that cannot take the recording says so.
#include "platform/input/input_recorder.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "common/case_name.h"
#include "common/run_exe.h"
#include "common/temp_dir.h"
#include "platform/base/screen.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"

namespace gstest {
namespace {

using eng::Input;
using eng::KeyCode;
using Kind = eng::ScriptCommand::Kind;

struct PauseLog final : eng::InputSource::PauseListener {
    std::vector<bool> notices;
    void applicationPause(bool paused) override { notices.push_back(paused); }
};

// What one frame of the game could see.
struct Seen {
    float dt;
    bool down, held, up;
    eng::Vec2 position;
    bool wDown, w, wUp, f1;
    std::vector<bool> pauses;  // notices before the frame
};

bool operator==(const Seen& a, const Seen& b) {
    return a.dt == b.dt && a.down == b.down && a.held == b.held && a.up == b.up && a.position == b.position &&
           a.wDown == b.wDown && a.w == b.w && a.wUp == b.wUp && a.f1 == b.f1 && a.pauses == b.pauses;
}

std::ostream& operator<<(std::ostream& os, const Seen& s) {
    os << "{dt " << s.dt << " down " << s.down << " held " << s.held << " up " << s.up << " at (" << s.position.x
       << ", " << s.position.y << ") W " << s.wDown << s.w << s.wUp << " F1 " << s.f1 << " pauses";
    for (bool p : s.pauses) os << (p ? " pause" : " resume");
    return os << "}";
}

Seen look(float dt, std::vector<bool> pauses) {
    Input::beginFrame();
    return {dt,
            Input::GetMouseButtonDown(0),
            Input::GetMouseButton(0),
            Input::GetMouseButtonUp(0),
            Input::mousePosition(),
            Input::GetKeyDown(KeyCode::W),
            Input::GetKey(KeyCode::W),
            Input::GetKeyUp(KeyCode::W),
            Input::GetKey(KeyCode::F1),
            std::move(pauses)};
}

class InputRecorderTest : public ::testing::Test {
protected:
    void SetUp() override { Input::reset(); }
    void TearDown() override { Input::reset(); }
    TempDir dir;
};

// A window's session: real, uneven steps (the capped 0.1f among them), a drag
// at fractional pixels, a tap inside one frame, a held development key, a
// pause and resume between two frames, and events fed while the game was in
// the background. Read back as a script and played as a headless run plays
// one, every frame sees what it saw live.
TEST_F(InputRecorderTest, ASessionReplaysFrameByFrameWithItsSteps) {
    // What the frame loop does with a pause: the recorder hears it, and so
    // does the game (noted here for the live view).
    struct Live {
        eng::InputRecorder& recorder;
        std::vector<bool> pauses;
        void pause(bool p) {
            recorder.applicationPause(p);
            pauses.push_back(p);
        }
    };
    struct Frame {
        float dt;
        void (*events)(Live&);
    };
    const std::vector<Frame> session = {
        {1.0f / 60.0f, [](Live&) {}},
        {0.0171234f, [](Live&) { Input::pointerDown({270.5f, 300.5f}); }},
        {0.0171234f, [](Live& l) {
             // A resize is a comment for the reader (a replay keeps its size);
             // the size the session started at is no resize.
             l.recorder.screenResized(eng::Screen::width, eng::Screen::height);
             l.recorder.screenResized(eng::Screen::width + 60, eng::Screen::height);
             Input::pointerMove({271.5f, 299.5f});
             Input::pointerMove({280.25f, -3.5f});  // dragged off the bottom edge
         }},
        {0.1f, [](Live&) {
             Input::pointerMove({281.5f, 2.5f});
             Input::pointerUp();
             Input::keyDown(KeyCode::W);
         }},
        {0.0158f, [](Live& l) {
             l.pause(true);
             Input::keyUp(KeyCode::W);  // let go while away
             l.pause(false);
         }},
        {1.0f / 60.0f, [](Live&) {
             Input::pointerDown({10.5f, 20.5f});
             Input::pointerUp();
             Input::keyDown(KeyCode::F1);
             Input::keyUp(KeyCode::F1);
         }},
        {1.0f / 60.0f, [](Live&) {}},
    };

    std::vector<Seen> live;
    {
        eng::InputRecorder recorder;
        std::string error;
        ASSERT_TRUE(recorder.open(dir.file("session.txt"), error)) << error;
        recorder.begin("# a test session\n");
        for (const Frame& f : session) {
            Live l{recorder, {}};
            f.events(l);
            recorder.frameRun(f.dt);
            live.push_back(look(f.dt, l.pauses));
        }
        EXPECT_TRUE(recorder.close("# the end\n")) << recorder.writeError();
        EXPECT_EQ(recorder.frames(), static_cast<long long>(session.size()));
    }
    Input::reset();

    eng::InputScript script;
    std::string error;
    ASSERT_TRUE(script.load(dir.file("session.txt"), error)) << error << "\n" << readText(dir.file("session.txt"));
    std::vector<Seen> replayed;
    for (long long f = 0; f < static_cast<long long>(session.size()); ++f) {
        PauseLog pauses;
        script.feed(f, pauses);
        ASSERT_TRUE(script.frameTime().has_value()) << "frame " << f;
        replayed.push_back(look(*script.frameTime(), pauses.notices));
    }
    EXPECT_EQ(replayed, live) << readText(dir.file("session.txt"));

    // A step is written when it changes, and the file stays a person's to read.
    const std::string text = readText(dir.file("session.txt"));
    EXPECT_EQ(text.rfind("# a test session\nat 0 frametime 0.016666668\nat 1 frametime 0.0171234\n"
                         "at 1 pointer down 270.5 300.5\n",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("at 3 frametime 0.1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("# before frame 2 the screen became " + std::to_string(eng::Screen::width + 60) + "x" +
                        std::to_string(eng::Screen::height) + " pixels; a replay keeps the size it starts with\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("became " + std::to_string(eng::Screen::width) + "x"), std::string::npos) << text;
    EXPECT_NE(text.find("at 4 pause\nat 4 key up W\nat 4 resume\n"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 10), "# the end\n") << text;
}

// Every command written reads back as the same command, numbers to the bit.
struct WrittenCase {
    const char* name;
    eng::ScriptCommand command;
    const char* text;
};
void PrintTo(const WrittenCase& c, std::ostream* os) { *os << c.text; }

eng::ScriptCommand cmd(long long frame, Kind kind, eng::Vec2 p = {0, 0}, KeyCode k = KeyCode::None, float s = 0) {
    eng::ScriptCommand c;
    c.frame = frame;
    c.kind = kind;
    c.position = p;
    c.key = k;
    c.seconds = s;
    return c;
}

class ScriptCommandFormatTest : public ::testing::TestWithParam<WrittenCase> {};

TEST_P(ScriptCommandFormatTest, ReadsBackAsItself) {
    const WrittenCase& c = GetParam();
    char line[96];
    const size_t n = eng::formatScriptCommand(c.command, line, sizeof line);
    EXPECT_EQ(std::string(line, n), c.text);
    eng::InputScript script;
    std::string error;
    ASSERT_TRUE(script.parse(std::string(line, n) + "\n", "one.txt", error)) << error;
    ASSERT_EQ(script.commands().size(), 1u);
    const eng::ScriptCommand& back = script.commands()[0];
    EXPECT_EQ(back.frame, c.command.frame);
    EXPECT_EQ(back.kind, c.command.kind);
    EXPECT_EQ(back.position, c.command.position);
    EXPECT_EQ(back.key, c.command.key);
    EXPECT_EQ(back.seconds, c.command.seconds);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ScriptCommandFormatTest,
    ::testing::Values(
        WrittenCase{"Down", cmd(0, Kind::PointerDown, {270.5f, 300.5f}), "at 0 pointer down 270.5 300.5"},
        WrittenCase{"WholePixels", cmd(0, Kind::PointerDown, {270, 3000}), "at 0 pointer down 270 3000"},
        WrittenCase{"MoveAwkwardFloats", cmd(12, Kind::PointerMove, {0.1f, -1234.56789f}),
                    "at 12 pointer move 0.1 -1234.5679"},
        WrittenCase{"MoveHuge", cmd(3, Kind::PointerMove, {3.0e38f, 1e-30f}), "at 3 pointer move 3.00000001e+38 1e-30"},
        WrittenCase{"Up", cmd(999999999999LL, Kind::PointerUp), "at 999999999999 pointer up"},
        WrittenCase{"KeyDown", cmd(5, Kind::KeyDown, {0, 0}, KeyCode::Alpha7), "at 5 key down 7"},
        WrittenCase{"KeyUp", cmd(5, Kind::KeyUp, {0, 0}, KeyCode::LeftArrow), "at 5 key up Left"},
        WrittenCase{"Pause", cmd(7, Kind::Pause), "at 7 pause"},
        WrittenCase{"Resume", cmd(7, Kind::Resume), "at 7 resume"},
        WrittenCase{"FrameTime", cmd(0, Kind::FrameTime, {0, 0}, KeyCode::None, 1.0f / 60.0f),
                    "at 0 frametime 0.016666668"},
        WrittenCase{"FrameTimeTiny", cmd(1, Kind::FrameTime, {0, 0}, KeyCode::None, 1e-7f),
                    "at 1 frametime 1e-07"}),
    CaseName{});

// The file cannot be made: the error names it and says why.
TEST_F(InputRecorderTest, AFileThatCannotBeOpenedIsAnErrorNamingIt) {
    eng::InputRecorder recorder;
    std::string error;
    const std::string path = dir.file("no/such/folder/rec.txt");
    EXPECT_FALSE(recorder.open(path, error));
    EXPECT_NE(error.find("\"" + path + "\""), std::string::npos) << error;
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

// A full disk: the first frame's flush fails, the error names the file and the
// frame the recording stops before, later frames write nothing more, and
// closing answers the failure.
TEST_F(InputRecorderTest, AFullDiskIsKeptAsTheFirstWriteError) {
    const std::string path = dir.file("rec.txt");
    ASSERT_EQ(::symlink("/dev/full", path.c_str()), 0);
    eng::InputRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.open(path, error)) << error;
    recorder.begin("# header\n");
    EXPECT_TRUE(recorder.writeError().empty());
    Input::pointerDown({1, 2});
    recorder.frameRun(1.0f / 60.0f);
    const std::string first = recorder.writeError();
    EXPECT_NE(first.find("\"" + path + "\""), std::string::npos) << first;
    EXPECT_NE(first.find("No space left on device"), std::string::npos) << first;
    EXPECT_NE(first.find("before frame 0"), std::string::npos) << first;
    Input::pointerUp();
    recorder.frameRun(1.0f / 30.0f);
    EXPECT_FALSE(recorder.close("# end\n"));
    EXPECT_EQ(recorder.writeError(), first) << "the first failure is the one reported";
}

// A frame's lines go out without touching the heap, whatever their count,
// once the first busy frames have sized the event list.
TEST_F(InputRecorderTest, SteadyFramesAllocateNothing) {
    if (!alloc_counter::available()) GTEST_SKIP() << "allocations are not counted in this build";
    eng::InputRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.open(dir.file("rec.txt"), error)) << error;
    recorder.begin("# steady\n");
    auto busyFrame = [&](int i) {
        Input::pointerDown({270.5f + static_cast<float>(i), 300.25f});
        for (int m = 0; m < 20; ++m) Input::pointerMove({271.5f + static_cast<float>(m), 299.5f - static_cast<float>(i)});
        Input::pointerUp();
        Input::keyDown(KeyCode::W);
        Input::keyUp(KeyCode::W);
        recorder.applicationPause(true);
        recorder.applicationPause(false);
        recorder.frameRun(0.015f + 0.0001f * static_cast<float>(i % 7));
        Input::beginFrame();
    };
    busyFrame(0);
    alloc_counter::start();
    for (int i = 1; i <= 100; ++i) busyFrame(i);
    EXPECT_EQ(alloc_counter::stop(), 0u);
    EXPECT_TRUE(recorder.close("")) << recorder.writeError();
}

// Once closed (or destroyed) the recorder hears nothing more.
TEST_F(InputRecorderTest, StopsObservingInputWhenClosed) {
    {
        eng::InputRecorder recorder;
        std::string error;
        ASSERT_TRUE(recorder.open(dir.file("a.txt"), error)) << error;
        recorder.begin("");
        EXPECT_NE(Input::observer(), nullptr);
    }
    EXPECT_EQ(Input::observer(), nullptr);
    Input::pointerDown({1, 1});  // would reach a freed recorder otherwise
}

}  // namespace
}  // namespace gstest
