// --record from the command line, headless: a recording replays to the same
// dump, steps and all; a file that cannot be made stops the run before its
// first frame; and a run never records over the script it plays. (A windowed
// session recorded and replayed is in ghostsweep_window_test.cpp; a full disk
// under --record in ghostsweep_write_failure_test.cpp.)
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/run_exe.h"
#include "common/temp_dir.h"
#include "platform/io/file_system.h"

namespace {

using gstest::readText;
using gstest::runGhostsweep;
using gstest::TempDir;

// The level starts with the press, the character walks while it is held, and
// the steps change twice, the second time to a window's longest.
constexpr const char* kUnevenDrag =
    "at 0 frametime 0.02\n"
    "at 2 pointer down 270 300\n"
    "at 4 pointer move 300 420\n"
    "at 20 frametime 0.1\n"
    "at 24 frametime 0.0125\n"
    "at 40 pointer up\n"
    "at 42 key down G\n"
    "at 43 key up G\n";

TEST(GhostsweepRecord, ARecordingReplaysToTheSameDumpWithItsSteps) {
    TempDir dir;
    std::ofstream(dir.file("drag.txt")) << kUnevenDrag;
    TempDir played, replayed, atSixty;
    const auto run = runGhostsweep({"--headless", "--frames", "50", "--data-dir", played.path(), "--script",
                                    dir.file("drag.txt"), "--record", dir.file("rec.txt"), "--dump",
                                    "49:" + dir.file("played.json")});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string recording = readText(dir.file("rec.txt"));
    EXPECT_NE(recording.find("at 20 frametime 0.1\n"), std::string::npos) << recording;
    EXPECT_NE(recording.find("# 50 frames. Replay: ghostsweep --headless --frames 50 --script " + dir.file("rec.txt")),
              std::string::npos)
        << recording;

    const auto replay = runGhostsweep({"--headless", "--frames", "50", "--data-dir", replayed.path(), "--script",
                                       dir.file("rec.txt"), "--dump", "49:" + dir.file("replayed.json")});
    ASSERT_EQ(replay.code, 0) << replay.err;
    const std::string dump = readText(dir.file("played.json"));
    ASSERT_FALSE(dump.empty());
    EXPECT_TRUE(readText(dir.file("replayed.json")) == dump) << "the replay must end in the recorded run's state";

    // The steps matter: the same input at 1/60 s ends elsewhere.
    std::string sixty = kUnevenDrag;
    for (const char* step : {"at 0 frametime 0.02\n", "at 20 frametime 0.1\n", "at 24 frametime 0.0125\n"})
        sixty.erase(sixty.find(step), std::string(step).size());
    std::ofstream(dir.file("sixty.txt")) << sixty;
    ASSERT_EQ(runGhostsweep({"--headless", "--frames", "50", "--data-dir", atSixty.path(), "--script",
                             dir.file("sixty.txt"), "--dump", "49:" + dir.file("sixty.json")})
                  .code,
              0);
    EXPECT_FALSE(readText(dir.file("sixty.json")) == dump);
}

// Nothing runs: the store, which writes the first save file as the scene
// loads, has written none.
TEST(GhostsweepRecord, AFileThatCannotBeMadeStopsTheRunBeforeItsFirstFrame) {
    TempDir data;
    const std::string path = data.file("missing/rec.txt");
    const auto r = runGhostsweep({"--headless", "--frames", "5", "--data-dir", data.path(), "--record", path});
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_NE(r.err.find("ghostsweep: --record: cannot open \"" + path + "\" for writing (No such file or directory)"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(eng::fs::exists(data.file("playerData.dat")));
}

TEST(GhostsweepRecord, NeverRecordsOverTheScriptItPlays) {
    TempDir data;
    const std::string script = data.file("drag.txt");
    std::ofstream(script) << kUnevenDrag;
    // The same file by another name.
    const std::string sameFile = data.path() + "/./drag.txt";
    const auto r = runGhostsweep(
        {"--headless", "--frames", "5", "--data-dir", data.path(), "--script", script, "--record", sameFile});
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find("--record: \"" + sameFile + "\" is the --script of this run"), std::string::npos) << r.err;
    EXPECT_EQ(readText(script), kUnevenDrag);
}

}  // namespace
