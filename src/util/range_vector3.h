#pragma once
#include <tuple>

#include "platform/base/math.h"
#include "platform/scene/fields.h"
#include "util/range.h"

namespace gs {

// Box of 3D vectors; each component is picked on its own, limits included.
class RangeVector3 final : public Range<eng::Vec3> {
public:
    RangeVector3() = default;
    RangeVector3(eng::Vec3 min, eng::Vec3 max) : Range(min, max) {}

    eng::Vec3 RandomValue() const override;

    static constexpr auto fields() {
        return std::tuple{eng::field<RangeVector3, eng::Vec3>("min", &RangeVector3::min),
                          eng::field<RangeVector3, eng::Vec3>("max", &RangeVector3::max)};
    }
};

}  // namespace gs
