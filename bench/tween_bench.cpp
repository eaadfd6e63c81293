// Cost of one tween update (step 6) with 1,000 running tweens, and the heap
// allocations it makes, reported as the "allocs/update" counter (0 expected).
// The tweens loop without end, so every measured update is a steady one.
#include <benchmark/benchmark.h>

#include "alloc_counter.h"
#include "platform/base/log.h"
#include "platform/base/time.h"
#include "platform/scene/component.h"
#include "platform/scene/entity.h"
#include "platform/scene/world.h"
#include "platform/tween/tween.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kTweens = 1000;

class Gauge : public eng::Component {
public:
    float value = 0;
};

enum Kind { kMove, kAccessor, kSequence };

// 1,000 tweens of one kind: world positions, floats through accessors, or
// sequences of two scale tweens (500 sequences) with a leading rest.
void makeTweens(eng::World& world, Kind kind) {
    for (int i = 0; i < kTweens; ++i) {
        eng::Entity& e = world.createEntity("E");
        const float d = 0.5f + 0.001f * static_cast<float>(i);  // out of step, like a real scene
        switch (kind) {
            case kMove:
                eng::Tween::move(e, eng::Vec3(1, 2, 3), d).setLoops(-1, eng::LoopType::Yoyo);
                break;
            case kAccessor: {
                Gauge& g = e.addComponent<Gauge>();
                eng::Tween::to(g, [](Gauge& x) { return x.value; }, [](Gauge& x, float v) { x.value = v; }, 1.0f, d)
                    .setEase(eng::Ease::OutElastic, 1.3f, 0.2f)
                    .setLoops(-1, eng::LoopType::Yoyo)
                    .onUpdate([] {});
                break;
            }
            case kSequence:
                if (i % 2 == 0)
                    eng::Sequence::create()
                        .setDelay(0.1f)
                        .append(eng::Tween::scale(e, 1.1f, d))
                        .append(eng::Tween::scale(e, 1.0f, d))
                        .setLoops(-1);
                break;
        }
    }
}

void BM_TweenUpdate(benchmark::State& state) {
    eng::Debug::SetEchoToStderr(false);
    eng::World world;
    eng::TweenSystem& tweens = world.addSystem<eng::TweenSystem>();
    makeTweens(world, static_cast<Kind>(state.range(0)));
    // A few frames so that every tween has read its start value.
    for (int i = 0; i < 3; ++i) world.runFrame(kFrame);
    alloc_counter::start();
    long long updates = 0;
    for (auto _ : state) {
        tweens.afterTasks(eng::Time::deltaTime);
        ++updates;
    }
    const size_t allocs = alloc_counter::stop();
    state.counters["allocs/update"] = updates ? static_cast<double>(allocs) / static_cast<double>(updates) : 0.0;
    state.counters["tweens"] = kTweens;
    state.counters["active"] = static_cast<double>(tweens.activeCount());
    state.SetLabel(state.range(0) == kMove ? "move" : state.range(0) == kAccessor ? "accessor" : "sequence");
}
BENCHMARK(BM_TweenUpdate)->Arg(kMove)->Arg(kAccessor)->Arg(kSequence);

}  // namespace

BENCHMARK_MAIN();
