// The log file: lines as standard error shows them, appended to what the file
// held, and a file that stops taking lines noted once while the rest of the log
// goes on.
#include "platform/base/log.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "common/log_capture.h"
#include "common/run_exe.h"
#include "common/temp_dir.h"

namespace {

class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override { eng::Debug::SetEchoToStderr(false); }
    // The log's state is static and outlives a test, so it is put back here, which also happens
    // when an ASSERT ends the body early. The file is closed before dir is destroyed.
    void TearDown() override {
        eng::Debug::CloseLogFile();
        eng::Debug::SetEchoToStderr(true);
    }
    gstest::TempDir dir;
};

TEST_F(LogFileTest, LinesAreAppendedAsChannelThenText) {
    const std::string path = dir.file("run.log");
    // The temporary stream closes at the end of this statement, so the earlier line is in the file
    // before the log opens it.
    std::ofstream(path) << "earlier run\n";
    ASSERT_TRUE(eng::Debug::OpenLogFile(path));
    eng::Debug::Log("Evento: level started 0");
    eng::Debug::LogWarning("");
    eng::Debug::LogError("bad");
    eng::Debug::CloseLogFile();
    EXPECT_EQ(gstest::readText(path), "earlier run\ninfo: Evento: level started 0\nwarning: \nerror: bad\n");
    EXPECT_EQ(eng::Debug::LogFileError(), "");
}

TEST_F(LogFileTest, AFailedLineIsNotedOnceAndTheLogGoesOn) {
    const std::string path = dir.file("full.log");
    // On Linux /dev/full opens normally but fails each write for lack of space, so OpenLogFile
    // succeeds and the first line fails.
    ASSERT_EQ(::symlink("/dev/full", path.c_str()), 0);
    gstest::LogCapture capture;
    ASSERT_TRUE(eng::Debug::OpenLogFile(path));
    eng::Debug::Log("first");
    // Copied before the file is closed, so the failure has to be noticed by the line itself.
    const std::string error = eng::Debug::LogFileError();
    EXPECT_EQ(error, "cannot write \"" + path + "\": No space left on device");
    eng::Debug::Log("second");
    eng::Debug::CloseLogFile();
    EXPECT_EQ(eng::Debug::LogFileError(), error) << "the first failure is the one kept";
    // Exactly two lines: the failure is reported through LogFileError and adds no line of its own
    // to the log.
    EXPECT_EQ(capture.lines.size(), 2u) << "the capture (and standard error) still get every line";

    ASSERT_TRUE(eng::Debug::OpenLogFile(dir.file("fresh.log")));
    EXPECT_EQ(eng::Debug::LogFileError(), "") << "a new file starts afresh";
}

}  // namespace
