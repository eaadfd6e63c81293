#pragma once
// A world with the game's data directory in a temporary folder, for tests that
// load scenes and step frames with the headless frame time.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/log_capture.h"
#include "common/temp_dir.h"
#include "platform/base/application.h"
#include "platform/base/random.h"
#include "platform/input/input.h"
#include "platform/io/app_paths.h"
#include "platform/scene/world.h"

namespace gstest {

inline constexpr float kFrameTime = 1.0f / 60.0f;

class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        eng::AppPaths::persistentDataPath = data.path();
        eng::Application::isPlaying = true;
        eng::Input::reset();
        eng::Random::seed(1234);
    }
    void TearDown() override {
        world.reset();
        eng::Application::isPlaying = false;
    }

    // A new world (the old one shuts down first, running its destruction hooks).
    eng::World& newWorld() {
        world.reset();
        world = std::make_unique<eng::World>();
        return *world;
    }
    // Loads a scene file (under assets/) as scene 0.
    eng::World& loadScene(const std::string& file) {
        eng::World& w = newWorld();
        w.setSceneList({file});
        w.loadSceneNow(0);
        return w;
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            eng::Input::beginFrame();
            world->runFrame(kFrameTime);
        }
    }
    // Ends the run as quitting does.
    void quit() { world.reset(); }

    TempDir data;
    LogCapture log;
    std::unique_ptr<eng::World> world;
};

}  // namespace gstest
