#include "platform/base/log.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace eng {

namespace {
// The log file is written without a stdio buffer: each line is one write that
// reaches the kernel at once (as a flush after every line did), and its result
// says whether the line got there.
int g_logFd = -1;
std::string g_logPath;
std::string g_logError;
bool g_echo = true;
Debug::LogSink g_capture;

// Writes every piece, retrying on interruption and short writes; false with
// `err` set when a write fails.
bool writeAll(int fd, iovec* parts, int count, int& err) {
    while (count > 0) {
        const ssize_t n = ::writev(fd, parts, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            err = n < 0 ? errno : EIO;
            return false;
        }
        auto left = static_cast<size_t>(n);
        while (count > 0 && left >= parts->iov_len) {
            left -= parts->iov_len;
            ++parts;
            --count;
        }
        if (count > 0) {
            parts->iov_base = static_cast<char*>(parts->iov_base) + left;
            parts->iov_len -= left;
        }
    }
    return true;
}

// The first failure is the one worth reporting; the file gets no more lines,
// so one full disk is one report and no log with holes in it.
void logFileFailed(int err) {
    if (g_logError.empty()) g_logError = "cannot write \"" + g_logPath + "\": " + std::strerror(err);
    if (g_logFd >= 0) ::close(g_logFd);
    g_logFd = -1;
}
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
    if (g_logFd >= 0) {
        char separator[] = ": ";
        char newline[] = "\n";
        iovec parts[] = {{const_cast<char*>(name), std::strlen(name)},
                         {separator, 2},
                         {const_cast<char*>(text.data()), text.size()},
                         {newline, 1}};
        if (int err = 0; !writeAll(g_logFd, parts, 4, err)) logFileFailed(err);
    }
    if (g_capture) g_capture(channel, text);
}

void Log(std::string_view text) { Write(LogChannel::Info, text); }
void LogWarning(std::string_view text) { Write(LogChannel::Warning, text); }
void LogError(std::string_view text) { Write(LogChannel::Error, text); }

bool OpenLogFile(const std::string& path) {
    CloseLogFile();
    g_logError.clear();
    g_logPath = path;
    g_logFd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    return g_logFd >= 0;
}

void CloseLogFile() {
    if (g_logFd < 0) return;
    const int fd = g_logFd;
    g_logFd = -1;
    // close() can report a delayed write error (e.g. on network file systems).
    if (::close(fd) != 0) logFileFailed(errno);
}

const std::string& LogFileError() { return g_logError; }

void SetEchoToStderr(bool on) { g_echo = on; }
void SetCapture(LogSink sink) { g_capture = std::move(sink); }

}  // namespace Debug
}  // namespace eng
