// The analytics outbox on a bad disk: an unfinished last line left by an
// earlier run is cut before this run's first report (one warning naming the
// file and the bytes), and writes that fail give one warning for the run while
// the reports go on being handed over.
#include "platform/io/analytics.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "common/case_name.h"
#include "common/log_capture.h"
#include "common/run_exe.h"
#include "common/temp_dir.h"
#include "platform/base/log.h"
#include "platform/io/app_paths.h"

namespace {

// Points the data path at a temporary folder and captures the log for one test. It does not derive
// from testing::Test, so it can be combined with TestWithParam, which already has that base, as
// well as with a plain Test.
class OutboxFixture {
protected:
    OutboxFixture() {
        // The members are constructed before this body runs, so the folder already has its path.
        // They also outlive the destructor's body, which clears the path first.
        eng::AppPaths::persistentDataPath = data.path();
        eng::Debug::SetEchoToStderr(false);
    }
    ~OutboxFixture() {
        eng::Debug::SetEchoToStderr(true);
        eng::AppPaths::persistentDataPath.clear();
    }
    std::string outbox() const { return data.file("analytics.jsonl"); }
    int analyticsWarnings() const {
        // Each comparison adds 1 when true. Just warnings that begin with "analytics: " count, so
        // other log lines do not disturb the totals.
        int n = 0;
        for (const auto& l : log.lines)
            n += l.channel == eng::LogChannel::Warning && l.text.rfind("analytics: ", 0) == 0;
        return n;
    }

    gstest::TempDir data;
    gstest::LogCapture log;
};

struct TornCase {
    const char* name;
    std::string before;
    // Equals the length up to and including the last newline, or 0 when there is none.
    size_t kept;  // bytes of `before` that survive
};
void PrintTo(const TornCase& c, std::ostream* os) { *os << c.name; }

class OutboxTornLine : public OutboxFixture, public ::testing::TestWithParam<TornCase> {};

TEST_P(OutboxTornLine, IsCutBeforeTheFirstReportWithOneWarning) {
    const TornCase& c = GetParam();
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before initialize runs.
    std::ofstream(outbox(), std::ios::binary) << c.before;
    eng::Analytics::initialize();
    eng::Analytics::progressionEvent(eng::ProgressionStatus::Start, "0");

    const std::string after = gstest::readText(outbox());
    // Guards the substr calls below, which throw when the start lies past the end of the text.
    ASSERT_GE(after.size(), c.kept);
    EXPECT_EQ(after.substr(0, c.kept), c.before.substr(0, c.kept)) << "earlier whole lines are kept as they were";
    std::istringstream added(after.substr(c.kept));
    std::string line;
    ASSERT_TRUE(std::getline(added, line));
    EXPECT_EQ(nlohmann::json::parse(line)["event"], "init") << "the first new event starts its own line";
    ASSERT_TRUE(std::getline(added, line));
    EXPECT_EQ(nlohmann::json::parse(line)["event"], "start");
    // Two events give exactly two lines, with nothing left of the torn one.
    EXPECT_FALSE(std::getline(added, line));

    // For "OneByteTorn" this is 1 and the warning must say "(1 byte)"; the longest case has 3501
    // bytes, keeps 1501 and must say "(2000 bytes)".
    const size_t cut = c.before.size() - c.kept;
    if (cut == 0) {
        EXPECT_EQ(analyticsWarnings(), 0);
    } else {
        ASSERT_EQ(analyticsWarnings(), 1) << "the cut is noted once, not per event";
        EXPECT_TRUE(log.contains(outbox())) << log.lines[0].text;
        EXPECT_TRUE(log.contains("(" + std::to_string(cut) + (cut == 1 ? " byte)" : " bytes)")))
            << log.lines[0].text;
    }
}

// The newline comes from an ordinary literal joined to the raw one, since \n inside a raw string
// would be two characters.
const std::string kLine = R"({"time":"2026-12-23T10:00:00Z","session":"0123456789abcdef","event":"init"})"
                          "\n";

INSTANTIATE_TEST_SUITE_P(
    Table, OutboxTornLine,
    ::testing::Values(TornCase{"WholeLinesAreLeftAlone", kLine + kLine, 2 * kLine.size()},
                      TornCase{"EmptyFile", "", 0},
                      TornCase{"TornAfterWholeLines", kLine + R"({"time":"2026)", kLine.size()},
                      TornCase{"OneByteTorn", kLine + "{", kLine.size()},
                      TornCase{"NoNewlineAtAll", R"({"time":"2026-12-23T10:00:00Z","sess)", 0},
                      // The tail is read backwards in pieces; newlines just before and
                      // well before a piece's edge.
                      TornCase{"TornTailOfExactlyOnePiece", "a\n" + std::string(512, 'x'), 2},
                      TornCase{"TornTailLongerThanSeveralPieces",
                               std::string(1500, 'y') + "\n" + std::string(2000, 'x'), 1501}),
    gstest::CaseName{});

class OutboxOnAFullDisk : public OutboxFixture, public ::testing::Test {};

TEST_F(OutboxOnAFullDisk, WarnsOnceForTheRunAndGoesOn) {
    // Opening /dev/full works but each write to it fails with ENOSPC, so the outbox fails at the
    // write and not at the open.
    ASSERT_EQ(::symlink("/dev/full", outbox().c_str()), 0);
    eng::Analytics::initialize();
    eng::Analytics::progressionEvent(eng::ProgressionStatus::Start, "0");
    eng::Analytics::progressionEvent(eng::ProgressionStatus::Fail, "0", 3);
    // Initializing reports an event of its own, so three writes have failed by now and just the
    // first may warn.
    ASSERT_EQ(analyticsWarnings(), 1);
    EXPECT_EQ(log.lines[0].text, "analytics: cannot write '" + outbox() + "': No space left on device");
}

}  // namespace
