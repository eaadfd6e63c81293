#pragma once
// Runs the ghostsweep executable with arguments and collects its exit code and output.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/temp_dir.h"

namespace gstest {

struct ExeResult {
    int code = -1;
    std::string out;
    std::string err;
};

inline std::string shellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream b;
    b << in.rdbuf();
    return b.str();
}

// How the child runs. `before` goes ahead of the executable on the shell's
// command line, such as {"env", "-u", "DISPLAY"}. With a file-size limit, every
// file the run writes (its standard output and error included) stops growing at
// that many bytes, as on a full disk; SIGXFSZ is ignored, so a write past the
// limit fails with EFBIG instead of killing the run.
struct ExeLimits {
    long long fileSizeBytes = -1;  // -1: no limit
};

// Runs `exe` (the built game, or a copy of it) with `args`.
inline ExeResult runProgram(const std::string& exe, const std::vector<std::string>& args,
                            const std::vector<std::string>& before = {}, const ExeLimits& limits = {}) {
    TempDir io;
    std::string cmd;
    for (const auto& b : before) cmd += shellQuote(b) + " ";
    cmd += shellQuote(exe);
    for (const auto& a : args) cmd += " " + shellQuote(a);
    cmd += " > " + shellQuote(io.file("out")) + " 2> " + shellQuote(io.file("err"));
    int status = -1;
    if (limits.fileSizeBytes < 0) {
        status = std::system(cmd.c_str());
    } else {
        // Limits and ignored signals are inherited through exec, by the shell and the game.
        const pid_t pid = ::fork();
        if (pid == 0) {
            const rlimit limit{static_cast<rlim_t>(limits.fileSizeBytes), static_cast<rlim_t>(limits.fileSizeBytes)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ::signal(SIGXFSZ, SIG_IGN);
            ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (pid > 0) ::waitpid(pid, &status, 0);
    }
    ExeResult r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readText(io.file("out"));
    r.err = readText(io.file("err"));
    return r;
}

inline ExeResult runGhostsweep(const std::vector<std::string>& args, const std::vector<std::string>& before = {}) {
    return runProgram(GS_EXE, args, before);
}
inline ExeResult runGhostsweep(const std::vector<std::string>& args, const ExeLimits& limits) {
    return runProgram(GS_EXE, args, {}, limits);
}

}  // namespace gstest
