/*
 * Advances one process-wide state in next(), from which the float and integer draws are derived.
 * They therefore share one sequence, and an extra draw anywhere shifts all later results.
 */
#include "platform/base/random.h"

namespace eng::Random {

namespace {
// xoshiro128** seeded through splitmix64: small, fast, and identical everywhere.
uint32_t s_state[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x0DEADBEEu};

uint32_t rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}  // namespace

void seed(uint64_t s) {
    const uint64_t a = splitmix(s), b = splitmix(s);
    s_state[0] = static_cast<uint32_t>(a);
    s_state[1] = static_cast<uint32_t>(a >> 32);
    s_state[2] = static_cast<uint32_t>(b);
    s_state[3] = static_cast<uint32_t>(b >> 32);
    // An all-zero state would stay zero forever, as next() only shifts, rotates and xors it.
    if ((s_state[0] | s_state[1] | s_state[2] | s_state[3]) == 0) s_state[0] = 1;
}

uint32_t next() {
    const uint32_t result = rotl(s_state[1] * 5, 7) * 9;
    const uint32_t t = s_state[1] << 9;
    s_state[2] ^= s_state[0];
    s_state[3] ^= s_state[1];
    s_state[1] ^= s_state[2];
    s_state[0] ^= s_state[3];
    s_state[2] ^= t;
    s_state[3] = rotl(s_state[3], 11);
    return result;
}

float value() {
    // 24 bits over 2^24 - 1 steps, so that both 0 and 1 are reachable exactly.
    return static_cast<float>(next() >> 8) / 16777215.0f;
}

int range(int min, int maxExclusive) {
    // Returns without drawing, so an empty range leaves the sequence where it was.
    if (maxExclusive <= min) return min;
    // Widened to 64 bits first, because the distance between two ints can exceed the int range.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    // Rejection keeps the pick uniform for spans that do not divide 2^32.
    const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    // For a span of 10 the limit is 4294967290, so the top six raw values are drawn again and one
    // call may consume several draws.
    uint64_t r;
    do {
        r = next();
    } while (r >= limit);
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(r % span));
}

float range(float min, float max) { return min + (max - min) * value(); }

}  // namespace eng::Random
