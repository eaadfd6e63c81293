/*
 * Turns an image's settings into at most one UiQuad in screen pixels, with the fill described on
 * the quad instead of cut into geometry. CheckData() reports a bad fillOrigin in loaded data,
 * while populate() clamps whatever code has set since.
 */
#include "platform/ui/image.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/scene/field_io.h"
#include "platform/ui/rect_transform.h"

namespace eng {

void Image::setFillAmount(float amount) {
    // NaN would slip through clamp and show as anything; treat it as empty.
    fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

void Image::CheckData(LoadContext& ctx) {
    // Linear fills start at one of two ends, radial ones at one of four places: origin 2 with
    // Horizontal fails as outside 0..1.
    const int origins = fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical ? 2 : 4;
    if (fillOrigin < 0 || fillOrigin >= origins) {
        ctx.fieldPath.push_back("fillOrigin");
        ctx.fail("fillOrigin " + std::to_string(fillOrigin) + " is out of range for this fillMethod (0.." +
                 std::to_string(origins - 1) + ")");
    }
}

namespace {
UiFill uiFill(FillMethod m) {
    switch (m) {
        case FillMethod::Horizontal: return UiFill::Horizontal;
        case FillMethod::Vertical: return UiFill::Vertical;
        case FillMethod::Radial90: return UiFill::Radial90;
        case FillMethod::Radial180: return UiFill::Radial180;
        case FillMethod::Radial360: return UiFill::Radial360;
    }
    return UiFill::None;
}
}  // namespace

void Image::populate(std::vector<UiQuad>& out) {
    const RectTransform* rt = rectTransform();
    if (!rt) return;
    const Color c = drawColor();
    const bool filled = imageType == ImageType::Filled;
    if (c.a <= 0 || (filled && fillAmount_ <= 0)) return;
    const Rect r = rt->rect();
    const ScreenMapping m = screenMapping();
    UiQuad q;
    q.size = {r.width * m.scaleX, r.height * m.scaleY};
    // Negated so that a NaN size is rejected too, along with empty and negative ones.
    if (!(q.size.x > 0 && q.size.y > 0)) return;
    q.center = m.toScreen(r.center());
    q.rotation = m.rotation;
    q.color = c;
    q.shape = shape;
    // The smaller scale keeps corners round under uneven scaling: 10 units at scales 2 and 3
    // become 20 pixels.
    q.cornerRadius = cornerRadius * std::min(m.scaleX, m.scaleY);
    q.thickness = std::clamp(ringThickness, 0.0f, 1.0f);
    if (filled) {
        q.fill = uiFill(fillMethod);
        q.fillOrigin = uint8_t(std::clamp(fillOrigin, 0, 3));
        q.fillClockwise = fillClockwise;
        q.fillAmount = std::clamp(fillAmount_, 0.0f, 1.0f);
    }
    out.push_back(q);
}

}  // namespace eng
