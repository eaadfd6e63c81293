/*
 * Checks input scripts at two levels: first as text, then as they play. Parsed text is compared
 * command by command, and a bad line must fail with an error that starts with the file name and
 * line number. The playing tests feed a script for a frame, then call Input::beginFrame and read
 * the state a game would see, while pauses go to a PauseLog. That order matters, because
 * beginFrame is what turns the events just fed into the frame's edges. Input is shared by the
 * whole process, so these tests reset it.
 */
#include "platform/input/input_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/case_name.h"
#include "platform/input/input.h"

namespace gstest {
namespace {

using eng::Input;
using eng::InputScript;
using eng::KeyCode;
using Kind = eng::ScriptCommand::Kind;

// The pause and resume notices a source raised, in order.
struct PauseLog final : eng::InputSource::PauseListener {
    // True is a pause and false a resume. Keeping the sequence lets a test tell a pause followed
    // by a resume from the reverse.
    std::vector<bool> notices;
    void applicationPause(bool paused) override { notices.push_back(paused); }
};

// Besides the values, this pins what the parser tolerates: a comment after a command, a line
// ending in \r\n, leading spaces, and key names in lower case.
TEST(InputScriptTest, ParsesEveryCommandWithCommentsBlankLinesAndLineNumbers) {
    const std::string text =
        "# a tap, a drag and a key\n"
        "\n"
        "at 0 pointer down 10 20\n"
        "at 0 pointer move 11.5 -3   # off the bottom edge is allowed\n"
        "at 2 pointer up\r\n"
        "   at 2 key down space\n"
        "at 3 key up F12\n"
        "at 3 key down left\n"
        "at 4 key down 7\n"
        "at 10 pause\n"
        "at 10 resume\n";
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.parse(text, "tap.txt", error)) << error;

    struct Expected {
        long long frame;
        Kind kind;
        eng::Vec2 position;
        KeyCode key;
        int line;
    };
    const std::vector<Expected> expected = {
        {0, Kind::PointerDown, {10, 20}, KeyCode::None, 3},   {0, Kind::PointerMove, {11.5f, -3}, KeyCode::None, 4},
        {2, Kind::PointerUp, {0, 0}, KeyCode::None, 5},       {2, Kind::KeyDown, {0, 0}, KeyCode::Space, 6},
        {3, Kind::KeyUp, {0, 0}, KeyCode::F12, 7},            {3, Kind::KeyDown, {0, 0}, KeyCode::LeftArrow, 8},
        {4, Kind::KeyDown, {0, 0}, KeyCode::Alpha7, 9},       {10, Kind::Pause, {0, 0}, KeyCode::None, 10},
        {10, Kind::Resume, {0, 0}, KeyCode::None, 11},
    };
    // Stops the test on a mismatch, since the loop below indexes the parsed commands by the
    // expected count and would run past the end of a shorter list.
    ASSERT_EQ(script.commands().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& c = script.commands()[i];
        const auto& e = expected[i];
        EXPECT_EQ(c.frame, e.frame) << "command " << i;
        EXPECT_EQ(c.kind, e.kind) << "command " << i;
        EXPECT_EQ(c.position, e.position) << "command " << i;
        EXPECT_EQ(c.key, e.key) << "command " << i;
        EXPECT_EQ(c.line, e.line) << "command " << i;
    }
}

struct BadLine {
    const char* name;
    const char* text;
    // Looked for anywhere in the message, so it may be just a part of it.
    const char* expected;  // after "bad.txt:LINE: "
};

// gtest calls this to show the parameter, so a failure prints the bad line itself instead of the
// raw bytes of the struct.
void PrintTo(const BadLine& b, std::ostream* os) { *os << '"' << b.text << '"'; }

class InputScriptErrorTest : public testing::TestWithParam<BadLine> {};

// The lines put in front also set the last frame to 1. A case at frame 2 is therefore in order and
// fails for its own reason, while "at 0 pause" is well formed and fails just for going back from 1
// to 0.
TEST_P(InputScriptErrorTest, NamesFileAndLine) {
    // Two good lines and a comment first, so the bad one is line 4.
    const std::string text = "at 0 pointer down 1 1\n# comment\nat 1 pointer up\n" + std::string(GetParam().text) + "\n";
    InputScript script;
    std::string error;
    EXPECT_FALSE(script.parse(text, "bad.txt", error));
    // Searching backwards from position 0 can match at the very start alone, so this is a prefix
    // test.
    EXPECT_EQ(error.rfind("bad.txt:4: ", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
    // The two good lines before the bad one are dropped as well: a failed parse leaves no half
    // script that could be played.
    EXPECT_TRUE(script.commands().empty());
}

// The expected texts tell two kinds of failure apart. A value that is no finite number gets the
// usage message, so "inf" answers "expected frametime S". A finite number outside the allowed
// steps gets the range message, as 0, 0.11 and 1e-50 do.
INSTANTIATE_TEST_SUITE_P(
    InputScriptErrors, InputScriptErrorTest,
    testing::Values(BadLine{"NoAt", "pointer down 1 1", "expected \"at FRAME command"},
                    BadLine{"NegativeFrame", "at -1 pause", "frame must be a whole number"},
                    BadLine{"FractionalFrame", "at 1.5 pause", "frame must be a whole number"},
                    BadLine{"FrameGoesBackwards", "at 0 pause", "frames must not go backwards"},
                    BadLine{"PointerDownWithoutY", "at 2 pointer down 5", "expected pointer down X Y"},
                    BadLine{"PointerMoveBadY", "at 2 pointer move 5 abc", "expected pointer move X Y"},
                    BadLine{"PointerMoveNaN", "at 2 pointer move nan 1", "expected pointer move X Y"},
                    // Finite as a double but infinite as the float Input keeps.
                    BadLine{"PointerBeyondAFloat", "at 2 pointer down 5 1e60", "expected pointer down X Y"},
                    BadLine{"PointerUpWithCoordinates", "at 2 pointer up 1 2", "pointer up takes no coordinates"},
                    BadLine{"UnknownPointerAction", "at 2 pointer drag 1 2", "unknown pointer action \"drag\""},
                    BadLine{"KeyDownWithoutKey", "at 2 key down", "expected key down K or key up K"},
                    BadLine{"KeyPress", "at 2 key press A", "expected key down K or key up K"},
                    BadLine{"UnknownKey", "at 2 key down Shift", "unknown key \"Shift\""},
                    BadLine{"PauseWithMore", "at 2 pause now", "pause takes nothing after it"},
                    BadLine{"FrameTimeMissing", "at 2 frametime", "expected frametime S"},
                    BadLine{"FrameTimeNotANumber", "at 2 frametime fast", "expected frametime S"},
                    BadLine{"FrameTimeTwice", "at 2 frametime 0.01 0.02", "expected frametime S"},
                    BadLine{"FrameTimeInfinite", "at 2 frametime inf", "expected frametime S"},
                    BadLine{"FrameTimeZero", "at 2 frametime 0", "above 0 and at most 0.1 seconds, got \"0\""},
                    BadLine{"FrameTimeNegative", "at 2 frametime -0.016", "above 0 and at most 0.1 seconds"},
                    BadLine{"FrameTimeTooLong", "at 2 frametime 0.11", "above 0 and at most 0.1 seconds"},
                    // Below the smallest float: it would run as a step of 0.
                    BadLine{"FrameTimeUnderAFloat", "at 2 frametime 1e-50", "above 0 and at most 0.1 seconds"},
                    BadLine{"UnknownCommand", "at 2 jump", "unknown command \"jump\""}),
    gstest::CaseName{});

// A step holds from its frame until the next frametime line; the float a
// window steps at most (0.1f, a little over 0.1) is a good step.
TEST(InputScriptTest, FrameTimeHoldsUntilTheNextFrameTimeLine) {
    InputScript script;
    std::string error;
    // 0.100000001 is above 0.1 as a double but rounds to the same float as 0.1f. A limit compared
    // in double precision against 0.1 would refuse it.
    ASSERT_TRUE(script.parse("at 1 frametime 0.02\nat 3 frametime 0.100000001\n", "steps.txt", error)) << error;
    PauseLog pauses;
    std::vector<std::optional<float>> steps;
    for (long long f = 0; f < 5; ++f) {
        script.feed(f, pauses);
        steps.push_back(script.frameTime());
    }
    // Frame 0 comes before the first frametime line, so it has no step at all, which differs from
    // a step of 0. Frames 1 and 2 run at 0.02, frames 3 and 4 at 0.1. The floats are compared
    // exactly.
    EXPECT_EQ(steps, (std::vector<std::optional<float>>{std::nullopt, 0.02f, 0.02f, 0.1f, 0.1f}));
}

// With no text to parse there is no line to name, so the error has to carry the path.
TEST(InputScriptTest, MissingFileIsAnError) {
    InputScript script;
    std::string error;
    EXPECT_FALSE(script.load("/nonexistent/dir/input.txt", error));
    EXPECT_NE(error.find("/nonexistent/dir/input.txt"), std::string::npos) << error;
}

// ---- fed frame by frame ------------------------------------------------------------

struct FrameState {
    // The fields are filled by position, here in play and in the expected tables, so changing
    // their order means changing those too. Position and the first three flags belong to the
    // pointer, the next three to the W key.
    bool down, held, up;
    eng::Vec2 position;
    bool keyDown, key, keyUp;
    // Whether such a notice came just before this frame, not whether the game is paused at the
    // time.
    bool pause, resume;
};

// Lets EXPECT_EQ compare whole vectors of frames. A field left out here would differ without
// failing a test.
bool operator==(const FrameState& a, const FrameState& b) {
    return a.down == b.down && a.held == b.held && a.up == b.up && a.position == b.position &&
           a.keyDown == b.keyDown && a.key == b.key && a.keyUp == b.keyUp && a.pause == b.pause &&
           a.resume == b.resume;
}

// Used by gtest to print both vectors when they differ. The flags come out as 0 or 1.
std::ostream& operator<<(std::ostream& os, const FrameState& s) {
    return os << "{down " << s.down << " held " << s.held << " up " << s.up << " at (" << s.position.x << ", "
              << s.position.y << ") keyDown " << s.keyDown << " key " << s.key << " keyUp " << s.keyUp
              << " pause " << s.pause << " resume " << s.resume << "}";
}

// Feeds the script and reads the input state frame by frame, as a headless run does.
std::vector<FrameState> play(const std::string& text, int frames) {
    // Reset at both ends, because a script may finish with something still held: the key test
    // below ends with A down.
    Input::reset();
    InputScript script;
    std::string error;
    // An ASSERT cannot be used in a function that returns a value. After a failed parse the frames
    // are still played, with no commands, and the caller's comparison fails too.
    EXPECT_TRUE(script.parse(text, "play.txt", error)) << error;
    std::vector<FrameState> out;
    for (long long f = 0; f < frames; ++f) {
        // A new log for each frame, so a notice counts for the frame it came before and no later
        // one.
        PauseLog log;
        script.feed(f, log);
        // Reduced to one flag per kind, which loses the order of a pause and a resume on the same
        // frame. The last test reads the notices directly for that reason.
        const bool pause = std::find(log.notices.begin(), log.notices.end(), true) != log.notices.end();
        const bool resume = std::find(log.notices.begin(), log.notices.end(), false) != log.notices.end();
        // Must follow the feed: called first, it would show this frame's edges one frame late.
        Input::beginFrame();
        out.push_back({Input::GetMouseButtonDown(0), Input::GetMouseButton(0), Input::GetMouseButtonUp(0),
                       Input::mousePosition(), Input::GetKeyDown(KeyCode::W), Input::GetKey(KeyCode::W),
                       Input::GetKeyUp(KeyCode::W), pause, resume});
    }
    Input::reset();
    return out;
}

// Row N of the table is frame N. The release on frame 3 shows up without held and leaves the
// position at (30, 40). The tap on frame 5 shows down, held and up together although the pointer
// is already released, so a quick tap is not lost, and frame 6 is clear again.
TEST(InputScriptTest, PointerEdgesShowOnTheirFrameOnly) {
    const auto frames = play(
        "at 1 pointer down 10 20\n"
        "at 2 pointer move 30 40\n"
        "at 3 pointer up\n"
        "at 5 pointer down 1 2\n"  // a tap: down and up before the same frame
        "at 5 pointer up\n",
        7);
    const std::vector<FrameState> expected = {
        {false, false, false, {0, 0}, false, false, false, false, false},
        {true, true, false, {10, 20}, false, false, false, false, false},
        {false, true, false, {30, 40}, false, false, false, false, false},
        {false, false, true, {30, 40}, false, false, false, false, false},
        {false, false, false, {30, 40}, false, false, false, false, false},
        {true, true, true, {1, 2}, false, false, false, false, false},
        {false, false, false, {1, 2}, false, false, false, false, false},
    };
    EXPECT_EQ(frames, expected);
}

// Key names match in either case: "w" presses the key that "W" releases. Frame 3 lies between the
// pause and the resume and shows neither, as notices are events and not a state.
TEST(InputScriptTest, KeyEdgesAndPauseShowOnTheirFrameOnly) {
    const auto frames = play(
        "at 0 key down w\n"
        "at 2 key up W\n"
        "at 2 pause\n"
        "at 4 resume\n"
        "at 4 key down a\n",  // another key: W stays up
        5);
    const std::vector<FrameState> expected = {
        {false, false, false, {0, 0}, true, true, false, false, false},
        {false, false, false, {0, 0}, false, true, false, false, false},
        {false, false, false, {0, 0}, false, false, true, true, false},
        {false, false, false, {0, 0}, false, false, false, false, false},
        {false, false, false, {0, 0}, false, false, false, false, true},
    };
    EXPECT_EQ(frames, expected);
}

TEST(InputScriptTest, FeedingALaterFrameCatchesUpOnSkippedCommands) {
    Input::reset();
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.parse("at 1 pointer down 5 5\nat 2 pointer move 6 6\nat 3 pause\n", "skip.txt", error));
    PauseLog pauses;
    // Frames 1 and 2 were never fed, so this one call delivers their commands as well. The press
    // still shows as an edge on the next frame, at the last position (6, 6) and not at (5, 5).
    script.feed(3, pauses);
    Input::beginFrame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), eng::Vec2(6, 6));
    EXPECT_EQ(pauses.notices, std::vector<bool>{true});
    // A command is delivered once: the pause from frame 3 must not be raised again.
    script.feed(4, pauses);  // nothing left to feed
    EXPECT_EQ(pauses.notices, std::vector<bool>{true});
    Input::reset();
}

TEST(InputScriptTest, PauseAndResumeOnOneFrameBothArriveInOrder) {
    Input::reset();
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.parse("at 2 pause\nat 2 resume\n", "both.txt", error));
    PauseLog pauses;
    // Both commands belong to one frame, yet they must not cancel out or merge: the listener hears
    // true, then false.
    script.feed(2, pauses);
    EXPECT_EQ(pauses.notices, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace gstest
