#pragma once
// Canvas: the root of an interface drawn over the screen (screen space). Its
// elements are laid out in reference units and scaled to the screen's pixels.
//
// Scale rule: the reference resolution (1080×1920 by default) is matched to the
// screen by blending the width and height ratios in log space,
//   scale = exp((1 - m)·ln(W / refW) + m·ln(H / refH)),  m = matchWidthOrHeight,
// so with the default m = 0.5 the scale is sqrt(W/refW · H/refH): 0.5 at 540×960,
// 1 at 1080×1920, and between the two ratios on a taller or wider phone. The
// root canvas's rect covers the whole screen in reference units (Screen size /
// scale), centred on its pivot, so the canvas entity sits at the screen centre
// with a local scale of (scale, scale, 1).
//
// Drawing order: canvases that sort on their own (root canvases, and nested ones
// with overrideSorting) are drawn by sortingOrder, ties by creation order; within
// one, elements are drawn in hierarchy order (parents before children, siblings
// in order), so the last drawn is on top. A nested canvas without overrideSorting
// is part of its parent's drawing. A disabled canvas (setEnabled(false)) draws
// nothing, nor do the canvases nested in it, and none of them get pointer events.
// A canvas gets pointer events only through a GraphicRaycaster on its entity.
//
// Adding a Canvas adds a RectTransform to its entity if it has none, and adds the
// interface system to the world if it has none (Ui::ensure).
//
// Each root canvas remembers whether its tree's layout may be out of date
// (UiSystem::refresh lays out only those): anything that changes a layout input
// or output below or at a canvas marks it (layoutChangedAt), and the screen size
// and this canvas's own scale settings are compared with those of its last layout.
#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/base/math.h"
#include "platform/scene/component.h"
#include "platform/scene/fields.h"
#include "platform/ui/rect.h"

namespace eng {

class Graphic;
class RectTransform;

class Canvas final : public Component {
public:
    static constexpr auto fields() {
        return std::tuple{field("sortingOrder", &Canvas::sortingOrder), field("overrideSorting", &Canvas::overrideSorting),
                          field("referenceResolution", &Canvas::referenceResolution).above(0),
                          field("matchWidthOrHeight", &Canvas::matchWidthOrHeight).range(0, 1)};
    }

    int sortingOrder = 0;
    // A nested canvas sorts on its own (by its sortingOrder) only with this on.
    bool overrideSorting = false;
    // Used by root canvases; nested canvases take their root's scale.
    Vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0.5f;  // 0 matches the width, 1 the height

    Canvas();
    void Awake() override;

    // Pixels per reference unit on the current screen (see the scale rule above).
    float scaleFactor() const;
    // The root canvas's rect size in reference units: the screen's size / scale.
    Vec2 screenSizeInReferenceUnits() const;

    // True when no ancestor entity holds a canvas.
    bool isRootCanvas() const;
    // The outermost canvas of this one's hierarchy (itself for a root canvas).
    const Canvas& rootCanvas() const;
    Canvas& rootCanvas() { return const_cast<Canvas&>(std::as_const(*this).rootCanvas()); }
    // Root canvases and nested ones with overrideSorting.
    bool sortsOnItsOwn() const { return overrideSorting || isRootCanvas(); }
    // Active and enabled, and so is every canvas it is nested in.
    bool drawsNow() const;

    // The graphics this canvas draws, in drawing order (enabled graphics on
    // active entities; nested canvases that sort on their own or are disabled
    // are left out). Clears `out` first; pointers are valid until the next destroy.
    void collectGraphics(std::vector<Graphic*>& out) const;

    // Breaks sorting ties: smaller was created first.
    uint64_t creationSerial() const { return serial_; }

    // Something a layout reads or writes changed at `e` (a RectTransform's
    // field, a transform, a child or a component): every canvas on `e` or an
    // ancestor lays its tree out again in the interface system's next pass.
    static void layoutChangedAt(const Entity& e);

private:
    friend class UiSystem;
    friend class RectTransform;
    static void collect(const Entity& e, bool batchRoot, std::vector<Graphic*>& out);
    // True when this root canvas's last layout found every placement as it left
    // it, nothing has changed since, and the screen and the scale settings are
    // those it used: every entity of the tree already holds what a layout
    // would write, and laidOutRect_ is the canvas's rect.
    bool layoutSettled() const;
    uint64_t serial_;
    // Kept by UiSystem::refresh (and by RectTransform's setters, which leave a
    // settled tree settled): whether the tree must be laid out again, and the
    // screen, scale settings and rect of the last layout.
    bool layoutStale_ = true;
    int laidOutWidth_ = 0;
    int laidOutHeight_ = 0;
    Vec2 laidOutReference_{0, 0};
    float laidOutMatch_ = 0;
    Rect laidOutRect_{};
};

}  // namespace eng
