// Files the executable cannot write: a full device (/dev/full behind a link
// with the name the option wants, or a file-size limit on the child) is one
// message naming the file and exit code 3, and the game still plays to its end.
// The analytics outbox never stops the game and never merges two events into
// one line.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "common/case_name.h"
#include "common/run_exe.h"
#include "common/temp_dir.h"
#include "platform/io/file_system.h"

namespace {

using gstest::runGhostsweep;
using gstest::TempDir;

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> errorLines(const std::string& err) {
    std::vector<std::string> found;
    for (const std::string& line : linesOf(err))
        if (line.rfind("ghostsweep: ", 0) == 0) found.push_back(line);
    return found;
}

// The "event" of an outbox line, or what the line is when it is not an object.
std::string eventOf(const std::string& line) {
    const auto j = nlohmann::json::parse(line, nullptr, false);
    return j.is_object() && j.contains("event") ? j["event"].get<std::string>() : "not an event: " + line;
}

// The first touch starts the level: a line on the debug log and a second
// analytics event.
std::string startLevelScript(const TempDir& dir) {
    const std::string path = dir.file("start.txt");
    std::ofstream(path) << "at 1 pointer down 270 300\nat 2 pointer up\n";
    return path;
}

std::string fullDevice(const TempDir& dir, const std::string& name) {
    const std::string path = dir.file(name);
    EXPECT_EQ(::symlink("/dev/full", path.c_str()), 0) << path;
    return path;
}

struct FullFile {
    const char* name;
    std::string option;
    std::string fileName;  // the name the option's check accepts
    std::string frameColon;  // "F:" for the options that take a frame, else ""
};
void PrintTo(const FullFile& c, std::ostream* os) { *os << c.name; }

class GhostsweepFullDevice : public ::testing::TestWithParam<FullFile> {};

TEST_P(GhostsweepFullDevice, IsOneMessageNamingTheFileAndExitThreeAfterPlayingOn) {
    const FullFile& c = GetParam();
    TempDir data;
    const std::string full = fullDevice(data, c.fileName);
    const auto r = runGhostsweep({"--headless", "--frames", "6", "--data-dir", data.path(), "--script",
                                  startLevelScript(data), c.option, c.frameColon + full});
    EXPECT_EQ(r.code, 3) << r.err;
    const auto errors = errorLines(r.err);
    ASSERT_EQ(errors.size(), 1u) << r.err;
    EXPECT_NE(errors[0].find(c.option + ": "), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(full), std::string::npos) << errors[0];
    EXPECT_TRUE(eng::fs::exists(data.file("playerData.dat"))) << "the game plays on and saves as it quits";
}

INSTANTIATE_TEST_SUITE_P(Table, GhostsweepFullDevice,
                         ::testing::Values(FullFile{"Screenshot", "--screenshot", "shot.png", "5:"},
                                           FullFile{"Dump", "--dump", "dump.json", "5:"},
                                           FullFile{"Log", "--log", "run.log", ""},
                                           FullFile{"Record", "--record", "input.txt", ""}),
                         gstest::CaseName{});

// The disk fills in the middle of an event: the line that did not fit is taken
// back, so the earlier lines are as they were, the game plays on, and the next
// run's first event starts on its own line.
TEST(GhostsweepOutbox, ADiskFullMidEventLeavesWholeLinesForTheNextRun) {
    TempDir data;
    const std::string outbox = data.file("analytics.jsonl");
    const std::string line = R"({"time":"2026-12-23T10:00:00Z","session":"0123456789abcdef","event":"init"})"
                             "\n";
    constexpr long long kLimit = 8192;  // room for the save file and the run's output
    std::string earlier;
    while (earlier.size() + line.size() < kLimit - 20) earlier += line;
    std::ofstream(outbox, std::ios::binary) << earlier;
    const std::vector<std::string> args = {"--headless", "--frames", "6", "--data-dir", data.path(), "--script",
                                           startLevelScript(data)};

    const auto full = runGhostsweep(args, gstest::ExeLimits{kLimit});
    EXPECT_EQ(full.code, 0) << "the game never stops for analytics\n" << full.err;
    int warnings = 0;
    for (const std::string& l : linesOf(full.err)) warnings += l.find("analytics: ") != std::string::npos;
    EXPECT_EQ(warnings, 1) << "one warning for the run's two events\n" << full.err;
    EXPECT_NE(full.err.find("warning: analytics: cannot write '" + outbox + "'"), std::string::npos) << full.err;
    const std::string kept = gstest::readText(outbox);
    EXPECT_TRUE(kept == earlier) << "the outbox must hold its earlier lines and nothing else; it ends in: "
                                 << kept.substr(kept.size() - std::min<size_t>(kept.size(), 120));

    const auto next = runGhostsweep(args);
    ASSERT_EQ(next.code, 0) << next.err;
    const std::string after = gstest::readText(outbox);
    ASSERT_TRUE(after.compare(0, earlier.size(), earlier) == 0) << "earlier lines changed";
    const auto added = linesOf(after.substr(earlier.size()));
    ASSERT_EQ(added.size(), 2u) << after.substr(earlier.size());
    EXPECT_EQ(eventOf(added[0]), "init");
    EXPECT_EQ(eventOf(added[1]), "start");
}

}  // namespace
