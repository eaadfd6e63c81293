#include "util/range_vector3.h"

#include "platform/base/random.h"

namespace gs {

eng::Vec3 RangeVector3::RandomValue() const {
    // x, then y, then z, as separate statements so a seeded run repeats.
    const float x = eng::Random::range(min.x, max.x);
    const float y = eng::Random::range(min.y, max.y);
    const float z = eng::Random::range(min.z, max.z);
    return {x, y, z};
}

}  // namespace gs
