// Feeds arbitrary bytes to the input-script parser as a --script file. Every
// input must end in a parsed script or a clean error: a refusal names the file
// and line and leaves no commands; an accepted script has its frames in order
// and finite positions, and feeding it frame by frame reaches Input without
// trouble. Anything else (a crash, a sanitizer report, an exception) is a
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
        last = c.frame;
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
