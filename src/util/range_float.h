/*
 * Gives Range its float pick and lists both limits as data fields.
 */
#pragma once
#include <tuple>

#include "platform/scene/fields.h"
#include "util/range.h"

namespace gs {

// Float range; the pick includes both limits.
class RangeFloat final : public Range<float> {
public:
    RangeFloat() = default;
    RangeFloat(float min, float max) : Range(min, max) {}

    float RandomValue() const override;

    // The owner type is spelled out because &RangeFloat::min points to a member of Range<float>.
    static constexpr auto fields() {
        return std::tuple{eng::field<RangeFloat, float>("min", &RangeFloat::min),
                          eng::field<RangeFloat, float>("max", &RangeFloat::max)};
    }
};

}  // namespace gs
