// The executable in a real window, on a virtual X display (xvfb-run): it
// opens, runs the frames it is given, quits the way a closed window does, F1
// switches debug drawing, and a recorded session replays headless to the same
// state. Skipped where xvfb-run is not installed.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/run_exe.h"
#include "common/temp_dir.h"
#include "core/player_data_codec.h"
#include "platform/io/file_system.h"
#include "platform/io/png_io.h"

namespace {

using gstest::TempDir;

bool haveXvfb() { return std::system("command -v xvfb-run > /dev/null 2>&1") == 0; }

// A run that hangs is stopped after two minutes (exit code 124).
gstest::ExeResult runInWindow(const std::vector<std::string>& args) {
    TempDir io;
    // SDL's X11 path leaves libdbus's process-wide state behind at exit.
    std::ofstream(io.file("lsan.supp")) << "leak:libdbus-1.so\n";
    std::string cmd = "LSAN_OPTIONS=suppressions=" + gstest::shellQuote(io.file("lsan.supp")) +
                      " timeout 120 xvfb-run -a -s '-screen 0 1280x1024x24' " + gstest::shellQuote(GS_EXE);
    for (const auto& a : args) cmd += " " + gstest::shellQuote(a);
    cmd += " > " + gstest::shellQuote(io.file("out")) + " 2> " + gstest::shellQuote(io.file("err"));
    const int status = std::system(cmd.c_str());
    gstest::ExeResult r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = gstest::readText(io.file("out"));
    r.err = gstest::readText(io.file("err"));
    return r;
}

class GhostsweepWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    }
    TempDir data;
};

TEST_F(GhostsweepWindow, OpensAtItsSizeRunsTheGivenFramesAndQuitsLikeAClosedWindow) {
    const auto r = runInWindow(
        {"--frames", "3", "--size", "300x500", "--data-dir", data.path(), "--screenshot", "2:" + data.file("shot.png")});
    if (r.code == 4) GTEST_SKIP() << "no GL on the virtual display: " << r.err;
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(eng::fs::exists(data.file("playerData.dat"))) << "quitting runs destruction hooks, so the store saved";
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    ASSERT_TRUE(eng::readPng(data.file("shot.png"), w, h, px));
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 500);
}

// The script's pause sends the game to the background and its resume brings
// it back, as headless; the key pressed after the resume reaches the game.
TEST_F(GhostsweepWindow, ScriptedPauseIsResumedByTheScript) {
    {
        std::ofstream s(data.file("pause.txt"));
        s << "at 1 pointer down 270 200\nat 3 pointer up\n"  // the first press starts the level
             "at 5 pause\nat 8 resume\nat 10 key down G\nat 11 key up G\n";
    }
    const auto r = runInWindow({"--frames", "15", "--data-dir", data.path(), "--script", data.file("pause.txt")});
    if (r.code == 4) GTEST_SKIP() << "no GL on the virtual display: " << r.err;
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<uint8_t> bytes;
    std::string error;
    gs::PlayerData d;
    ASSERT_TRUE(eng::fs::readAll(data.file("playerData.dat"), bytes, error)) << error;
    ASSERT_TRUE(gs::DecodePlayerData(bytes, d, error)) << error;
    EXPECT_EQ(d.currentMoney, 5);
}

TEST_F(GhostsweepWindow, F1SwitchesDebugDrawing) {
    {
        std::ofstream s(data.file("keys.txt"));
        s << "at 1 key down F1\nat 2 key up F1\n";
    }
    const auto r = runInWindow({"--frames", "5", "--scene", "render_test", "--data-dir", data.path(), "--script",
                                data.file("keys.txt"), "--screenshot", "0:" + data.file("before.png"), "--screenshot",
                                "4:" + data.file("after.png")});
    if (r.code == 4) GTEST_SKIP() << "no GL on the virtual display: " << r.err;
    ASSERT_EQ(r.code, 0) << r.err;
    int w = 0, h = 0, w2 = 0, h2 = 0;
    std::vector<uint8_t> before, after;
    ASSERT_TRUE(eng::readPng(data.file("before.png"), w, h, before));
    ASSERT_TRUE(eng::readPng(data.file("after.png"), w2, h2, after));
    ASSERT_EQ(before.size(), after.size());
    // The scene stands still, so what differs is the light's gizmo.
    int changed = 0;
    for (size_t i = 0; i < before.size(); i += 4)
        if (std::abs(before[i] - after[i]) + std::abs(before[i + 1] - after[i + 1]) + std::abs(before[i + 2] - after[i + 2]) > 60)
            ++changed;
    EXPECT_GT(changed, 50);
}

}  // namespace

namespace {

// A session in a window, fed as a player's input reaches the game (the script
// goes through Input as the window's events do) and recorded, then replayed
// headless from an equally fresh data directory: the dump of the last frame is
// the same byte for byte, so the real frame times were recorded and replayed.
TEST_F(GhostsweepWindow, ARecordedSessionReplaysHeadlessToTheSameDump) {
    {
        std::ofstream s(data.file("play.txt"));
        s << "at 2 pointer down 270 300\n"  // starts the level
             "at 5 pointer move 280 360\nat 10 pointer move 300 420\nat 40 pointer move 200 420\n"
             "at 70 pointer up\n"
             "at 75 key down G\nat 76 key up G\n"
             "at 80 key down W\nat 100 key up W\n"
             "at 110 pause\nat 112 resume\n";
    }
    TempDir replayData;
    const std::string recording = data.file("session.txt");
    const auto r = runInWindow({"--frames", "150", "--data-dir", data.path(), "--script", data.file("play.txt"),
                                "--record", recording, "--dump", "149:" + data.file("window.json")});
    if (r.code == 4) GTEST_SKIP() << "no GL on the virtual display: " << r.err;
    ASSERT_EQ(r.code, 0) << r.err;

    const std::string text = gstest::readText(recording);
    std::set<std::string> steps;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.find(" frametime ") != std::string::npos) steps.insert(line.substr(line.find(" frametime ")));
    EXPECT_GT(steps.size(), 3u) << "a window's frames take real, uneven times\n" << text;
    for (const char* fed : {"at 2 pointer down 270 300\n", "at 75 key down G\n", "at 110 pause\n", "at 112 resume\n"})
        EXPECT_NE(text.find(fed), std::string::npos) << fed << "\n" << text;

    const auto replay = gstest::runGhostsweep({"--headless", "--frames", "150", "--data-dir", replayData.path(),
                                               "--script", recording, "--dump", "149:" + data.file("replay.json")});
    ASSERT_EQ(replay.code, 0) << replay.err;
    const std::string window = gstest::readText(data.file("window.json"));
    ASSERT_FALSE(window.empty());
    EXPECT_TRUE(gstest::readText(data.file("replay.json")) == window)
        << "the headless replay must end in the window's state";
}

}  // namespace
