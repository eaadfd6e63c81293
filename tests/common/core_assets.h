#pragma once
// Points the asset store at tests/fixtures for the lifetime of the object, so
// that data files name fixtures as "core/templates/level_a.json", and puts the
// project's assets back afterwards with nothing cached from either.
#include <string>

#include "platform/scene/assets.h"

namespace gstest {

struct CoreFixtureAssets {
    CoreFixtureAssets() {
        eng::AssetStore::instance().clear();
        eng::AssetStore::instance().setRoot(GS_TEST_FIXTURES);
    }
    ~CoreFixtureAssets() {
        eng::AssetStore::instance().clear();
        eng::AssetStore::instance().setRoot(GS_ASSETS_DIR);
    }
    CoreFixtureAssets(const CoreFixtureAssets&) = delete;
    CoreFixtureAssets& operator=(const CoreFixtureAssets&) = delete;
};

}  // namespace gstest
