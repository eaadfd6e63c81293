#pragma once
#include <cstdint>
#include <limits>

namespace gs {

// a + b, held at the largest or smallest 32-bit value instead of wrapping round.
// The player's counters (money, level) are the save file's Int32s, and a
// counter that wrapped would turn a rich player poor or send the level index
// negative.
constexpr int32_t SaturatingAdd(int32_t a, int32_t b) {
    int32_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
}

}  // namespace gs
