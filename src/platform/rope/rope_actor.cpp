/*
 * Loads a blueprint's particles into a solver and keeps the rope's own elements and pins in terms
 * of solver indices. SetBlueprint first unloads the old rope, then claims particles, fills the
 * solver's arrays and registers the actor. Unload hands the particles back and ends in solverLost,
 * which resets the actor's side alone. rebuildPins flattens the pin set into the list used for
 * stepping.
 */
#include "platform/rope/rope_actor.h"

#include "platform/base/log.h"
#include "platform/physics/collider.h"
#include "platform/rope/rope_blueprint.h"
#include "platform/rope/rope_system.h"
#include "platform/scene/entity.h"
#include "platform/scene/world.h"

namespace eng {

float RopeActor::restLength() const {
    float sum = 0;
    for (const RopeElement& e : elements_) sum += e.restLength;
    return sum;
}

void RopeActor::SetBlueprint(const RopeBlueprint& bp) {
    // Runs before the checks, so a rejected blueprint or a missing solver also leaves the actor
    // unloaded.
    Unload();
    if (!bp.isGenerated() || bp.activeParticleCount() < 2) return;
    RopeSolver* s = solver.get();
    if (!s) s = getComponentInParent<RopeSolver>();
    if (!s) s = world().findObjectOfType<RopeSolver>();
    if (!s) {
        Debug::LogWarning("rope on \"" + entity().path() + "\" found no RopeSolver to load into");
        return;
    }
    RopeSystem::get(world()).add(*s);

    const int count = bp.particleCount();
    s->AllocateParticles(count, solverIndices_);
    const Entity& e = entity();
    for (int k = 0; k < count; ++k) {
        const auto i = static_cast<size_t>(solverIndices_[static_cast<size_t>(k)]);
        const auto b = static_cast<size_t>(k);
        const Vec4 p(e.transformPoint(bp.positions[b]), 0.0f);
        s->positions[i] = p;
        // Previous equals current, so the particle starts with no displacement between the two.
        s->prevPositions[i] = p;
        s->velocities[i] = Vec4(0);
        s->invMasses[i] = bp.invMasses[b];
        s->radii[i] = bp.radii[b];
        s->colors[i] = bp.colors[b];
        s->filters[i] = bp.filters[b];
    }
    // Room for every particle to join the rope, so that lengthening never allocates.
    const size_t maxElements = static_cast<size_t>(count - 1);
    // A chain of n particles has n - 1 elements: with ten particles of which six are active, five
    // elements load but nine fit.
    elements_.clear();
    elements_.reserve(maxElements);
    // Blueprint indices become solver indices: if solverIndices_ is {7, 3, 9}, element 1-2 is
    // stored as 3-9.
    for (const RopeElement& el : bp.elements)
        elements_.push_back(RopeElement{solverIndices_[static_cast<size_t>(el.particle1)],
                                        solverIndices_[static_cast<size_t>(el.particle2)], el.restLength});
    activeCount_ = bp.activeParticleCount();
    spacing_ = bp.interParticleDistance();
    links_.clear();
    links_.reserve(maxElements);
    bends_.clear();
    bends_.reserve(maxElements);
    movers_.clear();
    movers_.reserve(static_cast<size_t>(count));
    fixed_.clear();
    fixed_.reserve(static_cast<size_t>(count));
    pathDistance_.assign(static_cast<size_t>(count), 0.0f);
    pinned_.assign(static_cast<size_t>(count), 0);
    loaded_ = s;
    s->AddActor(*this);
    // Unload emptied pins_ but not pinSet_, so the flat list has to be built again.
    pinsDirty_ = true;
}

void RopeActor::Unload() {
    if (loaded_) {
        loaded_->RemoveActor(*this);
        loaded_->ReleaseParticles(solverIndices_);
    }
    // Must come last, since it clears the solverIndices_ that ReleaseParticles needs.
    solverLost();
}

void RopeActor::solverLost() {
    loaded_ = nullptr;
    elements_.clear();
    solverIndices_.clear();
    activeCount_ = 0;
    pins_.clear();
}

void RopeActor::rebuildPins() {
    pins_.clear();
    const auto& batches = pinSet_.batches();
    for (size_t b = 0; b < batches.size(); ++b) {
        const RopePinConstraintBatch& batch = batches[b];
        // Caps the active count at what the batch holds: 5 active of 3 stored gives 3.
        const int n = std::min(batch.activeConstraintCount, batch.constraintCount());
        for (int i = 0; i < n; ++i) {
            const auto k = static_cast<size_t>(i);
            // A fresh Pin also resets the per-step state, so hasPrevious is false again after a
            // rebuild.
            Pin p;
            p.particle = batch.particleIndices[k];
            p.collider = batch.pinBodies[k];
            p.offset = batch.offsets[k];
            p.compliance = batch.linearCompliances[k];
            p.breakThreshold = batch.breakThresholds[k];
            p.batch = static_cast<int>(b);
            p.index = i;
            pins_.push_back(p);
        }
    }
    anchors_.clear();
    anchors_.reserve(pins_.size());
    pinsDirty_ = false;
}

}  // namespace eng
