#pragma once
// Image: a shape drawn procedurally over its rect (no image files): a
// rectangle, rounded rectangle, circle, ring or pointing hand, in one colour.
// A Filled image shows only a part of the shape, cut as fillMethod says, which
// is how progress bars and radial timers are made.
#include <tuple>

#include "platform/render/ui_draw_list.h"
#include "platform/scene/fields.h"
#include "platform/ui/graphic.h"

namespace eng {

enum class ImageType : uint8_t { Simple, Filled };
enum class FillMethod : uint8_t { Horizontal, Vertical, Radial90, Radial180, Radial360 };

inline constexpr EnumEntry<UiShape> kUiShapeEntries[] = {
    {UiShape::Rect, "Rect"},
    {UiShape::RoundedRect, "RoundedRect"},
    {UiShape::Circle, "Circle"},
    {UiShape::Ring, "Ring"},
    {UiShape::HandPointer, "HandPointer"},
};
inline const auto& enumEntries(UiShape) { return kUiShapeEntries; }

inline constexpr EnumEntry<ImageType> kImageTypeEntries[] = {{ImageType::Simple, "Simple"}, {ImageType::Filled, "Filled"}};
inline const auto& enumEntries(ImageType) { return kImageTypeEntries; }

inline constexpr EnumEntry<FillMethod> kFillMethodEntries[] = {
    {FillMethod::Horizontal, "Horizontal"}, {FillMethod::Vertical, "Vertical"}, {FillMethod::Radial90, "Radial90"},
    {FillMethod::Radial180, "Radial180"},   {FillMethod::Radial360, "Radial360"},
};
inline const auto& enumEntries(FillMethod) { return kFillMethodEntries; }

class Image : public Graphic {
public:
    static constexpr auto fields() {
        return std::tuple_cat(Graphic::fields(),
                              std::tuple{field("shape", &Image::shape),
                                         field("cornerRadius", &Image::cornerRadius).min(0),
                                         field("ringThickness", &Image::ringThickness).range(0, 1),
                                         field("type", &Image::imageType),
                                         field("fillMethod", &Image::fillMethod),
                                         field("fillOrigin", &Image::fillOrigin).range(0, 3),
                                         field("fillClockwise", &Image::fillClockwise),
                                         field("fillAmount", &Image::fillAmount_)});
    }

    UiShape shape = UiShape::Rect;
    float cornerRadius = 0;      // RoundedRect, in the element's units
    float ringThickness = 0.2f;  // Ring, a fraction of the radius (0..1)
    ImageType imageType = ImageType::Simple;  // "type" in data
    FillMethod fillMethod = FillMethod::Radial360;
    // Where the fill starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom,
    // 1 top. Radial180/360: 0 bottom, 1 right, 2 top, 3 left. Radial90: 0
    // bottom-left, 1 top-left, 2 top-right, 3 bottom-right.
    int fillOrigin = 0;
    bool fillClockwise = true;

    // How much of a Filled image shows, 0..1; the setter clamps.
    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float amount);

    // A fill amount read from data is clamped as the setter clamps it, in every
    // build of the data (run-time copies of a template run no validation hook).
    void OnAfterDeserialize() { setFillAmount(fillAmount_); }
    // Bad fill settings in data are reported, not guessed at.
    void CheckData(LoadContext& ctx);

    void populate(std::vector<UiQuad>& out) override;

private:
    float fillAmount_ = 1;
};

}  // namespace eng
