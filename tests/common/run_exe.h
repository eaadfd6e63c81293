#pragma once
// Runs the ghostsweep executable with arguments and collects its exit code and output.
#include <sys/wait.h>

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

// Runs `exe` (a copy of the game, say) with `args`.
inline ExeResult runProgram(const std::string& exe, const std::vector<std::string>& args) {
    TempDir io;
    std::string cmd = shellQuote(exe);
    for (const auto& a : args) cmd += " " + shellQuote(a);
    cmd += " > " + shellQuote(io.file("out")) + " 2> " + shellQuote(io.file("err"));
    const int status = std::system(cmd.c_str());
    ExeResult r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readText(io.file("out"));
    r.err = readText(io.file("err"));
    return r;
}

inline ExeResult runGhostsweep(const std::vector<std::string>& args) { return runProgram(GS_EXE, args); }

}  // namespace gstest
