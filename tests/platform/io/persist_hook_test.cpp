// The persist hook: where the data directory reaches lasting storage only when
// asked (the browser), every completed durable write asks once, and nothing
// that failed asks.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "platform/io/analytics.h"
#include "platform/io/app_paths.h"
#include "platform/io/file_system.h"

namespace {

int g_asked = 0;
void countAsk() { ++g_asked; }

class PersistHookTest : public testing::Test {
protected:
    void SetUp() override {
        g_asked = 0;
        savedDataPath = eng::AppPaths::persistentDataPath;
        eng::AppPaths::persistentDataPath = dir.path();
        eng::fs::setPersistHook(countAsk);
    }
    void TearDown() override {
        eng::fs::setPersistHook(nullptr);
        eng::fs::setWriteFaultForTesting(std::nullopt);
        eng::AppPaths::persistentDataPath = savedDataPath;
    }
    gstest::TempDir dir;
    std::string savedDataPath;
    const std::vector<uint8_t> bytes{1, 2, 3, 4};
};

TEST_F(PersistHookTest, EachCompletedAtomicWriteAsksOnceAndAFailedOneNever) {
    std::string error;
    ASSERT_TRUE(eng::fs::writeAtomic(dir.file("playerData.dat"), bytes, error)) << error;
    EXPECT_EQ(g_asked, 1);
    ASSERT_TRUE(eng::fs::writeAtomic(dir.file("playerData.dat"), bytes, error)) << error;
    EXPECT_EQ(g_asked, 2);

    // A write that died halfway left only its temporary file: nothing to keep.
    eng::fs::setWriteFaultForTesting(2);
    EXPECT_FALSE(eng::fs::writeAtomic(dir.file("playerData.dat"), bytes, error));
    // One that could not start either.
    EXPECT_FALSE(eng::fs::writeAtomic(dir.file("missing/playerData.dat"), bytes, error));
    EXPECT_EQ(g_asked, 2);
}

TEST_F(PersistHookTest, EveryAnalyticsLineAsksAsTheOutboxGrows) {
    eng::Analytics::initialize();
    EXPECT_EQ(g_asked, 1);
    eng::Analytics::progressionEvent(eng::ProgressionStatus::Start, "0");
    eng::Analytics::progressionEvent(eng::ProgressionStatus::Complete, "0", 3);
    EXPECT_EQ(g_asked, 3);
}

TEST_F(PersistHookTest, PersistNowAsksAndWithoutAHookNothingHappens) {
    eng::fs::persistNow();
    EXPECT_EQ(g_asked, 1);
    eng::fs::setPersistHook(nullptr);  // the desktop
    eng::fs::persistNow();
    std::string error;
    ASSERT_TRUE(eng::fs::writeAtomic(dir.file("playerData.dat"), bytes, error)) << error;
    EXPECT_EQ(g_asked, 1);
}

}  // namespace
