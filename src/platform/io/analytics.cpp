#include "platform/io/analytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstring>
#include <random>
#include <span>

#include <nlohmann/json.hpp>

#include "platform/base/log.h"
#include "platform/io/app_paths.h"
#include "platform/io/file_system.h"

namespace eng {

namespace {
std::string makeSessionId() {
    // Not the game's generator: a report must never shift a seeded run.
    std::random_device rd;
    const auto now = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    const uint64_t a = (static_cast<uint64_t>(rd()) << 32) ^ rd() ^ now;
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(a));
    return buf;
}

std::string utcNow() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// What this process knows of the outbox it writes. Kept per path: tests, and
// any tool that changes the data directory, start over with a new file.
struct OutboxState {
    std::string path;
    bool checked = false;  // its unfinished last line (if any) has been cut
    bool suspect = false;  // a write failed; look again before the next one
    bool warned = false;   // this run's one warning about it has been given
};
OutboxState g_outbox;

// One warning a run: a full disk stays full, and a warning per event would
// bury the log.
void warnOnce(const std::string& error) {
    if (g_outbox.warned) return;
    g_outbox.warned = true;
    Debug::LogWarning("analytics: " + error);
}

void append(const nlohmann::ordered_json& record) {
    const std::string path = Analytics::outboxPath();
    if (path.empty()) return;
    if (g_outbox.path != path) g_outbox = OutboxState{path};
    if (!g_outbox.checked || g_outbox.suspect) {
        const TornLineCut cut = cutTornLastLine(path);
        if (!cut.ok) {
            // Appending after an unfinished line would make it and this event one bad line.
            warnOnce(cut.error);
            return;
        }
        if (cut.bytesCut > 0 && !g_outbox.checked)
            Debug::LogWarning("analytics: cut the unfinished last line of " + path + " (" +
                              std::to_string(cut.bytesCut) + (cut.bytesCut == 1 ? " byte)" : " bytes)"));
        g_outbox.checked = true;
        g_outbox.suspect = false;
    }
    const std::string line = record.dump() + "\n";
    std::string error;
    if (!fs::appendWhole(path, std::span(reinterpret_cast<const uint8_t*>(line.data()), line.size()), error)) {
        warnOnce(error);
        g_outbox.suspect = true;
        return;
    }
    fs::persistNow();  // the outbox grew: where storage must be asked for (the browser), ask
}

nlohmann::ordered_json base(const char* event) {
    nlohmann::ordered_json j;
    j["time"] = utcNow();
    j["session"] = Analytics::sessionId();
    j["event"] = event;
    return j;
}
}  // namespace

const std::string& Analytics::sessionId() {
    static const std::string id = makeSessionId();
    return id;
}

TornLineCut cutTornLastLine(const std::string& path) {
    TornLineCut result;
    const auto fail = [&](const char* what, int err) {
        result.ok = false;
        result.error = std::string(what) + " '" + path + "': " + std::strerror(err);
        return result;
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? result : fail("cannot open", errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
        // A device or a pipe has no end to look at (and /dev/full reads zeros forever).
        ::close(fd);
        return result;
    }
    // The last newline is near the end: read backwards a chunk at a time rather
    // than the whole outbox.
    const off_t size = st.st_size;
    off_t keep = 0;  // bytes up to and including the last newline
    char chunk[512];
    for (off_t end = size; end > 0 && keep == 0;) {
        const off_t begin = end > static_cast<off_t>(sizeof chunk) ? end - static_cast<off_t>(sizeof chunk) : 0;
        const auto want = static_cast<size_t>(end - begin);
        ssize_t n;
        do n = ::pread(fd, chunk, want, begin);
        while (n < 0 && errno == EINTR);
        if (n != static_cast<ssize_t>(want)) {
            const int err = n < 0 ? errno : EIO;
            ::close(fd);
            return fail("cannot read", err);
        }
        for (size_t i = want; i > 0; --i)
            if (chunk[i - 1] == '\n') {
                keep = begin + static_cast<off_t>(i);
                break;
            }
        end = begin;
    }
    ::close(fd);
    if (keep == size) return result;
    if (::truncate(path.c_str(), keep) != 0) return fail("cannot cut the unfinished last line of", errno);
    result.bytesCut = static_cast<size_t>(size - keep);
    return result;
}

std::string Analytics::outboxPath() {
    if (AppPaths::persistentDataPath.empty()) return {};
    return AppPaths::persistentDataPath + "/analytics.jsonl";
}

void Analytics::initialize() { append(base("init")); }

void Analytics::progressionEvent(ProgressionStatus status, std::string_view levelName, std::optional<int> score) {
    const char* ev = status == ProgressionStatus::Start ? "start" : status == ProgressionStatus::Complete ? "complete"
                                                                                                           : "fail";
    auto j = base(ev);
    j["level"] = std::string(levelName);
    if (score) j["score"] = *score;
    append(j);
}

}  // namespace eng
