#include "util/range_vector2.h"

#include "platform/base/random.h"

namespace gs {

eng::Vec2 RangeVector2::RandomValue() const {
    // Separate statements: the draws must come x first, then y, so that a seeded
    // run repeats; the order of evaluating constructor arguments is unspecified.
    const float x = eng::Random::range(min.x, max.x);
    const float y = eng::Random::range(min.y, max.y);
    return {x, y};
}

}  // namespace gs
