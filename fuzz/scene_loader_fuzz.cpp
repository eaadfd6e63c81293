// Feeds arbitrary bytes to the scene loader as a scene file. Every input must
// end in a built scene or a DataError; anything else (a crash, a sanitizer
// report, another exception) is a finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/game_types.h"
#include "platform/assets.h"
#include "platform/data_error.h"
#include "platform/engine_types.h"
#include "platform/log.h"
#include "platform/scene_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        eng::registerEngineTypes();
        gs::registerGameTypes();
        eng::AssetStore::instance().setRoot(GS_ASSETS_DIR);
        eng::Debug::SetEchoToStderr(false);
        return true;
    }();
    (void)ready;
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        eng::validateSceneText("fuzz.json", text);
    } catch (const eng::DataError&) {
    }
    return 0;
}
