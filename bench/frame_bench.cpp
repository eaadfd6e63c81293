// Cost of one frame: scene 0 as shipped, and a world of 10,000 components
// with frame and physics-step hooks. Heap allocations per frame are reported
// as the "allocs/frame" counter.
#include <benchmark/benchmark.h>

#include <memory>

#include "alloc_counter.h"
#include "app/game_types.h"
#include "platform/base/log.h"
#include "platform/engine/engine_types.h"
#include "platform/input/input.h"
#include "platform/io/app_paths.h"
#include "platform/scene/assets.h"
#include "platform/scene/world.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void setUp() {
    static bool once = false;
    if (once) return;
    once = true;
    eng::registerEngineTypes();
    gs::registerGameTypes();
    eng::AssetStore::instance().setRoot(GS_ASSETS_DIR);
    eng::AppPaths::persistentDataPath = "/tmp/ghostsweep-bench";
    eng::Debug::SetEchoToStderr(false);
}

void runFrames(benchmark::State& state, eng::World& world) {
    for (int i = 0; i < 30; ++i) world.runFrame(kFrame);
    alloc_counter::start();
    long long frames = 0;
    for (auto _ : state) {
        eng::Input::beginFrame();
        world.runFrame(kFrame);
        ++frames;
    }
    const size_t allocs = alloc_counter::stop();
    state.counters["allocs/frame"] = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0.0;
}

void BM_SceneZeroFrame(benchmark::State& state) {
    setUp();
    eng::World world;
    world.setSceneList({"scenes/main.json"});
    world.loadSceneNow(0);
    runFrames(state, world);
}
BENCHMARK(BM_SceneZeroFrame);

// A component with a little work in both hooks, so the walk itself is measured.
class Spinner : public eng::Component {
public:
    void Update() override { angle += 1.0f; }
    void FixedUpdate() override { velocity *= 0.99f; }
    float angle = 0, velocity = 1;
};

void BM_HookComponentsFrame(benchmark::State& state) {
    setUp();
    eng::World world;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) world.createEntity("Spinner").addComponent<Spinner>();
    runFrames(state, world);
    state.counters["components"] = count;
}
BENCHMARK(BM_HookComponentsFrame)->Arg(1000)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
