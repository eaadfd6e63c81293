#pragma once
// A ghost rarity (design asset): its colour and the coins one ghost is worth.
#include <tuple>

#include "platform/base/math.h"
#include "platform/scene/fields.h"
#include "util/range_int.h"

namespace gs {

struct RarityData {
    eng::Color color;
    RangeInt money;  // drawn with RandomValue: min inclusive, max exclusive

    static constexpr auto fields() {
        return std::tuple{eng::field("color", &RarityData::color), eng::field("money", &RarityData::money).min(0).ordered()};
    }
};

}  // namespace gs
