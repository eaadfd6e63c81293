// Cost of one fixed step of the 3D physics and the rope: a level-like yard (a
// ground, walls, a hook, a trigger zone) with a character walking away from the
// hook at 2 units per second on a taut rope of 100 particles; then the same
// with 50 extra dynamic bodies lying about; then with 1,000 ghosts hovering at
// rest above the yard (spheres with mass and drag, no gravity), as a crowded
// level has them; then the queries the vacuum makes in a step, among the 50
// bodies and among the 1,000 ghosts. Each frame is 0.02 s, exactly one fixed step, with every hook.
//
// Counters: "allocs/step" (operator new), "bullet allocs/step" (Bullet's own
// allocator), "particles" (in the rope), "bodies".
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

#include "alloc_counter.h"
#include "platform/base/log.h"
#include "platform/base/time.h"
#include "platform/engine/engine_types.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/rope/extruded_rope_renderer.h"
#include "platform/rope/rope_actor.h"
#include "platform/rope/rope_blueprint.h"
#include "platform/rope/rope_cursor.h"
#include "platform/rope/rope_solver.h"
#include "platform/scene/entity.h"
#include "platform/scene/world.h"

namespace {

using eng::Vec3;

constexpr float kStep = 0.02f;

void setUp() {
    static bool once = false;
    if (once) return;
    once = true;
    eng::registerEngineTypes();
    eng::Debug::SetEchoToStderr(false);
    eng::Time::fixedDeltaTime = kStep;
    eng::Time::timeScale = 1;
}

// Walks its body along +x every physics step, as the player controller does.
class Walker : public eng::Component {
public:
    void FixedUpdate() override { getComponent<eng::Rigidbody>()->velocity = Vec3(2, 0, 0); }
};

eng::Entity& place(eng::World& w, const char* name, Vec3 at, eng::Entity* parent = nullptr) {
    eng::Entity& e = w.createEntity(name);
    if (parent) e.setParent(parent, false);
    e.setLocalPosition(at);
    return e;
}

struct Yard {
    eng::World world;
    eng::RopeActor* rope = nullptr;
    eng::RopeBlueprint blueprint;

    explicit Yard(int extraBodies, int ghosts = 0) {
        place(world, "Ground", Vec3(0, -0.5f, 0)).addComponent<eng::BoxCollider>().size = Vec3(40, 1, 40);
        for (int side = 0; side < 4; ++side) {
            const float a = float(side) * 1.5707964f;
            auto& wall = place(world, "Wall", Vec3(std::sin(a) * 15, 1, std::cos(a) * 15));
            wall.setEulerAngles(Vec3(0, float(side) * 90, 0));
            wall.addComponent<eng::BoxCollider>().size = Vec3(30, 2, 0.5f);
        }
        auto& zone = place(world, "SellZone", Vec3(9, 0.5f, 0));
        auto& zoneBox = zone.addComponent<eng::BoxCollider>();
        zoneBox.size = Vec3(4, 1, 4);
        zoneBox.isTrigger = true;

        auto& hook = place(world, "Hook", Vec3(0, 0.5f, 0));
        auto& hookCollider = hook.addComponent<eng::SphereCollider>();
        hookCollider.radius = 0.3f;

        auto& character = place(world, "Character", Vec3(8, 1, 0));
        auto& rb = character.addComponent<eng::Rigidbody>();
        rb.constraints.freezeRotationX = rb.constraints.freezeRotationZ = true;
        auto& capsule = character.addComponent<eng::CapsuleCollider>();
        capsule.radius = 0.5f;
        capsule.height = 2;
        character.addComponent<Walker>();
        auto& hitbox = place(world, "Hitbox", Vec3(0), &character);
        auto& hit = hitbox.addComponent<eng::SphereCollider>();
        hit.radius = 0.6f;
        hit.isTrigger = true;

        auto& solverEntity = place(world, "RopeSolver", Vec3(0));
        solverEntity.addComponent<eng::RopeSolver>();
        // The rope leaves the character's back and ends at the hook: 100 particles.
        auto& ropeEntity = place(world, "RopeNew", Vec3(-0.5f, 0.5f, 0), &character);
        rope = &ropeEntity.addComponent<eng::RopeActor>();
        ropeEntity.addComponent<eng::RopeCursor>();
        ropeEntity.addComponent<eng::ExtrudedRopeRenderer>();
        const Vec3 start = ropeEntity.position(), end = hook.position();
        const float length = glm::length(end - start);
        blueprint.thickness = 0.1f;
        blueprint.resolution = blueprint.thickness / (length / 99);
        blueprint.pooledParticles = 20;
        for (Vec3 p : {Vec3(0), ropeEntity.inverseTransformPoint(end)})
            blueprint.path.AddControlPoint(p, Vec3(0), Vec3(0), Vec3(0, 1, 0), 0.1f, 0.1f, 1, {}, {}, "point");
        blueprint.GenerateNow();
        rope->SetBlueprint(blueprint);
        auto& pins = rope->GetPinConstraints();
        eng::RopePinConstraintBatch batch;
        batch.AddConstraint(rope->elements().front().particle1, &capsule, ropeEntity.localPosition(),
                            eng::identityQuat(), 0, 0);
        batch.AddConstraint(rope->elements().back().particle2, &hookCollider, Vec3(0), eng::identityQuat(), 0, 0);
        batch.activeConstraintCount = 2;
        pins.AddBatch(batch);
        rope->SetPinConstraintsDirty();

        // Hovering ghosts in a grid of 1.5-unit cells above the yard, apart.
        for (int i = 0; i < ghosts; ++i) {
            const float x = float(i % 20) * 1.5f - 14.25f, z = float((i / 20) % 20) * 1.5f - 14.25f;
            auto& ghost = place(world, "Ghost", Vec3(x, 3.0f + 1.5f * float(i / 400), z));
            auto& body = ghost.addComponent<eng::Rigidbody>();
            body.mass = 1;
            body.drag = 2;
            body.useGravity = false;
            ghost.addComponent<eng::SphereCollider>().radius = 0.4f;
        }

        // Crates and balls strewn about, some in the rope's way.
        for (int i = 0; i < extraBodies; ++i) {
            const float a = float(i) * 2.39996f;  // golden-angle spiral
            const float r = 2.0f + 0.22f * float(i);
            auto& crate = place(world, "Crate", Vec3(std::cos(a) * r, 0.5f + float(i % 3), std::sin(a) * r));
            auto& body = crate.addComponent<eng::Rigidbody>();
            body.mass = 2;
            body.drag = 0.5f;
            if (i % 2)
                crate.addComponent<eng::BoxCollider>().size = Vec3(0.6f);
            else
                crate.addComponent<eng::SphereCollider>().radius = 0.3f;
        }
    }
};

void runSteps(benchmark::State& state, Yard& yard) {
    for (int i = 0; i < 200; ++i) yard.world.runFrame(kStep);  // settle: rope taut, crates at rest
    const size_t bulletBefore = eng::Physics::libraryAllocationCount();
    alloc_counter::start();
    long long steps = 0;
    for (auto _ : state) {
        yard.world.runFrame(kStep);
        ++steps;
    }
    const size_t allocs = alloc_counter::stop();
    const size_t bullet = eng::Physics::libraryAllocationCount() - bulletBefore;
    const double n = steps ? static_cast<double>(steps) : 1.0;
    state.counters["allocs/step"] = static_cast<double>(allocs) / n;
    state.counters["bullet allocs/step"] = static_cast<double>(bullet) / n;
    state.counters["particles"] = yard.rope->activeParticleCount();
    state.counters["bodies"] = eng::Physics::get(yard.world).bodyCount();
}

void BM_PhysicsStepRope100(benchmark::State& state) {
    setUp();
    Yard yard(0);
    runSteps(state, yard);
}
BENCHMARK(BM_PhysicsStepRope100);

void BM_PhysicsStepRope100With50Bodies(benchmark::State& state) {
    setUp();
    Yard yard(50);
    runSteps(state, yard);
}
BENCHMARK(BM_PhysicsStepRope100With50Bodies);

void BM_PhysicsStepRope100With1000Ghosts(benchmark::State& state) {
    setUp();
    Yard yard(0, 1000);
    runSteps(state, yard);
}
BENCHMARK(BM_PhysicsStepRope100With1000Ghosts);

// What the vacuum asks in one step: a sphere overlap and a ray to each of ten
// targets; among the ghosts also what the rope asks for ten of its particles
// (a ray down and a bounds query).
void queriesOfAStep(benchmark::State& state, int extraBodies, int ghosts) {
    setUp();
    Yard yard(extraBodies, ghosts);
    for (int i = 0; i < 50; ++i) yard.world.runFrame(kStep);
    std::array<eng::Collider*, 64> found{};
    long long rounds = 0;
    bool counting = false;
    for (auto _ : state) {
        // The first round grows the physics' own reusable buffers; steady rounds are counted.
        if (rounds == 1 && !counting) {
            alloc_counter::start();
            counting = true;
            rounds = 0;
        }
        const int n = eng::Physics::OverlapSphere(Vec3(0, 0.5f, 0), 6, eng::LayerMask::All(), found);
        eng::RaycastHit hit;
        for (int i = 0; i < 10; ++i) {
            const float a = float(i) * 0.628f;
            benchmark::DoNotOptimize(eng::Physics::Raycast(Vec3(0, 0.5f, 0), Vec3(std::cos(a), 0, std::sin(a)), 20,
                                                           eng::LayerMask::All(), hit));
        }
        for (int i = 0; i < (ghosts > 0 ? 10 : 0); ++i) {
            const Vec3 p(float(i) - 5, 1, 0.5f);
            benchmark::DoNotOptimize(eng::Physics::Raycast(p, Vec3(0, -1, 0), 2, eng::LayerMask::All(), hit));
            benchmark::DoNotOptimize(eng::Physics::get(yard.world).collidersInBounds(
                p - Vec3(0.2f), p + Vec3(0.2f), eng::LayerMask::All(), found, eng::QueryTriggerInteraction::Ignore));
        }
        benchmark::DoNotOptimize(n);
        ++rounds;
    }
    const size_t allocs = counting ? alloc_counter::stop() : 0;
    state.counters["allocs/round"] = rounds ? static_cast<double>(allocs) / static_cast<double>(rounds) : 0.0;
    state.counters["colliders"] = eng::Physics::get(yard.world).colliderCount();
}

void BM_PhysicsQueriesOfAStep(benchmark::State& state) { queriesOfAStep(state, 50, 0); }
BENCHMARK(BM_PhysicsQueriesOfAStep);

void BM_PhysicsQueriesOfAStepAmong1000Ghosts(benchmark::State& state) { queriesOfAStep(state, 0, 1000); }
BENCHMARK(BM_PhysicsQueriesOfAStepAmong1000Ghosts);

}  // namespace

BENCHMARK_MAIN();
