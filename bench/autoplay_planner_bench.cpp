// Cost of the autoplay player's map on a room the size of the seventh level
// (26 x 26, walled, its two dividers and 21 blocks where that level has
// them, the hook at (2, -2.5)): laying the map out, which happens once a
// level; a plan across the room round the blocks, made when the goal
// changes; and a ghost's cost in rope, worked out once per cell it hovers in.
//
// Counters:
//   allocs/plan     heap allocations (operator new) per plan, after the map
//                   is laid out (the walk's frames may allocate nothing)
//   waypoints       the planned walk's corners
#include <benchmark/benchmark.h>

#include <vector>

#include "alloc_counter.h"
#include "autoplay/path_planner.h"

namespace {

using eng::Vec2;

gs::GroundBox Box(Vec2 centre, Vec2 size, bool hidesGhosts) {
    return {centre - 0.5f * size, centre + 0.5f * size, hidesGhosts, true};
}

std::vector<gs::GroundBox> Room() {
    std::vector<gs::GroundBox> out{
        Box({0, 13}, {26, 0.5f}, false),   Box({0, -13}, {26, 0.5f}, false),
        Box({13, 0}, {0.5f, 26}, false),   Box({-13, 0}, {0.5f, 26}, false),
        Box({-6, 5}, {8, 0.5f}, true),     Box({8, 6}, {0.5f, 7}, true),
    };
    const Vec2 blocks[][2] = {
        {{9.1f, -9.8f}, {1.4f, 0.7f}}, {{-7.4f, -10.9f}, {1.4f, 0.7f}}, {{0.2f, 9.2f}, {0.7f, 1.4f}},
        {{-6.5f, -1.1f}, {1.4f, 0.7f}}, {{6.5f, 7.2f}, {0.7f, 1.4f}},   {{-4.7f, -10.6f}, {1.4f, 0.7f}},
        {{-9.8f, 0.2f}, {1.4f, 0.7f}},  {{8.0f, 1.0f}, {1.4f, 0.7f}},   {{4.6f, -8.8f}, {0.7f, 1.4f}},
        {{9.9f, -6.0f}, {1.4f, 0.7f}},  {{2.3f, -10.6f}, {0.7f, 1.4f}}, {{-7.4f, 0.9f}, {1.4f, 0.7f}},
        {{10.6f, 2.9f}, {1.4f, 0.7f}},  {{-3.6f, 10.2f}, {1.2f, 1.2f}}, {{-9.3f, 9.2f}, {2, 1}},
        {{-10.0f, -3.9f}, {1.2f, 1.2f}}, {{5.3f, 10.5f}, {2.4f, 0.8f}}, {{-6.2f, 7.2f}, {1.5f, 1.5f}},
        {{-10.5f, -9.2f}, {1.2f, 1.2f}}, {{10.6f, 9.0f}, {0.8f, 2.4f}}, {{10.3f, 5.5f}, {1, 2}},
    };
    for (const auto& b : blocks) out.push_back(Box(b[0], b[1], true));
    return out;
}

constexpr Vec2 kHook{2, -2.5f};
constexpr float kClearance = 0.55f;

void BM_LayOutTheMap(benchmark::State& state) {
    const std::vector<gs::GroundBox> room = Room();
    gs::PathPlanner planner;
    for (auto _ : state) {
        planner.Build(room, kClearance, kHook);
        benchmark::DoNotOptimize(planner.RopeTo({-9, 9}));
    }
}
BENCHMARK(BM_LayOutTheMap)->Unit(benchmark::kMillisecond);

// From beside the hook to behind the first divider, far corner.
void BM_PlanAcrossTheRoom(benchmark::State& state) {
    gs::PathPlanner planner;
    planner.Build(Room(), kClearance, kHook);
    std::vector<Vec2> path;
    path.reserve(512);
    size_t allocations = 0, plans = 0, corners = 0;
    for (auto _ : state) {
        alloc_counter::start();
        benchmark::DoNotOptimize(
            planner.Plan({2, -1.5f}, {-8, 8}, gs::PathPlanner::kCatchReach, true, gs::PathPlanner::kUnreachable, path));
        allocations += alloc_counter::stop();
        ++plans;
        corners = path.size();
    }
    state.counters["allocs/plan"] = static_cast<double>(allocations) / static_cast<double>(plans);
    state.counters["waypoints"] = static_cast<double>(corners);
}
BENCHMARK(BM_PlanAcrossTheRoom)->Unit(benchmark::kMicrosecond);

// A ghost's first look-up in a cell (the map laid out again between, so
// that no answer is kept; that time is left out).
void BM_RopeToCatchAGhost(benchmark::State& state) {
    const std::vector<gs::GroundBox> room = Room();
    gs::PathPlanner planner;
    for (auto _ : state) {
        state.PauseTiming();
        planner.Build(room, kClearance, kHook);
        state.ResumeTiming();
        benchmark::DoNotOptimize(planner.RopeToCatch({-6.4f, 2.6f}));
    }
}
// Each iteration lays the map out again untimed, so a fixed count keeps the run short.
BENCHMARK(BM_RopeToCatchAGhost)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
