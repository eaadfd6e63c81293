#pragma once
// The analytics client: a durable outbox of one JSON object a line in
// <persistent data>/analytics.jsonl, for a sender to ship later:
//   {"time": "2026-12-23T10:00:00Z", "session": "…", "event": "start", "level": "0"}
//   {"time": …, "session": …, "event": "complete", "level": "0", "score": 7}
// Reports are handed over and forgotten: a failed write is logged once as a
// warning and never stops the game.
#include <optional>
#include <string>
#include <string_view>

namespace eng {

enum class ProgressionStatus { Start, Complete, Fail };

struct Analytics {
    // Opens the session (the id is made once per process) and records "init".
    static void initialize();
    static void progressionEvent(ProgressionStatus status, std::string_view levelName,
                                 std::optional<int> score = std::nullopt);
    static const std::string& sessionId();
    // The outbox file; empty until a data directory is known.
    static std::string outboxPath();
};

}  // namespace eng
