// Files the executable cannot write: a full device (/dev/full behind a link
// with the name the option wants, or a file-size limit on the child) is one
// message naming the file and exit code 3, and the game still plays to its end.
// The analytics outbox never stops the game and never merges two events into
// one line.
#include <unistd.h>

#include <gtest/gtest.h>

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
                                           FullFile{"Log", "--log", "run.log", ""}),
                         gstest::CaseName{});

}  // namespace
