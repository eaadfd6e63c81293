#pragma once
#include <cstdint>
#include <tuple>

#include "platform/scene/fields.h"
#include "util/range.h"

namespace gs {

// Whole-number range, e.g. the coins a ghost is worth. The pick includes min and
// excludes max, so RangeInt(1, 4) gives 1, 2 or 3; equal limits give min.
class RangeInt final : public Range<int32_t> {
public:
    RangeInt() = default;
    RangeInt(int32_t min, int32_t max) : Range(min, max) {}

    int32_t RandomValue() const override;

    static constexpr auto fields() {
        return std::tuple{eng::field<RangeInt, int32_t>("min", &RangeInt::min),
                          eng::field<RangeInt, int32_t>("max", &RangeInt::max)};
    }
};

}  // namespace gs
