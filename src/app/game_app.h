#pragma once
// Runs the game as the executable does: sets up paths, registers types, opens
// the window (or the offscreen surface of a headless run that asks for
// screenshots), loads the first scene (a data error stops here, before the
// first frame), runs the frame loop and quits the way a closed window does
// (destruction hooks run).
#include "app/command_line.h"

namespace gs {

// Exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitDataError = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitIoError = 3;
inline constexpr int kExitGraphicsError = 4;  // no window or GL context, or no shaders

int runGame(const Options& options);
// Entry used by main(): parses the command line, then runs.
int gameMain(int argc, const char* const* argv);

}  // namespace gs
