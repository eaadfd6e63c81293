#include "platform/io/analytics.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>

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

bool g_warned = false;

void append(const nlohmann::ordered_json& record) {
    const std::string path = Analytics::outboxPath();
    if (path.empty()) return;
    FILE* f = std::fopen(path.c_str(), "a");
    if (!f) {
        if (!g_warned) Debug::LogWarning("analytics: cannot write " + path);
        g_warned = true;
        return;
    }
    const std::string line = record.dump() + "\n";
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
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
