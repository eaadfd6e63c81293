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

    const Motion motion{gravity * h, 1.0f / (1.0f + std::max(damping, 0.0f) * h), h};

    for (RopeActor* a : actors_) prepare(*a, h);
    gatherCandidates(dt);

    // Each substep's end also begins the next one (see finishSubstep).
    for (RopeActor* a : actors_) integrate(*a, motion);
    for (int sub = 0; sub < n; ++sub) {
        const float fraction = float(sub + 1) / float(n);
        for (RopeActor* a : actors_) {
            for (RopeActor::Link& l : a->links_) l.lambda = 0;
            for (RopeActor::Bend& b : a->bends_) b.lambda = 0;
        }
        for (int pass = 0; pass < passes; ++pass)
            for (RopeActor* a : actors_) solveConstraints(*a, fraction);
        for (RopeActor* a : actors_) finishSubstep(*a, motion, sub + 1 < n);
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

// Everything about a rope that holds through a step: nothing inside the step
// writes inverse masses, rest lengths or compliances, so the sweeps read them
// from here instead of looking them up pass after pass.
void RopeSolver::prepare(RopeActor& a, float h) {
    if (a.pinsDirty_) a.rebuildPins();
    const float h2 = h * h;
    // Rest distances along the rope, which particles are pinned, and where
    // each pin's target is this step.
    a.pathDistance_[0] = 0;
    for (size_t k = 0; k < a.elements_.size(); ++k)
        a.pathDistance_[k + 1] = a.pathDistance_[k] + a.elements_[k].restLength;
    std::fill(a.pinned_.begin(), a.pinned_.begin() + a.activeCount_, uint8_t{0});
    const auto begin = a.solverIndices_.begin();
    const auto end = begin + a.activeCount_;
    for (RopeActor::Pin& p : a.pins_) {
        const auto it = std::find(begin, end, p.particle);
        p.resolved = p.collider.get();
        p.activeIndex = -1;
        // A pin whose particle left the rope, whose collider is gone, or
        // whose particle the game holds fixed (inverse mass 0) does nothing.
        if (it == end || !p.resolved) continue;
        const float w = invMasses[static_cast<size_t>(p.particle)];
        if (!(w > 0)) continue;
        p.activeIndex = static_cast<int>(it - begin);
        a.pinned_[static_cast<size_t>(p.activeIndex)] = 1;
        p.target = p.resolved->entity().transformPoint(p.offset);
        if (!p.hasPrevious) p.previousTarget = p.target;
        Rigidbody* rb = p.resolved->attachedRigidbody();
        p.body = rb && rb->inverseMass() > 0 && rb->entity().activeInHierarchy() ? rb : nullptr;
        p.bodyInverseMass = p.body ? p.body->inverseMass() : 0.0f;
        const float soft = std::max(p.compliance, 0.0f) / h2;
        p.scale = w / (w + soft);
        p.forceDivisor = (w + soft) * h2;
        p.breakable = std::isfinite(p.breakThreshold);
    }

    a.stretchTerm_ = std::max(a.stretchCompliance, 0.0f) / h2;
    a.bendTerm_ = std::max(a.bendCompliance, 0.0f) / h2;
    a.maxBendingTerm_ = std::max(a.maxBending, 0.0f);
    const auto& elements = a.elements_;
    a.links_.clear();
    for (const RopeElement& e : elements) {
        const float w1 = invMasses[static_cast<size_t>(e.particle1)], w2 = invMasses[static_cast<size_t>(e.particle2)];
        if (!(w1 + w2 > 0)) continue;
        a.links_.push_back({e.particle1, e.particle2, w1, w2, e.restLength, w1 + w2 + a.stretchTerm_, 0});
    }
    // The gradients of a bend are -n/3, 2n/3, -n/3, so the weights sum to
    // (wa + 4 wb + wc) / 9.
    a.bends_.clear();
    for (size_t k = 0; k + 1 < elements.size(); ++k) {
        const int ia = elements[k].particle1, ib = elements[k].particle2, ic = elements[k + 1].particle2;
        const float wa = invMasses[static_cast<size_t>(ia)], wb = invMasses[static_cast<size_t>(ib)],
                    wc = invMasses[static_cast<size_t>(ic)];
        const float sum = (wa + 4 * wb + wc) / 9.0f;
        if (!(sum > 0)) continue;
        a.bends_.push_back({ia, ib, ic, wa, wb, wc, sum + a.bendTerm_, 0});
    }
    groupParticles(a);
}

// Sorts the rope's particles into free, pinned and fixed ones: at the start
// of a step, and again when a pin breaks, which frees its particle.
void RopeSolver::groupParticles(RopeActor& a) {
    // Free ones from the front, pinned ones from the back; then the moving
    // ones close up. No sweep depends on the order among particles.
    const auto count = static_cast<size_t>(a.activeCount_);
    a.movers_.resize(count);
    a.fixed_.clear();
    size_t front = 0, back = count;
    for (size_t k = 0; k < count; ++k) {
        const int i = a.solverIndices_[k];
        if (!(invMasses[static_cast<size_t>(i)] > 0))
            a.fixed_.push_back(i);
        else
            a.movers_[a.pinned_[k] ? --back : front++] = {static_cast<int>(k), i};
    }
    a.freeCount_ = front;
    a.movers_.erase(a.movers_.begin() + static_cast<std::ptrdiff_t>(front),
                    a.movers_.begin() + static_cast<std::ptrdiff_t>(back));
    a.anchorsFree_ = false;
    for (const RopeActor::Pin& p : a.pins_)
        if (p.activeIndex >= 0 && !a.pinned_[static_cast<size_t>(p.activeIndex)]) a.anchorsFree_ = true;
    a.regroup_ = false;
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

// The start of a substep: gravity and damping on the velocities; positions advance.
void RopeSolver::integrate(RopeActor& a, const Motion& motion) {
    Vec4* x = positions.data();
    Vec4* prev = prevPositions.data();
    Vec4* v = velocities.data();
    for (int i : a.fixed_) {
        prev[i] = x[i];
        v[i] = Vec4(0);
    }
    for (const RopeActor::Mover& m : a.movers_) {
        prev[m.i] = x[m.i];
        const Vec3 vi = (xyz(v[m.i]) + motion.fall) * motion.keep;
        setXyz(v[m.i], vi);
        setXyz(x[m.i], xyz(x[m.i]) + vi * motion.h);
    }
}

// ---- [SECTION] constraints, tethers, collisions ---------------------------------

void RopeSolver::solveConstraints(RopeActor& a, float fraction) {
    Vec4* x = positions.data();

    // Structural elements: distance constraints (XPBD). Passes alternate
    // their sweep, start to end then end to start: a one-way Gauss-Seidel
    // sweep drags every correction toward the end it runs to, and a long
    // chain then stretches at the other.
    const float stretch = a.stretchTerm_;
    auto relax = [x, stretch](RopeActor::Link& l) {
        const Vec3 d = xyz(x[l.i2]) - xyz(x[l.i1]);
        const float len = glm::length(d);
        if (!(len > 1e-9f)) return;
        const float c = len - l.restLength;
        const float dl = (-c - stretch * l.lambda) / l.denominator;
        l.lambda += dl;
        const Vec3 n = d / len;
        setXyz(x[l.i1], xyz(x[l.i1]) - n * (l.w1 * dl));
        setXyz(x[l.i2], xyz(x[l.i2]) + n * (l.w2 * dl));
    };
    const bool backward = (a.pass_ & 1) != 0;
    ++a.pass_;
    if (backward)
        for (auto l = a.links_.rbegin(); l != a.links_.rend(); ++l) relax(*l);
    else
        for (RopeActor::Link& l : a.links_) relax(l);

    // Bending: the middle of each three neighbours may leave their centroid by
    // at most maxBending (a triangle bending constraint with slack).
    const float bend = a.bendTerm_, slack = a.maxBendingTerm_;
    for (RopeActor::Bend& b : a.bends_) {
        const Vec3 xa = xyz(x[b.ia]), xb = xyz(x[b.ib]), xc = xyz(x[b.ic]);
        const Vec3 d = xb - (xa + xb + xc) / 3.0f;
        const float len = glm::length(d);
        const float c = len - slack;
        if (!(c > 0) || !(len > 1e-9f)) continue;
        const float dl = (-c - bend * b.lambda) / b.denominator;
        b.lambda += dl;
        const Vec3 n = d / len;
        setXyz(x[b.ia], xa - n * (b.wa * dl / 3.0f));
        setXyz(x[b.ib], xb + n * (b.wb * dl * 2.0f / 3.0f));
        setXyz(x[b.ic], xc - n * (b.wc * dl / 3.0f));
    }

    // Pins: the particle to its point on the collider, which moves from last
    // step's place to this step's over the substeps.
    for (RopeActor::Pin& p : a.pins_) {
        if (p.activeIndex < 0) continue;
        Vec4& xi = x[p.particle];
        const Vec3 target = glm::mix(p.previousTarget, p.target, fraction);
        const Vec3 error = xyz(xi) - target;
        setXyz(xi, xyz(xi) - error * p.scale);
        // The force it took, for the break threshold: lambda / h^2.
        if (p.breakable && glm::length(error) / p.forceDivisor > p.breakThreshold) {
            a.pinned_[static_cast<size_t>(p.activeIndex)] = 0;
            p.activeIndex = -2;  // broken; taken out of the set after the step
            a.regroup_ = true;
        }
    }
}

namespace {

// Long-range attachment: a free particle stays within its rest distance along
// the rope of every pin. One pass makes the rope inextensible toward its
// anchors, where distance constraints alone converge slowly on a long chain of
// light particles.
Vec3 tether(Vec3 x, Vec3 anchor, float allowed) {
    const Vec3 d = x - anchor;
    const float dist2 = glm::dot(d, d);
    return dist2 > allowed * allowed ? anchor + d * (allowed / std::sqrt(dist2)) : x;
}

}  // namespace

// Tethers, collisions and velocities, particle by particle, and unless it is
// the last substep, the next one's start (integrate) for each particle too.
// That gives what running each over the whole rope in turn gives: a free
// particle's tethers read only itself and the pinned particles, which neither
// moves, its collisions only itself and the colliders, and the rest only
// itself. Only when a pinned particle is free as well (pinned twice, and one
// of its pins broke this substep) can a tether move an anchor that a later pin
// reads; the tethers then go pin by pin over the rope first.
void RopeSolver::finishSubstep(RopeActor& a, const Motion& motion, bool more) {
    if (a.regroup_) groupParticles(a);
    Vec4* pos = positions.data();
    Vec4* prev = prevPositions.data();
    Vec4* vel = velocities.data();
    const float* along = a.pathDistance_.data();
    const RopeActor::Mover* free = a.movers_.data();
    const RopeActor::Mover* freeEnd = free + a.freeCount_;
    const RopeActor::Mover* end = free + a.movers_.size();

    a.anchors_.clear();
    for (const RopeActor::Pin& p : a.pins_) {
        if (p.activeIndex < 0) continue;
        const Vec3 anchor = xyz(pos[p.particle]);
        const float from = along[p.activeIndex];
        if (!a.anchorsFree_) {
            a.anchors_.push_back({anchor, from});
            continue;
        }
        for (const RopeActor::Mover* m = free; m != freeEnd; ++m)
            setXyz(pos[m->i], tether(xyz(pos[m->i]), anchor, std::fabs(along[m->k] - from)));
    }

    // Where particle i ends this substep: its velocity from its motion, and
    // the next substep begun.
    const float h = motion.h;
    auto settle = [&](int i, Vec3 x) {
        const Vec3 v = (x - xyz(prev[i])) / h;
        if (!more) {
            setXyz(pos[i], x);
            setXyz(vel[i], v);
            return;
        }
        prev[i] = Vec4(x, pos[i].w);
        const Vec3 vi = (v + motion.fall) * motion.keep;
        setXyz(vel[i], vi);
        setXyz(pos[i], x + vi * h);
    };

    const float grip = std::clamp(friction, 0.0f, 1.0f);
    for (const RopeActor::Mover* m = free; m != freeEnd; ++m) {
        const auto i = static_cast<size_t>(m->i);
        Vec3 x = xyz(pos[i]);
        for (const RopeActor::Anchor& t : a.anchors_) x = tether(x, t.at, std::fabs(along[m->k] - t.from));

        // Pushed out of the colliders near the rope.
        const float r = radii[i];
        const RopeCollisionFilter filter = filters[i];
        for (const Candidate& c : candidates_) {
            if (!filter.collidesWith(c.layer)) continue;
            if (x.x < c.boundsMin.x - r || x.y < c.boundsMin.y - r || x.z < c.boundsMin.z - r ||
                x.x > c.boundsMax.x + r || x.y > c.boundsMax.y + r || x.z > c.boundsMax.z + r)
                continue;
            const SurfacePoint s = c.geometry.closestSurface(x);
            if (!(s.signedDistance < r)) continue;
            Vec3 before = xyz(prev[i]);
            const float outwardBefore = std::max(glm::dot(x - before, s.normal), 0.0f);
            x += s.normal * (r - s.signedDistance);
            // The push out of the collider is not motion: a particle found
            // deep inside (dropped there, or unpinned there) must not fly off
            // at depth / h. Its speed along the normal stays what it had
            // outward, or none, which also makes contacts inelastic.
            const float outwardAfter = glm::dot(x - before, s.normal);
            if (outwardAfter > outwardBefore) before += s.normal * (outwardAfter - outwardBefore);
            // Friction: take back a share of this substep's slide along the surface.
            const Vec3 moved = x - before;
            x -= (moved - s.normal * glm::dot(moved, s.normal)) * grip;
            setXyz(prev[i], before);
        }
        settle(m->i, x);
    }
    for (const RopeActor::Mover* m = freeEnd; m != end; ++m) settle(m->i, xyz(pos[m->i]));
    if (more)
        for (int i : a.fixed_) {
            prev[i] = pos[i];
            vel[i] = Vec4(0);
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
