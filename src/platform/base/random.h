#pragma once
// The one global random generator. Seedable so that headless runs repeat.
// Draws are made in call order; the same seed gives the same sequence on every
// platform (no standard-library distributions, whose results differ by library).
#include <cstdint>

namespace eng {

namespace Random {
void seed(uint64_t s);
// Uniform in [0, 1]; both ends are possible.
float value();
// Uniform integer in [min, maxExclusive); min when maxExclusive <= min.
int range(int min, int maxExclusive);
// Uniform float in [min, max], both ends possible.
float range(float min, float max);
// Raw 32 random bits.
uint32_t next();
}  // namespace Random

}  // namespace eng
