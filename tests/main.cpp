// Test entry: registers every component and asset type once and points the
// asset store at the project's assets, as the game does at start-up.
#include <gtest/gtest.h>

#include "app/game_types.h"
#include "platform/base/log.h"
#include "platform/engine/engine_types.h"
#include "platform/io/app_paths.h"
#include "platform/scene/assets.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    eng::registerEngineTypes();
    gs::registerGameTypes();
    eng::AssetStore::instance().setRoot(GS_ASSETS_DIR);
    eng::AppPaths::assetsPath = GS_ASSETS_DIR;
    // Keep test output readable; tests that check log lines install a capture.
    eng::Debug::SetEchoToStderr(false);
    return RUN_ALL_TESTS();
}
