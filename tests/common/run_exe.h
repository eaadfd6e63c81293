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

// `before` goes ahead of the executable on the shell's command line, such as
// {"env", "-u", "DISPLAY"}.
inline ExeResult runGhostsweep(const std::vector<std::string>& args, const std::vector<std::string>& before = {}) {
    TempDir io;
    std::string cmd;
    for (const auto& b : before) cmd += shellQuote(b) + " ";
    cmd += shellQuote(GS_EXE);
    for (const auto& a : args) cmd += " " + shellQuote(a);
    cmd += " > " + shellQuote(io.file("out")) + " 2> " + shellQuote(io.file("err"));
    const int status = std::system(cmd.c_str());
    ExeResult r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readText(io.file("out"));
    r.err = readText(io.file("err"));
    return r;
}

}  // namespace gstest
