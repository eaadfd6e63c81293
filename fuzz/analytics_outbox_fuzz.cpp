// Feeds arbitrary bytes to the analytics outbox's repair as the content of an
// outbox file. Afterwards the file must hold exactly the input's whole lines
// (everything up to its last newline, nothing else), the cut must say how much
// went, and a second repair must find nothing to cut: that catches a backwards
// scan that loses its place at a piece's edge, and a repair that leaves a line
// the next event would run on from.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io/analytics.h"
#include "platform/io/file_system.h"

namespace {
// One file per process: libFuzzer's -jobs runs several of these side by side.
const std::string& outboxPath() {
    static const std::string path = [] {
        // Memory-backed when the machine has it: every input is written to disk
        // and cut, and a journaling file system makes that a hundred times slower.
        const char* tmp = std::getenv("TMPDIR");
        const std::string base = tmp && tmp[0] ? tmp : ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string dir = base + "/analytics_outbox_fuzz-XXXXXX";
        if (!::mkdtemp(dir.data())) std::abort();
        static std::string cleanup;
        cleanup = dir;
        std::atexit([] {
            ::unlink((cleanup + "/analytics.jsonl").c_str());
            ::rmdir(cleanup.c_str());
        });
        return dir + "/analytics.jsonl";
    }();
    return path;
}

std::string contents(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!eng::fs::readAll(path, bytes, error)) std::abort();
    return {bytes.begin(), bytes.end()};
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = outboxPath();
    std::string error;
    if (!eng::fs::writeFile(path, std::span(data, size), error)) std::abort();

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t lastNewline = input.rfind('\n');
    const size_t whole = lastNewline == std::string_view::npos ? 0 : lastNewline + 1;

    const eng::TornLineCut first = eng::cutTornLastLine(path);
    if (!first.ok || first.bytesCut != size - whole) std::abort();
    if (contents(path) != input.substr(0, whole)) std::abort();

    const eng::TornLineCut again = eng::cutTornLastLine(path);
    if (!again.ok || again.bytesCut != 0 || contents(path) != input.substr(0, whole)) std::abort();
    return 0;
}
