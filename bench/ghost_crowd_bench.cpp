// Cost of one frame (one 0.02 s fixed step with every hook) of a crowd of N
// hovering ghosts, N = 10, 100, 1,000: each a dynamic body without gravity,
// drag 1.5, a solid sphere and a trigger sphere on a child, pulled every step
// by a spring towards its rest point. That is one collider more, and a solid
// one, than a level's ghost has (templates/ghost.json: one trigger sphere),
// so the physics' cost per resting body shows through. One searcher
// does what the vacuum will do each step: a sphere overlap of radius 6 among
// the ghosts, then a ray to each collider found against the obstacles (a
// ground and four walls). "few" puts the searcher at the crowd's edge, with a
// handful in reach; "many" in its middle.
//
// The crowd has settled (at rest on its springs) before timing starts. A second set,
// "Awake", nudges every ghost every step, so that none sleeps: the cost when a
// level's ghosts are all stirred up.
//
// Counters: "allocs/step" (operator new), "bullet allocs/step", "in reach"
// (colliders the overlap found in the last step), "sleeping" (bodies).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "alloc_counter.h"
#include "platform/base/log.h"
#include "platform/base/time.h"
#include "platform/engine/engine_types.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/scene/entity.h"
#include "platform/scene/world.h"

namespace {

using eng::Vec3;

constexpr float kStep = 0.02f;
constexpr int kGhostLayer = 1;
constexpr int kObstacleLayer = 2;

void setUp() {
    static bool once = false;
    if (once) return;
    once = true;
    eng::registerEngineTypes();
    eng::Debug::SetEchoToStderr(false);
    eng::Time::fixedDeltaTime = kStep;
    eng::Time::timeScale = 1;
}

// The ghost's hover: a spring towards its rest point every physics step.
class Hover : public eng::Component {
public:
    Vec3 rest{0};
    bool nudge = false;  // push a little every step, so that it never sleeps
    int steps = 0;
    void FixedUpdate() override {
        eng::Rigidbody* rb = getComponent<eng::Rigidbody>();
        rb->AddForce(20.0f * (rest - entity().position()));
        if (nudge) rb->AddForce(Vec3(std::sin(float(++steps) * 0.7f), 0, 0));
    }
};

// The vacuum's search: who is in reach, and which of them it can see.
class Searcher : public eng::Component {
public:
    std::vector<eng::Collider*> found;
    int inReach = 0;
    int visible = 0;
    void FixedUpdate() override {
        const Vec3 from = entity().position();
        inReach = eng::Physics::OverlapSphere(from, 6, eng::LayerMask::Layer(kGhostLayer), found);
        visible = 0;
        for (eng::Collider* c : found) {
            const Vec3 to = c->entity().position() - from;
            const float d = glm::length(to);
            if (!eng::Physics::Raycast(from, to, d, eng::LayerMask::Layer(kObstacleLayer))) ++visible;
        }
    }
};

eng::Entity& place(eng::World& w, const char* name, Vec3 at, eng::Entity* parent = nullptr) {
    eng::Entity& e = w.createEntity(name);
    if (parent) e.setParent(parent, false);
    e.setLocalPosition(at);
    return e;
}

struct Crowd {
    eng::World world;
    Searcher* searcher = nullptr;
    std::vector<eng::Rigidbody*> bodies;

    Crowd(int ghosts, bool many, bool awake) {
        auto obstacle = [&](Vec3 at, Vec3 size) {
            eng::Entity& e = place(world, "Obstacle", at);
            e.setLayer(kObstacleLayer);
            e.addComponent<eng::BoxCollider>().size = size;
        };
        obstacle(Vec3(0, -0.5f, 0), Vec3(80, 1, 80));
        for (int side = 0; side < 4; ++side) {
            const float a = float(side) * 1.5707964f;
            obstacle(Vec3(std::sin(a) * 32, 2, std::cos(a) * 32), side % 2 ? Vec3(0.5f, 4, 64) : Vec3(64, 4, 0.5f));
        }
        // Ghosts in a grid of 1.5-unit cells, 20 by 20 a storey.
        for (int i = 0; i < ghosts; ++i) {
            const Vec3 at(float(i % 20) * 1.5f - 14.25f, 1.5f + 1.5f * float(i / 400), float((i / 20) % 20) * 1.5f - 14.25f);
            eng::Entity& ghost = place(world, "Ghost", at);
            ghost.setLayer(kGhostLayer);
            auto& rb = ghost.addComponent<eng::Rigidbody>();
            rb.mass = 1;
            rb.drag = 1.5f;
            rb.useGravity = false;
            ghost.addComponent<eng::SphereCollider>().radius = 0.4f;
            auto& hover = ghost.addComponent<Hover>();
            // Placed a little off its rest point: it settles there on its
            // spring, which then pulls by almost nothing every step.
            hover.rest = at + Vec3(0, 0.05f, 0);
            hover.nudge = awake;
            eng::Entity& catchZone = place(world, "CatchZone", Vec3(0), &ghost);
            catchZone.setLayer(kGhostLayer);
            auto& zone = catchZone.addComponent<eng::SphereCollider>();
            zone.radius = 0.6f;
            zone.isTrigger = true;
            bodies.push_back(&rb);
        }
        // Over the first rows of the first storey, or off its corner.
        const Vec3 at = many ? Vec3(-8.25f, 1.5f, -12) : Vec3(-17, 1.5f, -17);
        searcher = &place(world, "Searcher", at).addComponent<Searcher>();
        searcher->found.reserve(1024);
    }
};

void crowdStep(benchmark::State& state, bool awake) {
    setUp();
    Crowd crowd(static_cast<int>(state.range(0)), state.range(1) != 0, awake);
    for (int i = 0; i < 1000; ++i) crowd.world.runFrame(kStep);  // settle: at rest, asleep (about 10 s)
    const size_t bulletBefore = eng::Physics::libraryAllocationCount();
    alloc_counter::start();
    long long steps = 0;
    for (auto _ : state) {
        crowd.world.runFrame(kStep);
        ++steps;
    }
    const size_t allocs = alloc_counter::stop();
    const double n = steps ? static_cast<double>(steps) : 1.0;
    int sleeping = 0;
    for (eng::Rigidbody* rb : crowd.bodies) sleeping += rb->IsSleeping() ? 1 : 0;
    state.counters["allocs/step"] = static_cast<double>(allocs) / n;
    state.counters["bullet allocs/step"] =
        static_cast<double>(eng::Physics::libraryAllocationCount() - bulletBefore) / n;
    state.counters["in reach"] = crowd.searcher->inReach;
    state.counters["sleeping"] = sleeping;
}

void BM_GhostCrowdStep(benchmark::State& state) { crowdStep(state, false); }
BENCHMARK(BM_GhostCrowdStep)->ArgNames({"ghosts", "many"})->ArgsProduct({{10, 100, 1000}, {0, 1}});

void BM_GhostCrowdStepAwake(benchmark::State& state) { crowdStep(state, true); }
BENCHMARK(BM_GhostCrowdStepAwake)->ArgNames({"ghosts", "many"})->ArgsProduct({{10, 100, 1000}, {0, 1}});

}  // namespace

BENCHMARK_MAIN();
