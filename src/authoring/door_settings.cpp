#include "authoring/door_settings.h"

namespace gs {

namespace {
// Below lo gives lo, otherwise above hi gives hi. Unlike std::clamp this is
// defined when the limits cross (hi < lo, a wall shorter than 2 cm): a size
// below lo then still becomes lo and any other size becomes hi.
float Limit(float value, float lo, float hi) {
    if (value < lo) return lo;
    if (value > hi) return hi;
    return value;
}
}  // namespace

void DoorSettings::Validate(float wallLength) {
    size = Limit(size, 0.01f, wallLength - 0.01f);
    const float half = size / wallLength * 0.5f;
    offset = Limit(offset, half, 1.0f - half);
}

}  // namespace gs
