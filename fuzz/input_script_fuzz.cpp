// Feeds arbitrary bytes to the input-script parser as a --script file. Every
// input must end in a parsed script or a clean error: a refusal names the file
// and line and leaves no commands; an accepted script has its frames in order,
// finite positions and frame times above 0 and at most 0.1 s, every command
// written back reads as itself, and feeding it frame by frame reaches Input
// without trouble. Anything else (a crash, a sanitizer report, an exception) is a
// finding.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/input/input.h"
#include "platform/input/input_script.h"

namespace {
struct IgnorePauses final : eng::InputSource::PauseListener {
    void applicationPause(bool) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    eng::InputScript script;
    std::string error;
    if (!script.parse(text, "fuzz.txt", error)) {
        if (error.rfind("fuzz.txt:", 0) != 0 || !script.commands().empty()) std::abort();
        return 0;
    }
    long long last = 0;
    for (const eng::ScriptCommand& c : script.commands()) {
        if (c.frame < last || c.line < 1 || !std::isfinite(c.position.x) || !std::isfinite(c.position.y))
            std::abort();
        if (c.kind == eng::ScriptCommand::Kind::FrameTime &&
            !(c.seconds > 0.0f && c.seconds <= eng::kMaxScriptFrameTime))
            std::abort();
        last = c.frame;
        // A recording writes commands this way: each must read back as itself.
        char line[96];
        const size_t n = eng::formatScriptCommand(c, line, sizeof line);
        eng::InputScript back;
        if (!back.parse(std::string(line, n), "back.txt", error) || back.commands().size() != 1) std::abort();
        const eng::ScriptCommand& b = back.commands()[0];
        if (b.frame != c.frame || b.kind != c.kind || b.position != c.position || b.key != c.key ||
            b.seconds != c.seconds)
            std::abort();
    }
    eng::Input::reset();
    IgnorePauses pauses;
    for (const eng::ScriptCommand& c : script.commands()) {
        script.feed(c.frame, pauses);
        eng::Input::beginFrame();
    }
    eng::Input::reset();
    return 0;
}
