// Feeds arbitrary bytes to the scene loader as a scene file. Every input must
// end in a built scene or a DataError; anything else (a crash, a sanitizer
// report, another exception) is a finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/game_types.h"
#include "platform/base/log.h"
#include "platform/engine/engine_types.h"
#include "platform/scene/assets.h"
#include "platform/scene/data_error.h"
#include "platform/scene/scene_loader.h"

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
