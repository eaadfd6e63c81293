#pragma once
// The autoplay player's own seeded generator. It is not the game's global
// one on purpose: a draw of the player's (a detour's direction) must not
// shift the game's own sequence (coin values), or a run with autoplay would
// play a different game than the same seed gives a person. splitmix64: a few
// lines, the same numbers on every platform.
#include <cstdint>

namespace gs {

class AutoplayRandom {
public:
    explicit AutoplayRandom(uint64_t seed) : state_(seed) {}

    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    float Value() { return static_cast<float>(Next() >> 40) / static_cast<float>(1ull << 24); }
    // Uniform in [min, max).
    float Range(float min, float max) { return min + (max - min) * Value(); }
    // Uniform integer in [min, maxExclusive); min when the range is empty.
    int Range(int min, int maxExclusive) {
        if (maxExclusive <= min) return min;
        return min + static_cast<int>(Next() % static_cast<uint64_t>(maxExclusive - min));
    }

private:
    uint64_t state_;
};

}  // namespace gs
