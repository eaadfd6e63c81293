#include "player/rope_new.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/base/log.h"
#include "platform/base/time.h"
#include "platform/input/input.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/entity.h"
#include "platform/scene/world.h"

namespace gs {

namespace {

eng::Vec3 normalizedOrZero(eng::Vec3 v) {
    const float len = glm::length(v);
    return len > 0 ? v / len : eng::Vec3(0);
}

void setAllInverseMasses(eng::RopeActor& r, eng::RopeSolver& s, float invMass) {
    const auto& indices = r.solverIndices();
    for (int i = 0; i < r.activeParticleCount(); ++i)
        s.invMasses[static_cast<size_t>(indices[static_cast<size_t>(i)])] = invMass;
}

}  // namespace

void RopeNew::Awake() { EnsureCreated(); }

void RopeNew::EnsureCreated() {
    if (created_) return;
    created_ = true;
    eng::World& w = world();
    eng::RopeActor& actor = w.addComponent<eng::RopeActor>(entity());
    actor.solver = solver;
    rope = &actor;

    eng::ExtrudedRopeRenderer& renderer = w.addComponent<eng::ExtrudedRopeRenderer>(entity());
    renderer.section = section;
    renderer.uvScale = eng::Vec2(1, 4);
    renderer.normalizeV = false;
    renderer.uvAnchor = 1;
    ropeRenderer = &renderer;
    if (eng::MeshRenderer* mr = renderer.meshRenderer()) {
        mr->materials.assign(1, material);
        // Nothing to draw until the rope has been shot out.
        mr->setEnabled(false);
    }

    blueprint = std::make_unique<eng::RopeBlueprint>();
    blueprint->resolution = 0.5f;
    blueprint->pooledParticles = particlePoolSize;

    actor.maxBending = 0.02f;

    eng::RopeCursor& c = w.addComponent<eng::RopeCursor>(actor.entity());
    c.cursorMu = 0;
    c.direction = true;
    cursor = &c;
}

void RopeNew::ResolveHook() {
    if (hookAttachment) return;
    hookAttachment = world().findWithTag(kHookTag);
}

void RopeNew::Start() {
    ResolveHook();
    startCoroutine(AttachHook());
}

eng::Task RopeNew::AttachHook() {
    co_await eng::nextFrame();

    // The level (and its hook) is spawned by another component's start hook,
    // which may have run after ours in the first frame.
    ResolveHook();
    eng::RopeActor* r = rope.get();
    eng::Entity* hook = hookAttachment.get();
    if (!r || !hook || !blueprint) {
        eng::Debug::LogError("RopeNew: no rope or no hook (tag an entity \"Hook\" or set hookAttachment)");
        co_return;
    }
    r->GetPinConstraints().Clear();
    const eng::Vec3 h = entity().inverseTransformPoint(hook->position());
    // Category 0; the mask leaves out whatever the designer keeps the rope
    // clear of (the character's own body, see rope_new.h).
    const eng::RopeCollisionFilter filter = eng::RopeCollisionFilter::Make(collisionMask.value, 0);
    const eng::Vec3 zero(0);
    blueprint->path.Clear();
    blueprint->path.AddControlPoint(zero, zero, zero, eng::Vec3(0, 1, 0), 0.1f, 0.1f, 1, filter, eng::Color{1, 1, 1, 1},
                                    "Hook start");
    blueprint->path.AddControlPoint(normalizedOrZero(h) * 0.5f, zero, zero, eng::Vec3(0, 1, 0), 0.1f, 0.1f, 1, filter,
                                    eng::Color{1, 1, 1, 1}, "Hook end");
    blueprint->path.FlushEvents();
    co_await blueprint->Generate();

    r = rope.get();
    if (!r) co_return;
    r->SetBlueprint(*blueprint);
    co_await eng::nextFrame();

    r = rope.get();
    eng::RopeSolver* s = r ? r->loadedSolver() : nullptr;
    if (!r || !s) co_return;
    if (eng::ExtrudedRopeRenderer* rr = ropeRenderer.get())
        if (eng::MeshRenderer* mr = rr->meshRenderer()) mr->setEnabled(true);
    setAllInverseMasses(*r, *s, 0);
    float currentLength = 0;

    while (true) {
        r = rope.get();
        hook = hookAttachment.get();
        eng::RopeCursor* c = cursor.get();
        s = r ? r->loadedSolver() : nullptr;
        if (!r || !s || !hook || !c) co_return;

        // The solver works in world space and sits at the origin, so its
        // frame and the world's agree.
        const eng::Vec3 o = s->entity().inverseTransformPoint(entity().position());
        const eng::Vec3 d = hook->position() - o;
        const float target = glm::length(d);
        const eng::Vec3 u = normalizedOrZero(d);
        currentLength += hookShootSpeed * eng::Time::deltaTime;

        if (currentLength < target) {
            c->ChangeLength(std::min(target, currentLength));
            float sum = 0;
            for (const eng::RopeElement& e : r->elements()) {
                const eng::Vec3 p1 = o + u * sum;
                const eng::Vec3 p2 = o + u * (sum + e.restLength);
                s->positions[static_cast<size_t>(e.particle1)] = eng::Vec4(p1, 0);
                s->positions[static_cast<size_t>(e.particle2)] = eng::Vec4(p2, 0);
                sum += e.restLength;
            }
            co_await eng::nextFrame();
            continue;
        }

        c->ChangeLength(target);
        // A mass of 0.1 per particle: light enough that the rope hangs and
        // swings instead of dragging the character about.
        setAllInverseMasses(*r, *s, 10);
        char line[32];
        std::snprintf(line, sizeof line, "%d", static_cast<int>(r->elements().size()));
        eng::Debug::Log(line);

        // Both ends are rigid and unbreakable. The pin on the character's
        // collider (a dynamic body) works both ways in the solver: the rope
        // follows the character, and a taut rope holds the character within
        // its length of the hook.
        eng::RopePinConstraintBatch batch;
        const float never = std::numeric_limits<float>::infinity();
        batch.AddConstraint(r->elements().front().particle1, character.get(), entity().localPosition(),
                            eng::identityQuat(), 0, 0, never);
        batch.AddConstraint(r->elements().back().particle2, hook->getComponent<eng::Collider>(),
                            hook->inverseTransformPoint(hook->position()), eng::identityQuat(), 0, 0, never);
        batch.activeConstraintCount = 2;
        r->GetPinConstraints().AddBatch(std::move(batch));
        r->SetPinConstraintsDirty();
        co_return;
    }
}

void RopeNew::Update() {
    eng::RopeActor* r = rope.get();
    eng::RopeCursor* c = cursor.get();
    if (!r || !c || !r->isLoaded()) return;
    if (eng::Input::GetKey(eng::KeyCode::W))
        c->ChangeLength(r->restLength() - hookExtendRetractSpeed * eng::Time::deltaTime);
    if (eng::Input::GetKey(eng::KeyCode::S) || eng::Input::GetMouseButtonDown(0))
        c->ChangeLength(r->restLength() + hookExtendRetractSpeed * eng::Time::deltaTime);
}

void RopeNew::OnDestroy() { blueprint.reset(); }

}  // namespace gs
