#pragma once
// The analytics client: a durable outbox of one JSON object a line in
// <persistent data>/analytics.jsonl, for a sender to ship later:
//   {"time": "2026-12-23T10:00:00Z", "session": "…", "event": "start", "level": "0"}
//   {"time": …, "session": …, "event": "complete", "level": "0", "score": 7}
// Reports are handed over and forgotten: a failed write is logged once as a
// warning and never stops the game. Every line is appended whole or not at all,
// and a last line left unfinished by a crash is cut off before the first report
// of a run, so two events never run together into one line.
#include <cstddef>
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

// What cutTornLastLine did to a file.
struct TornLineCut {
    bool ok = true;       // false: the file could not be read or cut; error says why
    size_t bytesCut = 0;  // what followed the last newline
    std::string error;
};

// Cuts everything after the last newline of the file at path: a line its writer
// never finished, onto which the next append would otherwise run. A file with no
// newline at all is emptied. A missing file, or anything but a regular file, is
// left alone. Afterwards the file is empty or ends in a newline, so a second call
// cuts nothing.
TornLineCut cutTornLastLine(const std::string& path);

}  // namespace eng
