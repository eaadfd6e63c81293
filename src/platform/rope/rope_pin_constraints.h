#pragma once
// Pin constraints: particles held at a point fixed in a collider's frame (the
// collider's entity: offsets are transformed by its position, rotation and
// scale). A set of batches belongs to each RopeActor; the solver reads it
// again only after RopeActor::SetPinConstraintsDirty, from its next step on.
//
// Compliance is XPBD's (inverse stiffness, 0 = rigid). A pin whose force
// passes its break threshold (in newtons for the particle's mass) is switched
// off; +infinity never breaks. Particles in this solver carry no orientation
// (a rope, not a rod), so the rest orientation and rotational compliance are
// kept with the pin but do not act.
#include <limits>
#include <vector>

#include "platform/base/math.h"
#include "platform/scene/handle.h"

namespace eng {

class Collider;

class RopePinConstraintBatch {
public:
    // Parallel arrays, one entry per pin; the first activeConstraintCount act.
    std::vector<int> particleIndices;  // solver indices
    std::vector<Ref<Collider>> pinBodies;
    std::vector<Vec3> offsets;
    std::vector<Quat> restOrientations;
    std::vector<float> linearCompliances;
    std::vector<float> rotationalCompliances;
    std::vector<float> breakThresholds;
    int activeConstraintCount = 0;

    // Adds a pin (inactive until activeConstraintCount covers it).
    void AddConstraint(int particleIndex, Collider* body, Vec3 offset, Quat restOrientation, float linearCompliance,
                       float rotationalCompliance, float breakThreshold = std::numeric_limits<float>::infinity());
    int constraintCount() const { return static_cast<int>(particleIndices.size()); }
    // Moves pin `index` past the active ones.
    void DeactivateConstraint(int index);
    void Clear();
};

class RopePinConstraintSet {
public:
    void Clear() { batches_.clear(); }
    void AddBatch(RopePinConstraintBatch batch) { batches_.push_back(std::move(batch)); }
    int batchCount() const { return static_cast<int>(batches_.size()); }
    RopePinConstraintBatch& batch(int i) { return batches_[static_cast<size_t>(i)]; }
    const std::vector<RopePinConstraintBatch>& batches() const { return batches_; }
    std::vector<RopePinConstraintBatch>& batches() { return batches_; }

private:
    std::vector<RopePinConstraintBatch> batches_;
};

}  // namespace eng
