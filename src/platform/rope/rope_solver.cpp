#include "platform/rope/rope_solver.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/rope/rope_actor.h"
#include "platform/rope/rope_system.h"
#include "platform/scene/entity.h"
#include "platform/scene/world.h"

namespace eng {

// [SECTION] particle slots and actors
// [SECTION] the step
// [SECTION] constraints, tethers, collisions
// [SECTION] coupling with rigid bodies

namespace {

Vec3 xyz(const Vec4& v) { return Vec3(v.x, v.y, v.z); }
void setXyz(Vec4& v, Vec3 p) { v = Vec4(p, v.w); }

// Pins taken part in coupling per rope; ropes have two.
constexpr int kMaxCoupledPins = 16;

}  // namespace

// ---- [SECTION] particle slots and actors -----------------------------------------

void RopeSolver::Awake() { RopeSystem::get(world()).add(*this); }

void RopeSolver::AllocateParticles(int count, std::vector<int>& out) {
    out.clear();
    out.reserve(static_cast<size_t>(std::max(count, 0)));
    while (count > 0 && !freeSlots_.empty()) {
        out.push_back(freeSlots_.back());
        freeSlots_.pop_back();
        --count;
    }
    if (count <= 0) return;
    const size_t first = positions.size();
    const size_t size = first + static_cast<size_t>(count);
    positions.resize(size, Vec4(0));
    prevPositions.resize(size, Vec4(0));
    velocities.resize(size, Vec4(0));
    invMasses.resize(size, 0.0f);
    radii.resize(size, 0.0f);
    colors.resize(size, Color{});
    filters.resize(size, RopeCollisionFilter{});
    // Every free slot can come back at once without the free list growing.
    freeSlots_.reserve(size);
    for (size_t i = first; i < size; ++i) out.push_back(static_cast<int>(i));
}

void RopeSolver::ReleaseParticles(const std::vector<int>& indices) {
    for (int i : indices) {
        invMasses[static_cast<size_t>(i)] = 0;
        velocities[static_cast<size_t>(i)] = Vec4(0);
        freeSlots_.push_back(i);
    }
}

void RopeSolver::AddActor(RopeActor& actor) {
    if (std::find(actors_.begin(), actors_.end(), &actor) == actors_.end()) actors_.push_back(&actor);
}

void RopeSolver::RemoveActor(RopeActor& actor) {
    actors_.erase(std::remove(actors_.begin(), actors_.end(), &actor), actors_.end());
}

// ---- [SECTION] the step ----------------------------------------------------------

void RopeSolver::Step(float dt) {
    if (!(dt > 0) || actors_.empty()) return;
    const int n = std::max(1, substeps);
    const int passes = std::max(1, iterations);
    const float h = dt / float(n);

    for (RopeActor* a : actors_) {
        if (a->pinsDirty_) a->rebuildPins();
        // Rest distances along the rope, which particles are pinned, and
        // where each pin's target is this step.
        a->pathDistance_[0] = 0;
        for (size_t k = 0; k < a->elements_.size(); ++k)
            a->pathDistance_[k + 1] = a->pathDistance_[k] + a->elements_[k].restLength;
        std::fill(a->pinned_.begin(), a->pinned_.begin() + a->activeCount_, uint8_t{0});
        const auto begin = a->solverIndices_.begin();
        const auto end = begin + a->activeCount_;
        for (RopeActor::Pin& p : a->pins_) {
            const auto it = std::find(begin, end, p.particle);
            p.resolved = p.collider.get();
            p.activeIndex = -1;
            // A pin whose particle left the rope, whose collider is gone, or
            // whose particle the game holds fixed (inverse mass 0) does nothing.
            if (it == end || !p.resolved || !(invMasses[static_cast<size_t>(p.particle)] > 0)) continue;
            p.activeIndex = static_cast<int>(it - begin);
            a->pinned_[static_cast<size_t>(p.activeIndex)] = 1;
            p.target = p.resolved->entity().transformPoint(p.offset);
            if (!p.hasPrevious) p.previousTarget = p.target;
            Rigidbody* rb = p.resolved->attachedRigidbody();
            p.body = rb && rb->inverseMass() > 0 && rb->entity().activeInHierarchy() ? rb : nullptr;
            p.bodyInverseMass = p.body ? p.body->inverseMass() : 0.0f;
        }
    }
    gatherCandidates(dt);

    for (int sub = 0; sub < n; ++sub) {
        const float fraction = float(sub + 1) / float(n);
        for (RopeActor* a : actors_) integrate(*a, h);
        for (RopeActor* a : actors_) std::fill(a->lambdas_.begin(), a->lambdas_.end(), 0.0f);
        for (int pass = 0; pass < passes; ++pass)
            for (RopeActor* a : actors_) solveConstraints(*a, h, fraction);
        for (RopeActor* a : actors_) {
            applyTethers(*a);
            collide(*a);
            finishSubstep(*a, h);
        }
    }

    for (RopeActor* a : actors_) {
        coupleBodies(*a);
        bool broke = false;
        for (RopeActor::Pin& p : a->pins_) {
            p.previousTarget = p.target;
            p.hasPrevious = true;
            if (p.activeIndex != -2) continue;
            // Broken this step: switch it off in the set the game holds too.
            broke = true;
            RopePinConstraintBatch& batch = a->pinSet_.batch(p.batch);
            for (int j = 0; j < batch.activeConstraintCount; ++j) {
                const auto k = static_cast<size_t>(j);
                if (batch.particleIndices[k] == p.particle && batch.pinBodies[k] == p.collider) {
                    batch.DeactivateConstraint(j);
                    break;
                }
            }
        }
        if (broke) a->pinsDirty_ = true;
    }
}

void RopeSolver::gatherCandidates(float dt) {
    candidates_.clear();
    Physics* physics = world().system<Physics>();
    if (!physics) return;
    Vec3 lo(INFINITY), hi(-INFINITY);
    float reach = 0;
    for (const RopeActor* a : actors_) {
        for (int k = 0; k < a->activeCount_; ++k) {
            const auto i = static_cast<size_t>(a->solverIndices_[static_cast<size_t>(k)]);
            const Vec3 p = xyz(positions[i]);
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
            reach = std::max(reach, radii[i] + glm::length(xyz(velocities[i])) * dt);
        }
    }
    if (lo.x > hi.x) return;
    // Far enough for anything a particle can reach this step, falling included.
    const Vec3 margin(reach + 0.5f * glm::length(gravity) * dt * dt + 0.05f);
    lo -= margin;
    hi += margin;
    if (found_.empty()) {
        // A crowded level's worth from the start; more only grows it once.
        found_.resize(64);
        candidates_.reserve(64);
    }
    int count = 0;
    for (;;) {
        count = physics->collidersInBounds(lo, hi, LayerMask::All(), found_, QueryTriggerInteraction::Ignore);
        if (count < static_cast<int>(found_.size())) break;
        found_.resize(found_.size() * 2);  // more colliders near the rope than ever before
    }
    candidates_.reserve(found_.size());
    for (int i = 0; i < count; ++i) {
        Collider* c = found_[static_cast<size_t>(i)];
        Candidate cand{c, Vec3(0), Vec3(0), c->layer(), c->worldGeometry()};
        cand.geometry.bounds(cand.boundsMin, cand.boundsMax);
        candidates_.push_back(cand);
    }
}

void RopeSolver::integrate(RopeActor& a, float h) {
    const float keep = 1.0f / (1.0f + std::max(damping, 0.0f) * h);
    for (int k = 0; k < a.activeCount_; ++k) {
        const auto i = static_cast<size_t>(a.solverIndices_[static_cast<size_t>(k)]);
        prevPositions[i] = positions[i];
        if (!(invMasses[i] > 0)) {
            velocities[i] = Vec4(0);
            continue;
        }
        const Vec3 v = (xyz(velocities[i]) + gravity * h) * keep;
        setXyz(velocities[i], v);
        setXyz(positions[i], xyz(positions[i]) + v * h);
    }
}

void RopeSolver::finishSubstep(RopeActor& a, float h) {
    for (int k = 0; k < a.activeCount_; ++k) {
        const auto i = static_cast<size_t>(a.solverIndices_[static_cast<size_t>(k)]);
        if (!(invMasses[i] > 0)) continue;
        setXyz(velocities[i], (xyz(positions[i]) - xyz(prevPositions[i])) / h);
    }
}

// ---- [SECTION] constraints, tethers, collisions ---------------------------------

void RopeSolver::solveConstraints(RopeActor& a, float h, float fraction) {
    const auto& elements = a.elements_;
    const size_t count = elements.size();
    const float h2 = h * h;

    // Structural elements: distance constraints (XPBD). Passes alternate
    // their sweep, start to end then end to start: a one-way Gauss-Seidel
    // sweep drags every correction toward the end it runs to, and a long
    // chain then stretches at the other.
    const float stretch = std::max(a.stretchCompliance, 0.0f) / h2;
    const bool backward = (a.pass_ & 1) != 0;
    ++a.pass_;
    for (size_t step = 0; step < count; ++step) {
        const size_t k = backward ? count - 1 - step : step;
        const auto i1 = static_cast<size_t>(elements[k].particle1);
        const auto i2 = static_cast<size_t>(elements[k].particle2);
        const float w1 = invMasses[i1], w2 = invMasses[i2];
        if (!(w1 + w2 > 0)) continue;
        const Vec3 d = xyz(positions[i2]) - xyz(positions[i1]);
        const float len = glm::length(d);
        if (!(len > 1e-9f)) continue;
        const float c = len - elements[k].restLength;
        float& lambda = a.lambdas_[k];
        const float dl = (-c - stretch * lambda) / (w1 + w2 + stretch);
        lambda += dl;
        const Vec3 n = d / len;
        setXyz(positions[i1], xyz(positions[i1]) - n * (w1 * dl));
        setXyz(positions[i2], xyz(positions[i2]) + n * (w2 * dl));
    }

    // Bending: the middle of each three neighbours may leave their centroid by
    // at most maxBending (a triangle bending constraint with slack). The
    // gradients are -n/3, 2n/3, -n/3, so the weights below sum to
    // (wa + 4 wb + wc) / 9.
    const float bend = std::max(a.bendCompliance, 0.0f) / h2;
    for (size_t k = 0; k + 1 < count; ++k) {
        const auto ia = static_cast<size_t>(elements[k].particle1);
        const auto ib = static_cast<size_t>(elements[k].particle2);
        const auto ic = static_cast<size_t>(elements[k + 1].particle2);
        const float wa = invMasses[ia], wb = invMasses[ib], wc = invMasses[ic];
        const float sum = (wa + 4 * wb + wc) / 9.0f;
        if (!(sum > 0)) continue;
        const Vec3 xa = xyz(positions[ia]), xb = xyz(positions[ib]), xc = xyz(positions[ic]);
        const Vec3 d = xb - (xa + xb + xc) / 3.0f;
        const float len = glm::length(d);
        const float c = len - std::max(a.maxBending, 0.0f);
        if (!(c > 0) || !(len > 1e-9f)) continue;
        float& lambda = a.lambdas_[count + k];
        const float dl = (-c - bend * lambda) / (sum + bend);
        lambda += dl;
        const Vec3 n = d / len;
        setXyz(positions[ia], xa - n * (wa * dl / 3.0f));
        setXyz(positions[ib], xb + n * (wb * dl * 2.0f / 3.0f));
        setXyz(positions[ic], xc - n * (wc * dl / 3.0f));
    }

    // Pins: the particle to its point on the collider, which moves from last
    // step's place to this step's over the substeps.
    for (RopeActor::Pin& p : a.pins_) {
        if (p.activeIndex < 0) continue;
        const auto i = static_cast<size_t>(p.particle);
        const float w = invMasses[i];
        const Vec3 target = glm::mix(p.previousTarget, p.target, fraction);
        const float soft = std::max(p.compliance, 0.0f) / h2;
        const Vec3 error = xyz(positions[i]) - target;
        const float scale = w / (w + soft);
        setXyz(positions[i], xyz(positions[i]) - error * scale);
        // The force it took, for the break threshold: lambda / h^2.
        if (std::isfinite(p.breakThreshold) && glm::length(error) / ((w + soft) * h2) > p.breakThreshold) {
            a.pinned_[static_cast<size_t>(p.activeIndex)] = 0;
            p.activeIndex = -2;  // broken; taken out of the set after the step
        }
    }
}

void RopeSolver::applyTethers(RopeActor& a) {
    // Long-range attachment: each free particle stays within its rest distance
    // along the rope of every pin. One pass makes the rope inextensible toward
    // its anchors, where distance constraints alone converge slowly on a long
    // chain of light particles.
    for (const RopeActor::Pin& p : a.pins_) {
        if (p.activeIndex < 0) continue;
        const Vec3 anchor = xyz(positions[static_cast<size_t>(p.particle)]);
        const float from = a.pathDistance_[static_cast<size_t>(p.activeIndex)];
        for (int k = 0; k < a.activeCount_; ++k) {
            const auto ks = static_cast<size_t>(k);
            if (a.pinned_[ks]) continue;
            const auto i = static_cast<size_t>(a.solverIndices_[ks]);
            if (!(invMasses[i] > 0)) continue;
            const float allowed = std::fabs(a.pathDistance_[ks] - from);
            const Vec3 d = xyz(positions[i]) - anchor;
            const float dist2 = glm::dot(d, d);
            if (dist2 > allowed * allowed) setXyz(positions[i], anchor + d * (allowed / std::sqrt(dist2)));
        }
    }
}

void RopeSolver::collide(RopeActor& a) {
    if (candidates_.empty()) return;
    const float grip = std::clamp(friction, 0.0f, 1.0f);
    for (int k = 0; k < a.activeCount_; ++k) {
        const auto ks = static_cast<size_t>(k);
        if (a.pinned_[ks]) continue;
        const auto i = static_cast<size_t>(a.solverIndices_[ks]);
        if (!(invMasses[i] > 0)) continue;
        const float r = radii[i];
        const RopeCollisionFilter filter = filters[i];
        Vec3 x = xyz(positions[i]);
        for (const Candidate& c : candidates_) {
            if (!filter.collidesWith(c.layer)) continue;
            if (x.x < c.boundsMin.x - r || x.y < c.boundsMin.y - r || x.z < c.boundsMin.z - r ||
                x.x > c.boundsMax.x + r || x.y > c.boundsMax.y + r || x.z > c.boundsMax.z + r)
                continue;
            const SurfacePoint s = c.geometry.closestSurface(x);
            if (!(s.signedDistance < r)) continue;
            Vec3 prev = xyz(prevPositions[i]);
            const float outwardBefore = std::max(glm::dot(x - prev, s.normal), 0.0f);
            x += s.normal * (r - s.signedDistance);
            // The push out of the collider is not motion: a particle found
            // deep inside (dropped there, or unpinned there) must not fly off
            // at depth / h. Its speed along the normal stays what it had
            // outward, or none, which also makes contacts inelastic.
            const float outwardAfter = glm::dot(x - prev, s.normal);
            if (outwardAfter > outwardBefore) prev += s.normal * (outwardAfter - outwardBefore);
            // Friction: take back a share of this substep's slide along the surface.
            const Vec3 moved = x - prev;
            x -= (moved - s.normal * glm::dot(moved, s.normal)) * grip;
            setXyz(prevPositions[i], prev);
        }
        setXyz(positions[i], x);
    }
}

// ---- [SECTION] coupling with rigid bodies ----------------------------------------

// A pin to a collider that moves with a dynamic Rigidbody acts both ways, but
// not as a mass-weighted constraint solved with the particles. The rope is a
// hundred times lighter than the character it ties, so such a constraint would
// move the body by a hundredth of each correction and the rope would stretch
// under any steady pull; and the player controller writes the body's velocity
// every physics step, which would erase a pull given as velocity alone before
// it acted. So inside the substeps a body is an immovable anchor for the
// particles, and once per step the rope pulls its bodies back by position: no
// two pins end farther apart than their rest distance along the rope. That is
// what keeps the character within the rope's length of the hook however long
// it is pushed; when it holds, the tethers have laid the rope straight between
// them. Shares go by inverse mass; static and kinematic anchors take none.
//
// The part of each body's velocity that carries it further away is removed
// (an inelastic rope: a taut rope stops the body, it does not fling it back).
// The body's entity moves now; Physics teleports the body there at its next
// step, keeping the rest of its velocity.
//
// Rejected: also pulling a body back along the rope by however much the
// particle chain measures longer than its rest length (which would hold a body
// to a rope bent round a post). The chain's direction at the body points down
// to where the rope lies on the ground, so it dragged the character into the
// floor, the contact threw it up, and the character jittered at full length.
void RopeSolver::coupleBodies(RopeActor& a) {
    std::array<RopeActor::Pin*, kMaxCoupledPins> order{};
    int count = 0;
    bool anyBody = false;
    for (RopeActor::Pin& p : a.pins_) {
        if (p.activeIndex < 0 || count == kMaxCoupledPins) continue;
        order[static_cast<size_t>(count++)] = &p;
        anyBody |= p.body != nullptr;
    }
    if (!anyBody || count < 2) return;
    std::sort(order.begin(), order.begin() + count,
              [](const RopeActor::Pin* x, const RopeActor::Pin* y) { return x->activeIndex < y->activeIndex; });

    auto pointOf = [](const RopeActor::Pin& p) {
        return p.body ? p.resolved->entity().transformPoint(p.offset) : p.target;
    };
    auto moveBody = [this](RopeActor::Pin& p, Vec3 delta, Vec3 outward) {
        Entity& e = p.body->entity();
        e.setPosition(e.position() + delta);
        const float away = glm::dot(p.body->velocity, outward);
        if (away > 0) p.body->velocity -= outward * away;
        // The pinned particle goes with it, without gaining speed from the move.
        const auto i = static_cast<size_t>(p.particle);
        setXyz(positions[i], xyz(positions[i]) + delta);
        setXyz(prevPositions[i], xyz(prevPositions[i]) + delta);
    };

    for (int j = 0; j + 1 < count; ++j) {
        RopeActor::Pin& P = *order[static_cast<size_t>(j)];
        RopeActor::Pin& Q = *order[static_cast<size_t>(j + 1)];
        const float wP = P.body ? P.bodyInverseMass : 0.0f;
        const float wQ = Q.body ? Q.bodyInverseMass : 0.0f;
        const float w = wP + wQ;
        if (!(w > 0) || P.activeIndex == Q.activeIndex) continue;
        const float rest = a.pathDistance_[static_cast<size_t>(Q.activeIndex)] -
                           a.pathDistance_[static_cast<size_t>(P.activeIndex)];
        const Vec3 d = pointOf(Q) - pointOf(P);
        const float dist = glm::length(d);
        if (!(dist > rest) || !(dist > 1e-9f)) continue;
        const Vec3 n = d / dist;
        const float excess = dist - rest;
        if (wP > 0) moveBody(P, n * (excess * wP / w), -n);
        if (wQ > 0) moveBody(Q, -n * (excess * wQ / w), n);
    }
}

}  // namespace eng
