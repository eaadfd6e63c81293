// The executable as tools and designers use it: headless runs, the first save
// file, dumps, clearing saves, a data directory that cannot be written, and
// clear errors for bad arguments and scripts.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/case_name.h"
#include "common/read_only_dir.h"
#include "common/run_exe.h"
#include "common/temp_dir.h"
#include "core/player_data_codec.h"
#include "platform/io/file_system.h"

namespace {

using gstest::runGhostsweep;
using gstest::TempDir;

void writeSave(const std::string& path, const gs::PlayerData& d) {
    std::string error;
    ASSERT_TRUE(eng::fs::writeAtomic(path, gs::EncodePlayerData(d), error)) << error;
}

void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

gs::PlayerData readSave(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string error;
    gs::PlayerData d;
    EXPECT_TRUE(eng::fs::readAll(path, bytes, error)) << error;
    EXPECT_TRUE(gs::DecodePlayerData(bytes, d, error)) << error;
    return d;
}

// The store writes the starting record the moment it finds no file; a run that
// ends before any frame leaves exactly that file.
TEST(GhostsweepCli, FirstRunWritesTheStartingRecordAndListsNothing) {
    TempDir data;
    const auto r = runGhostsweep({"--headless", "--frames", "0", "--data-dir", data.path()});
    ASSERT_EQ(r.code, 0) << r.err;
    const gs::PlayerData d = readSave(data.file("playerData.dat"));
    EXPECT_EQ(d.currentLevel, 0);
    EXPECT_EQ(d.currentMoney, 0);
    EXPECT_EQ(d.upgrades.hashSize(), 0);
    EXPECT_EQ(d.upgrades.size(), 0u);
    for (const char* name : {"SuckRadius", "RopeLength", "TankCapacity"})
        EXPECT_EQ(r.err.find(name), std::string::npos) << "start-up listing printed: " << r.err;
    EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;
}

// Five frames in, the player has asked for its rope-length upgrade and the
// vacuum for its suck-radius and tank upgrades, each once, which enters each
// key at level 0 in that order; quitting saves them. Level and money are
// untouched.
TEST(GhostsweepCli, FiveFramesSaveWhatThePlayerAskedFor) {
    TempDir data;
    const auto r = runGhostsweep({"--headless", "--frames", "5", "--data-dir", data.path()});
    ASSERT_EQ(r.code, 0) << r.err;
    const gs::PlayerData d = readSave(data.file("playerData.dat"));
    EXPECT_EQ(d.currentLevel, 0);
    EXPECT_EQ(d.currentMoney, 0);
    EXPECT_EQ(d.upgrades.hashSize(), 3);
    const std::vector<gs::UpgradeMap::Entry> asked{
        {gs::UpgradeType::RopeLength, 0}, {gs::UpgradeType::SuckRadius, 0}, {gs::UpgradeType::TankCapacity, 0}};
    EXPECT_EQ(std::vector<gs::UpgradeMap::Entry>(d.upgrades.begin(), d.upgrades.end()), asked);
    for (const char* name : {"SuckRadius", "RopeLength", "TankCapacity"})
        EXPECT_EQ(r.err.find(name), std::string::npos) << "start-up listing printed: " << r.err;
}

TEST(GhostsweepCli, DumpWritesEntitiesInHierarchyOrderWithTheirFields) {
    TempDir data;
    const auto r = runGhostsweep(
        {"--headless", "--frames", "3", "--data-dir", data.path(), "--dump", "2:" + data.file("d.json")});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto dump = nlohmann::json::parse(gstest::readText(data.file("d.json")));
    EXPECT_EQ(dump["frame"], 2);
    std::vector<std::string> paths;
    for (const auto& e : dump["entities"]) {
        for (const char* key : {"path", "name", "tag", "active", "position", "rotation", "scale", "components"})
            ASSERT_TRUE(e.contains(key)) << key;
        EXPECT_EQ(e["rotation"].size(), 4u);
        paths.push_back(e["path"]);
    }
    const auto at = [&](const std::string& p) { return std::find(paths.begin(), paths.end(), p) - paths.begin(); };
    ASSERT_LT(at("Level"), static_cast<long>(paths.size()));
    EXPECT_LT(at("Level"), at("Level/Ghosts"));
    EXPECT_LT(at("Level/Ghosts"), at("Level/Ghosts/Ghost (1)"));
    for (const auto& e : dump["entities"]) {
        if (e["path"] == "Level") {
            EXPECT_EQ(e["components"][0]["fields"]["levelData"], "design/levels/level_01.json");
        }
    }
}

TEST(GhostsweepCli, ClearSavesDeletesTheSaveFileWithoutStarting) {
    TempDir data;
    ASSERT_EQ(runGhostsweep({"--headless", "--frames", "1", "--data-dir", data.path()}).code, 0);
    ASSERT_TRUE(eng::fs::exists(data.file("playerData.dat")));
    const std::string analyticsBefore = gstest::readText(data.file("analytics.jsonl"));
    const auto r = runGhostsweep({"--clear-saves", "--data-dir", data.path()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(eng::fs::exists(data.file("playerData.dat")));
    EXPECT_EQ(gstest::readText(data.file("analytics.jsonl")), analyticsBefore) << "the game must not have started";
}

// A data directory that exists but takes no files: one error before the first
// frame naming it and the reason, none at the saves of the pause and the quit,
// the save file as it was, and the exit code of a file that could not be written.
TEST(GhostsweepCli, AReadOnlyDataDirectoryIsReportedOnceAndTheRunExitsWith3) {
    TempDir data;
    TempDir inputs;
    gs::PlayerData progress;
    progress.currentLevel = 2;
    progress.currentMoney = 35;
    const std::vector<uint8_t> save = gs::EncodePlayerData(progress);
    std::string error;
    ASSERT_TRUE(eng::fs::writeAtomic(data.file("playerData.dat"), save, error)) << error;
    {
        std::ofstream s(inputs.file("pause.txt"));
        s << "at 1 pause\nat 2 resume\n";
    }
    gstest::ReadOnlyDir readOnly(data.path());
    if (!readOnly.ok()) GTEST_SKIP() << "no way to make a directory read-only here";

    const auto r = runGhostsweep(
        {"--headless", "--frames", "4", "--data-dir", data.path(), "--script", inputs.file("pause.txt")});
    EXPECT_EQ(r.code, 3) << r.err;
    std::vector<std::string> errors;
    std::istringstream lines(r.err);
    for (std::string line; std::getline(lines, line);)
        if (line.find("error") != std::string::npos) errors.push_back(line);
    EXPECT_EQ(errors, std::vector<std::string>{"error: the data directory " + data.path() + " cannot be written (" +
                                               readOnly.reason() + "): progress will not be kept this run"})
        << r.err;
    EXPECT_EQ(readSave(data.file("playerData.dat")), progress) << "the progress on disk is untouched";
}

// Root may delete from a read-only folder, so the tests stand in for it with
// failures that hold for anyone: a data directory under a file (nothing can be
// looked up there), and a save path taken by a folder (unlink refuses it).
TEST(GhostsweepCli, ClearSavesThatCannotDeleteSaysWhy) {
    TempDir data;
    ASSERT_TRUE(std::filesystem::create_directories(data.file("playerData.dat/inside")));
    const struct {
        std::string dataDir, reason;
    } cases[] = {{"/etc/passwd/x", "Not a directory"}, {data.path(), "Is a directory"}};
    for (const auto& c : cases) {
        const auto r = runGhostsweep({"--clear-saves", "--data-dir", c.dataDir});
        EXPECT_EQ(r.code, 3) << c.dataDir;
        EXPECT_NE(r.err.find("ghostsweep: --clear-saves: cannot delete \"" + c.dataDir + "/playerData.dat\": " + c.reason),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(r.out, "") << "nothing was cleared";
    }
}

// Deleting the save reads nothing else, so an option beside it would be
// silently ignored; only the data directory says which save to delete.
TEST(GhostsweepCli, ClearSavesRefusesOptionsItWouldIgnore) {
    TempDir data;
    ASSERT_EQ(runGhostsweep({"--headless", "--frames", "0", "--data-dir", data.path()}).code, 0);
    ASSERT_TRUE(eng::fs::exists(data.file("playerData.dat")));
    const std::vector<std::vector<std::string>> tries = {
        {"--clear-saves", "--headless"},
        {"--frames", "5", "--clear-saves"},
        {"--clear-saves", "--script", data.file("none.txt")},
        {"--debug-draw", "--clear-saves"},
    };
    for (std::vector<std::string> args : tries) {
        const std::string refused = args[0] == "--clear-saves" ? args[1] : args[0];
        args.insert(args.end(), {"--data-dir", data.path()});
        const auto r = runGhostsweep(args);
        EXPECT_EQ(r.code, 2) << refused;
        EXPECT_NE(r.err.find("ghostsweep: --clear-saves cannot go with " + refused), std::string::npos) << r.err;
        EXPECT_TRUE(eng::fs::exists(data.file("playerData.dat"))) << "nothing is deleted after " << refused;
    }
}

std::string collapseSpaces(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const bool space = c == ' ' || c == '\n' || c == '\t';
        if (space && (out.empty() || out.back() == ' ')) continue;
        out += space ? ' ' : c;
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// README's option table, one "option meaning" a row, without the Markdown.
std::vector<std::string> readmeOptionRows() {
    std::vector<std::string> rows;
    std::istringstream readme(gstest::readText(std::string(GS_TEST_FIXTURES) + "/../../README.md"));
    for (std::string line; std::getline(readme, line);) {
        if (line.rfind("| `-", 0) != 0) continue;
        std::string plain;
        for (const char c : line.substr(2, line.size() - 4))
            if (c != '`') plain += c;
        const size_t bar = plain.find(" | ");
        rows.push_back(collapseSpaces(plain.substr(0, bar) + " " + plain.substr(bar + 3)));
    }
    return rows;
}

// --help and README's option table say the same of every option, and both
// cover every option the synopsis names; the help adds the controls and the
// exit codes.
TEST(GhostsweepCli, HelpDescribesEveryOptionAsTheReadmeDoes) {
    const auto r = runGhostsweep({"--help"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string help = collapseSpaces(r.out);
    const std::vector<std::string> rows = readmeOptionRows();
    for (const std::string& row : rows) EXPECT_NE(help.find(row), std::string::npos) << "help lacks: " << row;

    std::vector<std::string> inSynopsis;
    const std::string synopsis = r.out.substr(0, r.out.find("\n\n"));
    for (size_t at = synopsis.find("[-"); at != std::string::npos; at = synopsis.find("[-", at + 1))
        inSynopsis.push_back(synopsis.substr(at + 1, synopsis.find_first_of(" ]", at) - at - 1));
    EXPECT_GE(inSynopsis.size(), 13u) << synopsis;
    for (const std::string& option : inSynopsis) {
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const std::string& x) { return x.rfind(option + " ", 0) == 0; });
        EXPECT_NE(row, rows.end()) << "README has no row for " << option;
    }
    EXPECT_EQ(rows.size(), inSynopsis.size());

    for (const char* shown : {"mouse or touch", "F1 ", "W, S ", "F complete the level", "G add 5 coins", "exit codes:",
                              "0 success", "1 bad data", "2 bad command line", "3 a file could not", "4 no display"})
        EXPECT_NE(help.find(shown), std::string::npos) << shown;
}

struct BadArgs {
    const char* name;
    std::vector<std::string> args;
    std::string mustName;
};
void PrintTo(const BadArgs& c, std::ostream* os) { *os << c.name; }

class GhostsweepBadArgs : public ::testing::TestWithParam<BadArgs> {};

TEST_P(GhostsweepBadArgs, StopsWithAnErrorNamingTheArgument) {
    const auto r = runGhostsweep(GetParam().args);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(GetParam().mustName), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Table, GhostsweepBadArgs,
    ::testing::Values(BadArgs{"FramesNotANumber", {"--headless", "--frames", "abc"}, "--frames"},
                      BadArgs{"FramesWithoutAValue", {"--headless", "--frames"}, "--frames needs a value"},
                      BadArgs{"NegativeSeed", {"--headless", "--seed", "-4"}, "--seed"},
                      BadArgs{"SizeWithoutAnX", {"--headless", "--size", "540by960"}, "--size"},
                      BadArgs{"DumpFrameNotANumber", {"--headless", "--dump", "x:out.json"}, "--dump"},
                      BadArgs{"ScreenshotNotAPng", {"--headless", "--screenshot", "3:out.jpg"}, "--screenshot"},
                      BadArgs{"SceneOutsideTheScenes", {"--headless", "--scene", "../scenes/main"}, "--scene"},
                      BadArgs{"UnknownOption", {"--headless", "--bogus"}, "\"--bogus\""},
                      BadArgs{"RecordWithoutAValue", {"--headless", "--record"}, "--record needs a value"},
                      BadArgs{"RecordToNothing", {"--headless", "--record", ""}, "--record needs a file"},
                      BadArgs{"MissingScript", {"--headless", "--script", "/nonexistent/script.txt"}, "--script"},
                      BadArgs{"AssetsWithoutAValue", {"--headless", "--assets"}, "--assets needs a value"},
                      BadArgs{"MissingAssetsFolder", {"--headless", "--assets", "/nonexistent/assets"},
                              "--assets: \"/nonexistent/assets\""},
                      BadArgs{"AssetsFolderThatIsAFile", {"--headless", "--assets", GS_EXE},
                              std::string("--assets: \"") + GS_EXE + "\""}),
    gstest::CaseName{});

TEST(GhostsweepCli, BadScriptLineIsNamedByItsLineNumber) {
    TempDir dir;
    {
        std::ofstream s(dir.file("input.txt"));
        s << "# a drag\nat 1 pointer down 10 20\nat 2 pointer wiggle 3 4\n";
    }
    const auto r = runGhostsweep({"--headless", "--frames", "3", "--data-dir", dir.path(), "--script",
                                  dir.file("input.txt")});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("input.txt:3"), std::string::npos) << r.err;
    EXPECT_FALSE(eng::fs::exists(dir.file("playerData.dat"))) << "nothing may run after a bad script";
}

// The first press starts the level, which lets the development keys act.
constexpr const char* kStartTheLevel = "at 1 pointer down 270 200\nat 3 pointer up\n";

struct CounterCase {
    const char* name;
    const char* key;
    gs::PlayerData saved;
    gs::PlayerData expected;
};
void PrintTo(const CounterCase& c, std::ostream* os) { *os << c.name; }

class GhostsweepCounters : public ::testing::TestWithParam<CounterCase> {};

// Money and level are Int32s in the save file; a development key pressed at
// the largest value keeps it there instead of wrapping round to a negative.
TEST_P(GhostsweepCounters, DevelopmentKeysStopAtTheLargestValue) {
    const CounterCase& c = GetParam();
    TempDir data;
    writeSave(data.file("playerData.dat"), c.saved);
    writeText(data.file("keys.txt"), std::string(kStartTheLevel) + "at 10 key down " + c.key + "\nat 11 key up " + c.key + "\n");
    const auto r = runGhostsweep({"--headless", "--frames", "15", "--data-dir", data.path(), "--script", data.file("keys.txt")});
    ASSERT_EQ(r.code, 0) << r.err;
    const gs::PlayerData d = readSave(data.file("playerData.dat"));
    EXPECT_EQ(d.currentLevel, c.expected.currentLevel);
    EXPECT_EQ(d.currentMoney, c.expected.currentMoney);
}

constexpr int32_t kMaxInt32 = std::numeric_limits<int32_t>::max();
gs::PlayerData record(int32_t level, int32_t money) {
    gs::PlayerData d;
    d.currentLevel = level;
    d.currentMoney = money;
    return d;
}

INSTANTIATE_TEST_SUITE_P(
    Table, GhostsweepCounters,
    ::testing::Values(CounterCase{"MoneyAddsFive", "G", record(3, 10), record(3, 15)},
                      CounterCase{"MoneyNearTheTopStopsThere", "G", record(3, kMaxInt32 - 2), record(3, kMaxInt32)},
                      CounterCase{"MoneyAtTheTopStaysThere", "G", record(3, kMaxInt32), record(3, kMaxInt32)},
                      CounterCase{"LevelCompletes", "F", record(3, 10), record(4, 10)},
                      CounterCase{"LastLevelNumberStaysThere", "F", record(kMaxInt32, 10), record(kMaxInt32, 10)}),
    gstest::CaseName{});

// A folder opens like a file and reads as nothing; taken as an empty script it
// would run the game with no input at all.
TEST(GhostsweepCli, ScriptThatIsAFolderIsRefused) {
    TempDir dir;
    const auto r = runGhostsweep({"--headless", "--frames", "3", "--data-dir", dir.path(), "--script", dir.path()});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("ghostsweep: --script: " + dir.path() + ": is a folder, not an input script"), std::string::npos)
        << r.err;
    EXPECT_FALSE(eng::fs::exists(dir.file("playerData.dat"))) << "nothing may run after a bad script";
}

struct BadBytes {
    const char* name;
    std::string text;
    std::string mustShow;  // somewhere in the error line
};
void PrintTo(const BadBytes& c, std::ostream* os) { *os << c.name; }

class GhostsweepBadScriptBytes : public ::testing::TestWithParam<BadBytes> {};

// The bad line is echoed on one line of standard error that a terminal shows
// as it is: every byte that is not printable ASCII is written as \xHH, the
// line is not cut at a NUL, and a runaway line is cut short.
TEST_P(GhostsweepBadScriptBytes, ErrorShowsTheLinePrintably) {
    TempDir dir;
    writeText(dir.file("input.txt"), GetParam().text);
    const auto r = runGhostsweep({"--headless", "--frames", "3", "--data-dir", dir.path(), "--script",
                                  dir.file("input.txt")});
    const std::string shown = r.err.substr(0, 1000);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(GetParam().mustShow), std::string::npos) << shown;
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << shown;
    EXPECT_LT(r.err.size(), 400u) << shown;
    for (unsigned char c : r.err.substr(0, r.err.size() - 1)) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << int(c);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GhostsweepBadScriptBytes,
    ::testing::Values(
        BadBytes{"NulAndHighBytes", std::string("at 1 pointer up\nat 2 jump\0\x01\xff\x1b[2J end\n", 37),
                 "input.txt:2: unknown command \"jump\\x00\\x01\\xff\\x1b[2J\" (line: \"at 2 jump\\x00\\x01\\xff\\x1b[2J end\")"},
        BadBytes{"QuotesAndBackslashes", "at 2 say \"hi\\\"\n", "unknown command \"say\" (line: \"at 2 say \\\"hi\\\\\\\"\")"},
        BadBytes{"CarriageReturn", "at 2 jump\r\n", "(line: \"at 2 jump\\x0d\")"},
        BadBytes{"RunawayLine", "at 2 " + std::string(100000, 'x') + "\n",
                 std::string(10, 'x') + "...\""}),
    gstest::CaseName{});

// The executable started in the background, for a test to signal while it runs.
class Background {
public:
    Background(const std::vector<std::string>& args, const std::string& errFile) {
        std::vector<std::string> argv = {GS_EXE};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargv;
        for (std::string& a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid_, GS_EXE, &files, nullptr, cargv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&files);
    }
    ~Background() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    bool started() const { return pid_ > 0; }
    void signal(int sig) const { kill(pid_, sig); }
    // The wait status once it has ended.
    int wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
};

class GhostsweepStopSignal : public ::testing::TestWithParam<int> {};

// Stopped from outside (a service manager's SIGTERM, Ctrl-C at a terminal), a
// run ends as a closed window does: the store saves what the run did.
TEST_P(GhostsweepStopSignal, EndsTheRunLikeAClosedWindow) {
    TempDir data;
    writeText(data.file("keys.txt"), std::string(kStartTheLevel) + "at 10 key down G\nat 11 key up G\n");
    Background run({"--headless", "--frames", "100000000", "--data-dir", data.path(), "--script", data.file("keys.txt"),
                    "--dump", "30:" + data.file("running.json")},
                   data.file("err"));
    ASSERT_TRUE(run.started());
    // The dump of frame 30 says G was pressed and the run is under way.
    for (int i = 0; i < 1200 && !eng::fs::exists(data.file("running.json")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(eng::fs::exists(data.file("running.json"))) << gstest::readText(data.file("err"));
    run.signal(GetParam());
    const int status = run.wait();
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself; " << gstest::readText(data.file("err"));
    EXPECT_EQ(WEXITSTATUS(status), 0) << gstest::readText(data.file("err"));
    const gs::PlayerData d = readSave(data.file("playerData.dat"));
    EXPECT_EQ(d.currentMoney, 5) << "the money from G was saved";
}

INSTANTIATE_TEST_SUITE_P(Signals, GhostsweepStopSignal, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return std::string(info.param == SIGTERM ? "Term" : "Interrupt"); });

struct NoDisplay {
    const char* name;
    std::vector<std::string> env;  // run under `env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY` and these
    std::string reason;
    bool alone;  // the only line: SDL itself may complain first when it got as far as trying
};
void PrintTo(const NoDisplay& c, std::ostream* os) { *os << c.name; }

class GhostsweepNoDisplay : public ::testing::TestWithParam<NoDisplay> {};

// On a server SDL would fall back to its offscreen driver and run a window
// nobody can see, for ever; a windowed run says what is missing instead.
TEST_P(GhostsweepNoDisplay, WindowedRunStopsAndPointsToHeadless) {
    TempDir data;
    // SDL, once started, leaves libdbus's process-wide state behind at exit.
    writeText(data.file("lsan.supp"), "leak:libdbus-1.so\n");
    std::vector<std::string> env = {"env", "-u", "SDL_VIDEODRIVER", "-u", "WAYLAND_DISPLAY"};
    env.insert(env.end(), GetParam().env.begin(), GetParam().env.end());
    env.push_back("LSAN_OPTIONS=suppressions=" + data.file("lsan.supp"));
    const auto r = runGhostsweep({"--frames", "2", "--data-dir", data.path()}, env);
    EXPECT_EQ(r.code, 4) << r.err;
    const std::string line =
        "ghostsweep: no display to open a window on (" + GetParam().reason + "); use --headless to run without one\n";
    if (GetParam().alone)
        EXPECT_EQ(r.err, line);
    else
        EXPECT_NE(r.err.find(line), std::string::npos) << r.err;
    EXPECT_FALSE(eng::fs::exists(data.file("playerData.dat"))) << "no frame may run";
}

INSTANTIATE_TEST_SUITE_P(
    Table, GhostsweepNoDisplay,
    ::testing::Values(NoDisplay{"NothingSet", {"-u", "DISPLAY"}, "neither DISPLAY nor WAYLAND_DISPLAY is set", true},
                      NoDisplay{"EmptyDisplay", {"DISPLAY="}, "neither DISPLAY nor WAYLAND_DISPLAY is set", true},
                      // No X server listens on a display number this high.
                      NoDisplay{"NoServerThere", {"DISPLAY=:4729"}, "cannot connect to DISPLAY \":4729\"", false}),
    gstest::CaseName{});

// An installed or copied build reads the assets/ folder beside it; the build
// in the tree, which has none beside it, reads the source tree's.
TEST(GhostsweepCli, AnAssetsFolderBesideTheProgramIsTheDefault) {
    TempDir dir;
    std::filesystem::copy_file(GS_EXE, dir.file("ghostsweep"));
    std::filesystem::copy(GS_ASSETS_DIR, dir.file("assets"), std::filesystem::copy_options::recursive);
    std::ofstream(dir.file("assets/scenes/only_in_the_copy.json")) << R"({"entities": [{"name": "Alone"}]})";
    const std::vector<std::string> args = {"--headless", "--frames", "1", "--data-dir", dir.file("data"),
                                           "--scene", "only_in_the_copy"};
    const auto copied = gstest::runProgram(dir.file("ghostsweep"), args);
    EXPECT_EQ(copied.code, 0) << copied.err;
    const auto inTree = runGhostsweep(args);
    EXPECT_EQ(inTree.code, 1);
    EXPECT_NE(inTree.err.find(std::string("looked for ") + GS_ASSETS_DIR + "/scenes/only_in_the_copy.json"),
              std::string::npos)
        << inTree.err;
}

TEST(GhostsweepCli, MissingSceneStopsBeforeTheFirstFrame) {
    TempDir data;
    const auto r = runGhostsweep({"--headless", "--frames", "3", "--data-dir", data.path(), "--scene", "no_such_scene"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("scenes/no_such_scene.json"), std::string::npos) << r.err;
}

}  // namespace
