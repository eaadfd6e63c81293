// Analytics reporting: what each level event sends to the client's outbox and
// echoes on the debug log, when the client is initialised, and that a manager
// that is gone reports nothing.
#include "core/game_analytics_manager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "common/scene_fixture.h"
#include "core/game_events.h"

namespace {

using gs::GameEvents;

class GameAnalyticsManagerTest : public gstest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        newWorld();
        manager = &world->createEntity("GameAnalyticsManager").addComponent<gs::GameAnalyticsManager>();
    }
    // Reads the file afresh on every call, one JSON record per non-empty line. A file that does
    // not exist yet simply yields no lines, so the result is an empty list; a malformed line makes
    // parse throw and fails the test.
    std::vector<nlohmann::json> outbox() const {
        std::vector<nlohmann::json> out;
        std::ifstream in(data.file("analytics.jsonl"));
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) out.push_back(nlohmann::json::parse(line));
        return out;
    }
    gs::GameAnalyticsManager* manager = nullptr;
};

TEST_F(GameAnalyticsManagerTest, InitialisesTheClientInItsStartHook) {
    EXPECT_TRUE(outbox().empty()) << "nothing is sent from the creation hook";
    step();
    const auto records = outbox();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["event"], "init");
}

TEST_F(GameAnalyticsManagerTest, EachLevelEventSendsOneReportAndLogsIt) {
    struct Case {
        const char* what;
        // Plain function pointers are enough because the lambdas capture nothing; level and score
        // are literals in each row.
        void (*raise)();
        const char* line;
        const char* event;
        std::optional<int> score;
    };
    const Case cases[] = {
        {"start", [] { GameEvents::OnLevelStarted.raise(3); }, "Evento: level started 3", "start", std::nullopt},
        // No blank between "complete" and the level: the line is matched as written.
        {"complete", [] { GameEvents::OnLevelCompleted.raise(3, 7); }, "Evento: level complete3 score 7", "complete",
         7},
        {"fail", [] { GameEvents::OnLevelFailed.raise(3, 2); }, "Evento: game over 3 score 2", "fail", 2},
    };
    step();  // init
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        // The file keeps growing through the loop, starting from the init record, so each case
        // compares with its own starting count: 1, then 2, then 3.
        const size_t before = outbox().size();
        log.lines.clear();
        tc.raise();
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].text, tc.line);
        EXPECT_EQ(log.lines[0].channel, eng::LogChannel::Info);
        const auto records = outbox();
        ASSERT_EQ(records.size(), before + 1);
        const nlohmann::json& r = records.back();
        EXPECT_EQ(r["event"], tc.event);
        EXPECT_EQ(r["level"], "3") << "the level name is the index as text";
        if (tc.score) {
            // The default of -1 turns a missing score into a failed comparison.
            EXPECT_EQ(r.value("score", -1), *tc.score);
        } else {
            EXPECT_FALSE(r.contains("score"));
        }
        // The first record is the init report, so this checks that all reports of one run carry
        // the same session.
        EXPECT_EQ(r["session"], records.front()["session"]);
    }
}

TEST_F(GameAnalyticsManagerTest, ASecondStartSendsASecondReport) {
    step();
    GameEvents::OnLevelStarted.raise(0);
    GameEvents::OnLevelStarted.raise(0);
    EXPECT_EQ(log.count("Evento: level started 0"), 2);
    const auto records = outbox();
    // One init record from the first frame plus the two starts.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1]["event"], "start");
    EXPECT_EQ(records[2]["event"], "start");
    EXPECT_EQ(records[2]["level"], "0");
}

TEST_F(GameAnalyticsManagerTest, ADestroyedManagerReportsNothing) {
    step();
    // A frame runs between the destruction and the raises, so the result does not depend on
    // whether destroy() acts at once or later in the frame.
    world->destroy(manager->entity());
    step();
    GameEvents::OnLevelStarted.raise(1);
    GameEvents::OnLevelCompleted.raise(1, 1);
    GameEvents::OnLevelFailed.raise(1, 1);
    EXPECT_FALSE(log.contains("Evento:"));
    // The one record is the init report from before the destruction.
    EXPECT_EQ(outbox().size(), 1u);
}

}  // namespace
