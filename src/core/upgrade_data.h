#pragma once
// One row of an upgrade table: the setting after k purchases, bought for `cost`.
#include <cstdint>
#include <tuple>

#include "platform/scene/fields.h"

namespace gs {

struct UpgradeData {
    int32_t cost = 0;  // money paid to reach this row; row 0's is never asked for
    float value = 0;   // a radius, a rope length, or a tank capacity (truncated by its user)

    static constexpr auto fields() {
        return std::tuple{eng::field("cost", &UpgradeData::cost).min(0).orExactly(-1), eng::field("value", &UpgradeData::value).min(0)};
    }
};

}  // namespace gs
