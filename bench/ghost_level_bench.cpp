// Cost of a whole frame of scene 0 with N ghosts hovering in the room
// (N = 0, 10, 100, 1,000), while a finger walks the character round a slow
// circle on the joystick, so that the vacuum keeps searching and pulls, sucks
// and now and then catches the ghosts ahead of it; and the cost of the
// vacuum's physics step alone among 1,000 ghosts.
//
// The ghosts are copies of templates/ghost.json with a Ghost of the common
// rarity, as a level template places them, spread evenly over the room on
// storeys of at most 400 (1 unit up from the floor, then 2, then 3). They are
// counted among the level's own ghosts, so no catch completes the level. The
// vacuum's tank is made large enough never to fill, so it searches in every
// step (a full tank searches nothing, which would measure the wrong frame).
//
// A frame is World::runFrame at 1/60 s. Catches change the level, so the
// measured frames come in laps: scene 0 is built again (not timed), its
// ghosts are left 2.5 s to fall asleep on their springs (the finger goes down
// and starts its circle at 1.5 s), and then 6 s of walking are timed. Every
// lap is the same run.
//
// Counters:
//   allocs/frame    heap allocations (operator new) in frames where no catch
//                   began or ended, nor in the frame before: hovering, pulled
//                   and sucked ghosts
//   allocs/catch    allocations of the other frames, per catch (the shrink,
//                   the capsule and its pop-in are made then). Entities and
//                   components come from block pools (platform/base/block_pool.h):
//                   one made in a block freed earlier, or cut from a chunk the
//                   pool already holds, is no heap allocation; a new 64 KiB
//                   chunk is one. What they own (names, lists) still counts.
//   catches/lap     catches begun per lap (6 s) of walking
//   in reach        ghosts whose own collider the vacuum's sphere finds
//   pulled          ghosts in the cone that no obstacle hides (visibleTargets)
//   awake           ghost bodies not asleep
// The last three are means over samples taken every 30 frames.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "alloc_counter.h"
#include "app/game_types.h"
#include "catching/ghost.h"
#include "catching/ghost_sucker.h"
#include "catching/rarity_data.h"
#include "core/level_info.h"
#include "platform/base/application.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/base/screen.h"
#include "platform/engine/engine_types.h"
#include "platform/input/input.h"
#include "platform/io/app_paths.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/assets.h"
#include "platform/scene/entity.h"
#include "platform/scene/world.h"

namespace {

using eng::Vec2;
using eng::Vec3;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kSettleFrames = 150;  // bodies sleep after 2 s at rest
constexpr int kTouchFrame = 90;     // the level starts in an untimed frame
constexpr int kLapFrames = 360;     // one turn of the finger
constexpr int kSampleEvery = 30;
// The finger: down in the lower half of the screen, then round a circle of
// 20 pixels (about a third of the stick's range: full walking speed).
const Vec2 kTouch{270, 300};
constexpr float kFingerRadius = 20;

void setUp() {
    static bool once = false;
    if (once) return;
    once = true;
    eng::registerEngineTypes();
    gs::registerGameTypes();
    eng::AssetStore::instance().setRoot(GS_ASSETS_DIR);
    eng::AppPaths::persistentDataPath = "/tmp/ghostsweep-bench";
    eng::Debug::SetEchoToStderr(false);
    eng::Application::isPlaying = true;
    eng::Screen::width = 540;
    eng::Screen::height = 960;
}

// Scene 0 with `count` more ghosts in its level.
struct GhostLevel {
    std::unique_ptr<eng::World> world;
    gs::GhostSucker* sucker = nullptr;
    std::vector<eng::Ref<gs::Ghost>> ghosts;
    std::vector<eng::Collider*> overlaps;
    int frame = 0;

    explicit GhostLevel(int count) {
        eng::Input::reset();
        eng::Random::seed(1234);
        world = std::make_unique<eng::World>();
        world->setSceneList({"scenes/main.json"});
        world->loadSceneNow(0);
        // The level template is spawned in a start hook.
        step();
        gs::LevelInfo* level = gs::LevelInfo::Instance.get();
        eng::Entity* holder = world->findEntity("Level/Ghosts");
        const eng::Template tmpl = eng::AssetStore::instance().loadTemplate("templates/ghost.json");
        const auto rarity = eng::AssetStore::instance().loadAsset<gs::RarityData>("design/rarities/common.json");
        const int storeys = (count + 399) / 400;
        const int perStorey = storeys ? (count + storeys - 1) / storeys : 0;
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(perStorey))));
        const float cell = side ? 22.0f / float(side) : 0;
        ghosts.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            const int k = i % perStorey;
            const Vec3 at(-11 + cell * (float(k % side) + 0.5f), 1 + float(i / perStorey), -11 + cell * (float(k / side) + 0.5f));
            eng::Entity& e = world->instantiate(tmpl, at, eng::quatFromEuler({0, 180, 0}), holder);
            gs::Ghost& g = e.addComponent<gs::Ghost>();
            g.SetRarity(rarity);
            ghosts.push_back(eng::Ref<gs::Ghost>(&g));
            if (level) {
                level->ghosts.push_back(ghosts.back());
                level->GhostsAmount += 1;
            }
        }
        overlaps.reserve(2048);
        sucker = world->findObjectOfType<gs::GhostSucker>();
        while (frame < kSettleFrames) {
            if (frame == kTouchFrame) {
                // Past the vacuum's start task, which sets the capacity.
                if (sucker) sucker->tankCapacity = 1 << 20;
                eng::Input::pointerDown(kTouch);
            }
            step();
        }
    }

    // One frame with the finger's move of this frame.
    void step() {
        if (frame > kTouchFrame) {
            const float a = 6.2831853f * float(frame - kTouchFrame) / float(kLapFrames);
            eng::Input::pointerMove(kTouch + kFingerRadius * Vec2(std::sin(a), std::cos(a)));
        }
        eng::Input::beginFrame();
        world->runFrame(kFrame);
        ++frame;
    }

    int inReach() {
        const eng::Entity* nozzle = sucker ? sucker->mouthSuckTransform.get() : nullptr;
        if (!nozzle) return 0;
        eng::Physics::OverlapSphere(nozzle->position(), sucker->suckRadius, eng::LayerMask::All(), overlaps);
        int n = 0;
        for (eng::Collider* c : overlaps) n += c->entity().getComponent<gs::Ghost>() ? 1 : 0;
        overlaps.clear();
        return n;
    }
    int awake() const {
        int n = 0;
        for (const auto& g : ghosts)
            if (const gs::Ghost* ghost = g.get())
                if (const eng::Rigidbody* rb = ghost->rb.get()) n += rb->IsSleeping() ? 0 : 1;
        return n;
    }
    int catchCount() const { return sucker ? sucker->GhostsCaught() + sucker->ghostsInBackpack : 0; }
};

void BM_GhostLevelFrame(benchmark::State& state) {
    setUp();
    const int count = static_cast<int>(state.range(0));
    std::unique_ptr<GhostLevel> level;
    size_t quietAllocs = 0, catchAllocs = 0;
    long long quietFrames = 0, frames = 0;
    int catches = 0, lapFrame = kLapFrames, catchWindow = 0;
    double reach = 0, pulled = 0, awake = 0;
    long long samples = 0;
    for (auto _ : state) {
        if (lapFrame == kLapFrames) {
            state.PauseTiming();
            level.reset();
            level = std::make_unique<GhostLevel>(count);
            lapFrame = 0;
            catchWindow = 0;
            state.ResumeTiming();
        }
        const int before = level->catchCount();
        const int caughtBefore = level->sucker ? level->sucker->GhostsCaught() : 0;
        alloc_counter::start();
        level->step();
        const size_t allocs = alloc_counter::stop();
        // A catch allocates in the frame it begins, the frame it ends and the
        // next, in which the capsule made for it starts.
        if (level->catchCount() != before) catchWindow = 2;
        if (catchWindow > 0) {
            catchAllocs += allocs;
            --catchWindow;
        } else {
            quietAllocs += allocs;
            ++quietFrames;
        }
        if (level->sucker) catches += std::max(0, level->sucker->GhostsCaught() - caughtBefore);
        ++frames;
        if (++lapFrame % kSampleEvery == 0) {
            state.PauseTiming();
            reach += level->inReach();
            pulled += level->sucker ? double(level->sucker->visibleTargets.size()) : 0;
            awake += level->awake();
            ++samples;
            state.ResumeTiming();
        }
    }
    level.reset();
    const double s = samples ? double(samples) : 1;
    state.counters["ghosts"] = count;
    state.counters["allocs/frame"] = quietFrames ? double(quietAllocs) / double(quietFrames) : 0;
    state.counters["allocs/catch"] = catches ? double(catchAllocs) / double(catches) : 0;
    // Per 6 s of walking: the last lap is cut short wherever the timing stops.
    state.counters["catches/lap"] = frames ? double(catches) * kLapFrames / double(frames) : 0;
    state.counters["in reach"] = reach / s;
    state.counters["pulled"] = pulled / s;
    state.counters["awake"] = awake / s;
}
BENCHMARK(BM_GhostLevelFrame)->ArgName("ghosts")->Arg(0)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The vacuum's physics step alone (release, search, pulls) among 1,000
// ghosts, a second into the walk, with the crowd in front of the nozzle.
// No physics step runs between calls, so the same ghosts are found each time.
void BM_VacuumStep(benchmark::State& state) {
    setUp();
    GhostLevel level(1000);
    for (int i = 0; i < 60; ++i) level.step();
    if (!level.sucker) {
        state.SkipWithError("scene 0 has no GhostSucker");
        return;
    }
    alloc_counter::start();
    long long steps = 0;
    for (auto _ : state) {
        level.sucker->FixedUpdate();
        ++steps;
    }
    const size_t allocs = alloc_counter::stop();
    state.counters["allocs/step"] = steps ? double(allocs) / double(steps) : 0;
    state.counters["in reach"] = level.inReach();
    state.counters["pulled"] = double(level.sucker->visibleTargets.size());
}
BENCHMARK(BM_VacuumStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
