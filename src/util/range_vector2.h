#pragma once
#include <tuple>

#include "platform/base/math.h"
#include "platform/scene/fields.h"
#include "util/range.h"

namespace gs {

// Box of 2D vectors; each component is picked on its own, limits included.
class RangeVector2 final : public Range<eng::Vec2> {
public:
    RangeVector2() = default;
    RangeVector2(eng::Vec2 min, eng::Vec2 max) : Range(min, max) {}

    eng::Vec2 RandomValue() const override;

    static constexpr auto fields() {
        return std::tuple{eng::field<RangeVector2, eng::Vec2>("min", &RangeVector2::min),
                          eng::field<RangeVector2, eng::Vec2>("max", &RangeVector2::max)};
    }
};

}  // namespace gs
