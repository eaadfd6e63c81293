/*
 * Checks a loaded box's layer and size, putting the bad field's name on the path before failing.
 */
#include "platform/physics2d/box_shape2d.h"

#include "platform/scene/field_io.h"

namespace eng {

void BoxShape2D::CheckData(LoadContext& ctx) {
    if (layer < 0 || layer > 31) {
        ctx.fieldPath.push_back("layer");
        ctx.fail("a layer is 0 to 31");
    }
    // Negated so that a NaN side fails too.
    if (!(size.x >= 0 && size.y >= 0)) {
        ctx.fieldPath.push_back("size");
        ctx.fail("a box's width and height must be 0 or more");
    }
}

}  // namespace eng
