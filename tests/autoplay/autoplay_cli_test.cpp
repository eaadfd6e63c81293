// `ghostsweep --autoplay --headless` plays the game with nobody at the
// screen: from a fresh data directory it completes levels 1 to 8, the log,
// the analytics outbox and the save file tell the same story, and a second
// run carries on from the saved level. One seed plays one game, and its
// recording replays it.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "common/run_exe.h"
#include "common/temp_dir.h"
#include "core/player_data_codec.h"

namespace {

struct LevelEvent {
    std::string event;  // "start" or "complete"
    int level = 0;
    int score = -1;  // complete only
    bool operator==(const LevelEvent&) const = default;
};

std::vector<LevelEvent> logEvents(const std::string& err) {
    static const std::string kStart = "info: Evento: level started ";
    static const std::string kComplete = "info: Evento: level complete";
    std::vector<LevelEvent> out;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(kStart, 0) == 0) out.push_back({"start", std::stoi(line.substr(kStart.size())), -1});
        if (line.rfind(kComplete, 0) == 0) {
            const size_t score = line.find(" score ");
            out.push_back({"complete", std::stoi(line.substr(kComplete.size())),
                           score == std::string::npos ? -1 : std::stoi(line.substr(score + 7))});
        }
    }
    return out;
}

// Start and complete lines of the outbox, from its `from`-th line on.
std::vector<LevelEvent> outboxEvents(const std::string& path, size_t from = 0) {
    std::vector<LevelEvent> out;
    std::ifstream in(path);
    size_t n = 0;
    for (std::string line; std::getline(in, line); ++n) {
        if (n < from) continue;
        const nlohmann::json j = nlohmann::json::parse(line);
        const std::string event = j.value("event", "");
        if (event != "start" && event != "complete") continue;
        out.push_back({event, std::stoi(j.value("level", "-1")), j.value("score", -1)});
    }
    return out;
}

size_t lineCount(const std::string& path) {
    std::ifstream in(path);
    size_t n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
}

gs::PlayerData savedProgress(const std::string& path) {
    const std::string bytes = gstest::readText(path);
    gs::PlayerData data;
    std::string error;
    EXPECT_TRUE(gs::DecodePlayerData(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), data, error))
        << error;
    return data;
}

// The frames each completed level took, from the autoplay's report lines.
std::vector<long long> levelFrames(const std::string& err) {
    static const std::string kReport = "info: autoplay: level ";
    std::vector<long long> out;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find(" completed in ");
        if (line.rfind(kReport, 0) == 0 && at != std::string::npos) out.push_back(std::stoll(line.substr(at + 14)));
    }
    return out;
}

// The ghosts each level was set up with, from the same report lines.
std::vector<int> levelGhosts(const std::string& err) {
    static const std::string kReport = "info: autoplay: level ";
    std::vector<int> out;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find("): ");
        if (line.rfind(kReport, 0) == 0 && at != std::string::npos) out.push_back(std::stoi(line.substr(at + 3)));
    }
    return out;
}

TEST(AutoplayCli, CompletesLevelsOneToEightFromAFreshDataDirectoryAndASecondRunContinues) {
    // A level takes three minutes at most and the first under one, at 60
    // frames a second: eight levels at their longest fit in this.
    constexpr long long kLevelFrames = 3 * 60 * 60;
    constexpr long long kFirstLevelFrames = 60 * 60;
    gstest::TempDir data;
    const auto first = gstest::runGhostsweep({"--headless", "--autoplay", "--frames", std::to_string(8 * kLevelFrames),
                                              "--seed", "1", "--data-dir", data.path()});
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.err.find("gave up"), std::string::npos) << "the levels as designed never stop it:\n" << first.err;

    const std::vector<LevelEvent> logged = logEvents(first.err);
    ASSERT_GE(logged.size(), 16u) << first.err;
    const std::vector<int> ghosts = levelGhosts(first.err);
    int completed = 0;
    for (size_t i = 0; i < logged.size(); ++i) {
        // Level k starts, then completes, then k + 1 starts: one start and one
        // completion each, in order, every ghost of it caught.
        const int level = static_cast<int>(i / 2);
        EXPECT_EQ(logged[i].level, level) << "line " << i;
        EXPECT_EQ(logged[i].event, i % 2 == 0 ? "start" : "complete") << "line " << i;
        if (logged[i].event == "complete") {
            EXPECT_GT(logged[i].score, 0);
            if (static_cast<size_t>(level) < ghosts.size()) {
                EXPECT_EQ(logged[i].score, ghosts[static_cast<size_t>(level)])
                    << "level " << level + 1 << ": the score is every ghost it had";
            }
            ++completed;
        }
    }
    EXPECT_GE(completed, 8);
    const std::vector<long long> frames = levelFrames(first.err);
    ASSERT_GE(frames.size(), 8u) << first.err;
    EXPECT_LT(frames[0], kFirstLevelFrames) << "the first level takes under a minute";
    for (size_t i = 0; i < 8; ++i) EXPECT_LE(frames[i], kLevelFrames) << "level " << i + 1;
    EXPECT_EQ(outboxEvents(data.file("analytics.jsonl")), logged) << "the outbox reports what the log says";
    EXPECT_EQ(savedProgress(data.file("playerData.dat")).currentLevel, completed)
        << "the save holds the next level to play";

    const size_t before = lineCount(data.file("analytics.jsonl"));
    const auto second =
        gstest::runGhostsweep({"--headless", "--autoplay", "--frames", "1200", "--data-dir", data.path()});
    ASSERT_EQ(second.code, 0) << second.err;
    const std::vector<LevelEvent> again = logEvents(second.err);
    ASSERT_FALSE(again.empty()) << second.err;
    EXPECT_EQ(again.front(), (LevelEvent{"start", completed, -1})) << "the second run plays on from the save";
    EXPECT_EQ(outboxEvents(data.file("analytics.jsonl"), before), again);
}

TEST(AutoplayCli, OneSeedPlaysOneGame) {
    gstest::TempDir a, b;
    for (const gstest::TempDir* d : {&a, &b}) {
        const auto r = gstest::runGhostsweep({"--headless", "--autoplay", "--frames", "1500", "--seed", "11",
                                              "--data-dir", d->path(), "--dump", "1499:" + d->file("end.json")});
        ASSERT_EQ(r.code, 0) << r.err;
    }
    const std::string one = gstest::readText(a.file("end.json"));
    ASSERT_FALSE(one.empty());
    EXPECT_TRUE(one == gstest::readText(b.file("end.json"))) << "two runs of one seed end in different states";
}

// Everything the player does reaches the game as input: its run, recorded as
// an input script, replays to the very same state without it.
TEST(AutoplayCli, PlaysOnlyThroughInputSoItsRecordingReplaysToTheSameState) {
    gstest::TempDir a, b;
    const auto played = gstest::runGhostsweep({"--headless", "--autoplay", "--frames", "1500", "--data-dir", a.path(),
                                               "--record", a.file("run.txt"), "--dump", "1499:" + a.file("end.json")});
    ASSERT_EQ(played.code, 0) << played.err;
    const auto replayed = gstest::runGhostsweep({"--headless", "--script", a.file("run.txt"), "--frames", "1500",
                                                 "--data-dir", b.path(), "--dump", "1499:" + b.file("end.json")});
    ASSERT_EQ(replayed.code, 0) << replayed.err;
    EXPECT_EQ(logEvents(played.err), logEvents(replayed.err));
    EXPECT_TRUE(gstest::readText(a.file("end.json")) == gstest::readText(b.file("end.json")));
}

TEST(AutoplayCli, DoesNotGoWithAnInputScript) {
    gstest::TempDir d;
    { std::ofstream(d.file("s.txt")) << "at 1 pointer down 10 10\n"; }
    const auto r = gstest::runGhostsweep({"--headless", "--autoplay", "--script", d.file("s.txt")});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("--autoplay cannot go with --script"), std::string::npos) << r.err;
}

}  // namespace
