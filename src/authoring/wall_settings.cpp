#include "authoring/wall_settings.h"

namespace gs {

namespace {
// The larger of value and floor, written so that a NaN (a broken data entry)
// also comes out as floor: the wall must end up with a positive size.
float AtLeast(float value, float floor) { return value > floor ? value : floor; }
}  // namespace

void WallSettings::Validate(float length) {
    height = AtLeast(height, 0.01f);
    thickness = AtLeast(thickness, 0.01f);
    door.Validate(length);
}

}  // namespace gs
