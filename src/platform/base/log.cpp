#include "platform/base/log.h"

#include <cstdio>

namespace eng {

namespace {
FILE* g_logFile = nullptr;
bool g_echo = true;
Debug::LogSink g_capture;
}  // namespace

const char* logChannelName(LogChannel c) {
    switch (c) {
        case LogChannel::Info: return "info";
        case LogChannel::Warning: return "warning";
        case LogChannel::Error: return "error";
    }
    return "info";
}

namespace Debug {

void Write(LogChannel channel, std::string_view text) {
    const char* name = logChannelName(channel);
    const int len = static_cast<int>(text.size());
    if (g_echo) std::fprintf(stderr, "%s: %.*s\n", name, len, text.data());
    if (g_logFile) {
        std::fprintf(g_logFile, "%s: %.*s\n", name, len, text.data());
        std::fflush(g_logFile);
    }
    if (g_capture) g_capture(channel, text);
}

void Log(std::string_view text) { Write(LogChannel::Info, text); }
void LogWarning(std::string_view text) { Write(LogChannel::Warning, text); }
void LogError(std::string_view text) { Write(LogChannel::Error, text); }

bool OpenLogFile(const std::string& path) {
    CloseLogFile();
    g_logFile = std::fopen(path.c_str(), "a");
    return g_logFile != nullptr;
}

void CloseLogFile() {
    if (g_logFile) std::fclose(g_logFile);
    g_logFile = nullptr;
}

void SetEchoToStderr(bool on) { g_echo = on; }
void SetCapture(LogSink sink) { g_capture = std::move(sink); }

}  // namespace Debug
}  // namespace eng
