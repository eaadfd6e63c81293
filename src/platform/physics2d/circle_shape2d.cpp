/*
 * Checks a loaded circle's layer and radius.
 */
#include "platform/physics2d/circle_shape2d.h"

#include "platform/scene/field_io.h"

namespace eng {

void CircleShape2D::CheckData(LoadContext& ctx) {
    // Queries shift a 32-bit mask by the layer, so 32 would be undefined.
    if (layer < 0 || layer > 31) {
        ctx.fieldPath.push_back("layer");
        ctx.fail("a layer is 0 to 31");
    }
    if (!(radius >= 0)) {
        ctx.fieldPath.push_back("radius");
        ctx.fail("a radius must be 0 or more");
    }
}

}  // namespace eng
