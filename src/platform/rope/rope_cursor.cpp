#include "platform/rope/rope_cursor.h"

#include <algorithm>
#include <cmath>

#include "platform/rope/rope_actor.h"
#include "platform/rope/rope_solver.h"
#include "platform/scene/entity.h"

namespace eng {

namespace {

// Element k always joins the rope's particles k and k + 1 (solverIndices order).

// Moves the first pooled particle into the rope at position `at`.
void takeFromPool(std::vector<int>& indices, int& activeCount, int at) {
    const auto first = indices.begin();
    std::rotate(first + at, first + activeCount, first + activeCount + 1);
    ++activeCount;
}

// Moves the rope particle at position `at` back to the front of the pool.
void returnToPool(std::vector<int>& indices, int& activeCount, int at, RopeSolver& s) {
    s.velocities[static_cast<size_t>(indices[static_cast<size_t>(at)])] = Vec4(0);
    const auto first = indices.begin();
    std::rotate(first + at, first + at + 1, first + activeCount);
    --activeCount;
}

}  // namespace

RopeActor* RopeCursor::actor() const { return getComponent<RopeActor>(); }

void RopeCursor::ChangeLength(float newLength) {
    RopeActor* a = actor();
    if (!a || !a->isLoaded() || a->elements_.empty()) return;
    const float delta = std::max(newLength, 0.0f) - a->restLength();
    if (delta > 0)
        lengthen(*a, delta);
    else if (delta < 0)
        shorten(*a, -delta);
}

int RopeCursor::cursorElement(const RopeActor& a) const {
    const auto& el = a.elements_;
    const int count = static_cast<int>(el.size());
    const float target = std::clamp(cursorMu, 0.0f, 1.0f) * a.restLength();
    float start = 0;
    if (direction) {
        // The element the cursor point lies in (the first one at the very start).
        for (int k = 0; k < count; ++k) {
            const float end = start + el[static_cast<size_t>(k)].restLength;
            if (end > target) return k;
            start = end;
        }
        return count - 1;
    }
    // Mirrored: the element the point lies in, the last one at the very end.
    int found = 0;
    for (int k = 0; k < count; ++k) {
        if (start < target) found = k;
        start += el[static_cast<size_t>(k)].restLength;
    }
    return found;
}

int RopeCursor::sourceParticle(const RopeActor& a) const {
    const float target = std::clamp(sourceMu, 0.0f, 1.0f) * a.restLength();
    float s = 0, best = INFINITY;
    int at = 0;
    for (int k = 0; k < a.activeCount_; ++k) {
        if (std::fabs(s - target) < best) {
            best = std::fabs(s - target);
            at = k;
        }
        if (k < static_cast<int>(a.elements_.size())) s += a.elements_[static_cast<size_t>(k)].restLength;
    }
    return a.solverIndices_[static_cast<size_t>(at)];
}

void RopeCursor::lengthen(RopeActor& a, float amount) {
    RopeSolver& s = *a.loaded_;
    auto& el = a.elements_;
    const float spacing = a.spacing_;
    const auto src = static_cast<size_t>(sourceParticle(a));
    int k = cursorElement(a);
    el[static_cast<size_t>(k)].restLength += amount;
    // Split the growing element while it is longer than one spacing and
    // spares remain; the new particle takes the place one spacing from the
    // element's far end, so the far side of the rope keeps its spacing.
    while (el[static_cast<size_t>(k)].restLength > spacing * 1.0001f && a.pooledParticleCount() > 0) {
        const RopeElement e = el[static_cast<size_t>(k)];
        const int q = a.solverIndices_[static_cast<size_t>(a.activeCount_)];
        const auto iq = static_cast<size_t>(q);
        // direction: the cursor's particle is particle1, the far end particle2.
        const auto near = static_cast<size_t>(direction ? e.particle1 : e.particle2);
        const auto far = static_cast<size_t>(direction ? e.particle2 : e.particle1);
        const Vec3 toNear = Vec3(s.positions[near]) - Vec3(s.positions[far]);
        const float len = glm::length(toNear);
        const float f = len > 1e-9f ? std::min(1.0f, spacing / len) : 0.0f;
        s.positions[iq] = Vec4(Vec3(s.positions[far]) + toNear * f, 0.0f);
        s.prevPositions[iq] = s.positions[iq];
        s.velocities[iq] = glm::mix(s.velocities[far], s.velocities[near], f);
        s.invMasses[iq] = s.invMasses[src];
        s.radii[iq] = s.radii[src];
        s.colors[iq] = s.colors[src];
        s.filters[iq] = s.filters[src];
        const float rest = e.restLength - spacing;
        const auto at = el.begin() + k + 1;
        if (direction) {
            el[static_cast<size_t>(k)] = RopeElement{e.particle1, q, rest};
            el.insert(at, RopeElement{q, e.particle2, spacing});
        } else {
            el[static_cast<size_t>(k)] = RopeElement{e.particle1, q, spacing};
            el.insert(at, RopeElement{q, e.particle2, rest});
        }
        takeFromPool(a.solverIndices_, a.activeCount_, k + 1);
        if (!direction) ++k;
    }
}

void RopeCursor::shorten(RopeActor& a, float amount) {
    RopeSolver& s = *a.loaded_;
    auto& el = a.elements_;
    // An element left shorter than this goes with its particle: sums of
    // float lengths never cancel exactly, and a sliver of an element would
    // keep a particle the asked length had no room for.
    const float sliver = 1e-4f * a.spacing_;
    int k = cursorElement(a);
    while (amount > 0) {
        const int count = static_cast<int>(el.size());
        RopeElement& e = el[static_cast<size_t>(k)];
        if (e.restLength > amount + sliver || count == 1) {
            e.restLength = std::max(e.restLength - amount, 0.0f);
            return;
        }
        // This element is used up: the particle beyond it (in the cursor's
        // direction) leaves, and the element takes over the next one's length.
        // With nothing beyond, the particle on the other side goes instead.
        const bool forward = direction ? k + 1 < count : !(k > 0);
        amount -= e.restLength;
        if (forward) {
            const RopeElement next = el[static_cast<size_t>(k) + 1];
            e = RopeElement{e.particle1, next.particle2, next.restLength};
            el.erase(el.begin() + k + 1);
            returnToPool(a.solverIndices_, a.activeCount_, k + 1, s);
        } else {
            const RopeElement before = el[static_cast<size_t>(k) - 1];
            el[static_cast<size_t>(k) - 1] = RopeElement{before.particle1, e.particle2, before.restLength};
            el.erase(el.begin() + k);
            returnToPool(a.solverIndices_, a.activeCount_, k, s);
            --k;
        }
    }
    // What a sliver took beyond the asked amount goes back on the cursor's element.
    el[static_cast<size_t>(k)].restLength -= amount;
}

}  // namespace eng
