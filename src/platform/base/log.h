#pragma once
// The debug log: plain text lines on three channels. Each line goes to standard
// error as "<channel>: <text>", to the log file when one is open, and to any
// capture installed by tests.
#include <functional>
#include <string>
#include <string_view>

namespace eng {

enum class LogChannel { Info, Warning, Error };

const char* logChannelName(LogChannel c);

namespace Debug {
void Log(std::string_view text);
void LogWarning(std::string_view text);
void LogError(std::string_view text);
void Write(LogChannel channel, std::string_view text);

// Opens (appending) a file that receives every further line; false if it cannot be opened.
bool OpenLogFile(const std::string& path);
// Closes the log file; a failed close counts as a failed write (LogFileError).
void CloseLogFile();
// The first write to the log file that failed (a line, or the close), as
// `cannot write "FILE": <reason>`; empty while every line got there. After a
// failure the file receives no more lines (standard error and the capture still
// do). Opening a file starts afresh.
const std::string& LogFileError();
// Silences standard error (tests keep their output readable); the capture still runs.
void SetEchoToStderr(bool on);
// A capture sees every line after it is installed; pass an empty function to remove it.
// The text is valid only during the call.
using LogSink = std::function<void(LogChannel, std::string_view)>;
void SetCapture(LogSink sink);
}  // namespace Debug

}  // namespace eng
