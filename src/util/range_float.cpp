/*
 * Passes both limits to the float overload of the generator's range.
 */
#include "util/range_float.h"

#include "platform/base/random.h"

namespace gs {

float RangeFloat::RandomValue() const { return eng::Random::range(min, max); }

}  // namespace gs
