/*
 * Edits the pin arrays in lockstep, so one index means the same pin in each, with the active pins
 * kept at the front.
 */
#include "platform/rope/rope_pin_constraints.h"

#include <utility>

#include "platform/physics/collider.h"

namespace eng {

// Appends behind any deactivated pins: with 2 of 3 active, the new pin gets index 3, and raising
// the count to 3 revives index 2 instead.
void RopePinConstraintBatch::AddConstraint(int particleIndex, Collider* body, Vec3 offset, Quat restOrientation,
                                           float linearCompliance, float rotationalCompliance, float breakThreshold) {
    particleIndices.push_back(particleIndex);
    pinBodies.push_back(Ref<Collider>(body));
    offsets.push_back(offset);
    restOrientations.push_back(restOrientation);
    linearCompliances.push_back(linearCompliance);
    rotationalCompliances.push_back(rotationalCompliance);
    breakThresholds.push_back(breakThreshold);
}

void RopePinConstraintBatch::DeactivateConstraint(int index) {
    // An index already inactive is ignored, so the count cannot drop twice for it.
    if (index < 0 || index >= activeConstraintCount) return;
    const auto last = static_cast<size_t>(activeConstraintCount - 1);
    const auto i = static_cast<size_t>(index);
    // The last active pin takes the freed index, so a loop going upward must visit that index
    // again.
    std::swap(particleIndices[i], particleIndices[last]);
    std::swap(pinBodies[i], pinBodies[last]);
    std::swap(offsets[i], offsets[last]);
    std::swap(restOrientations[i], restOrientations[last]);
    std::swap(linearCompliances[i], linearCompliances[last]);
    std::swap(rotationalCompliances[i], rotationalCompliances[last]);
    std::swap(breakThresholds[i], breakThresholds[last]);
    --activeConstraintCount;
}

void RopePinConstraintBatch::Clear() { *this = RopePinConstraintBatch{}; }

}  // namespace eng
