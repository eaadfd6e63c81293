/*
 * Passes both limits to the integer overload of the generator's range.
 */
#include "util/range_int.h"

#include "platform/base/random.h"

namespace gs {

int32_t RangeInt::RandomValue() const { return eng::Random::range(min, max); }

}  // namespace gs
