#pragma once
// RectTransform: where an interface element sits inside its parent's rectangle.
// Every entity of an interface carries one.
//
// Layout, in the parent's units (the parent's rect is relative to its pivot):
//   anchor rectangle  = parent rect's corner + anchorMin..anchorMax × parent size
//   size              = anchor rectangle's size + sizeDelta
//   pivot point       = anchor rectangle's corner + anchor rectangle's size × pivot
//                       + anchoredPosition
// With both anchors equal, sizeDelta is simply the size and anchoredPosition the
// pivot's offset from the anchor point. The element's rect is relative to its own
// pivot: {-pivot × size, size}.
//
// The entity's local position (x, y) is kept equal to the pivot point, so its
// world position is the pivot's screen point on a screen-space canvas. Its local
// rotation and scale are the element's own and turn/scale it about the pivot; the
// local z is left as it is. The root canvas's own RectTransform is driven by the
// Canvas (it covers the screen); its anchors, pivot and sizes are ignored.
//
// The layout is a pure function of the hierarchy, the canvas scale and
// Screen::width/height: rect() computes it on demand. The entity transforms are
// brought up to date by every setter (this element and its descendants), by
// position()/setPosition() (ancestors too), and by the interface system's layout
// pass before each hit test and each draw. That pass lays a root canvas's tree
// out again only when something it reads or writes may have changed since its
// last run (see UiSystem::refresh); an unchanged tree already holds what the
// pass would write. While a tree is settled so (Canvas), its canvas's placement
// and rect are taken as they stand rather than worked out again, and a setter
// keeps the tree settled: what it writes, this element and its descendants
// placed from the new value, is what the pass would write.
#include <array>
#include <tuple>

#include "platform/base/math.h"
#include "platform/scene/component.h"
#include "platform/scene/fields.h"
#include "platform/ui/rect.h"

namespace eng {

class Canvas;
class Entity;

class RectTransform final : public Component {
public:
    static constexpr auto fields() {
        return std::tuple{field("anchorMin", &RectTransform::anchorMin_),
                          field("anchorMax", &RectTransform::anchorMax_), field("pivot", &RectTransform::pivot_),
                          field("anchoredPosition", &RectTransform::anchoredPosition_),
                          field("sizeDelta", &RectTransform::sizeDelta_)};
    }

    void Awake() override { syncTransform(); }
    void OnValidate() override { inputChanged(); }

    // Layout inputs. Each setter brings the entity transforms of this element and
    // its descendants up to date.
    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    Vec2 anchoredPosition() const { return anchoredPosition_; }
    Vec2 sizeDelta() const { return sizeDelta_; }
    void setAnchorMin(Vec2 v);
    void setAnchorMax(Vec2 v);
    void setAnchors(Vec2 min, Vec2 max);
    void setPivot(Vec2 v);
    void setAnchoredPosition(Vec2 v);
    void setSizeDelta(Vec2 v);

    // The element's rectangle in its own units, relative to its pivot.
    Rect rect() const;

    // World position of the pivot: on a screen-space canvas, a screen point in
    // pixels. Brings this element's and its ancestors' transforms up to date first.
    Vec3 position();
    // Moves the element so that its pivot lands on `worldPoint`, by changing
    // anchoredPosition (and the local z); rotation, scale and size stay. No effect
    // on a root canvas, which is pinned to the screen.
    void setPosition(Vec3 worldPoint);

    // World corners: bottom-left, top-left, top-right, bottom-right (in the
    // element's own orientation). Brings the transforms up to date first.
    std::array<Vec3, 4> worldCorners();

    // The canvas this element belongs to: its own, or the nearest ancestor's.
    Canvas* canvas() const;

    // Writes the layout into the entity transforms of this element and its
    // descendants (ancestors are brought up to date too).
    void syncTransform();

    // The top-down layout pass below a parent whose rect is `parentRect`.
    void layoutTree(const Rect& parentRect);

    // The interface system's layout pass over the tree of the root canvas this
    // element drives: the placements syncTransform writes (the canvas's, then
    // every descendant's). On the way it watches each entity of the tree
    // (Entity::watchChanges) and reads its world transform, so that a later
    // change anywhere in the tree is heard of (Canvas::layoutChangedAt).
    // Returns whether it changed any transform, and the canvas's rect in `rect`.
    bool layoutCanvasTree(Rect& rect);

private:
    struct Placement {
        Vec2 pivotPoint;  // in the parent's units, relative to the parent's pivot
        Vec2 size;
    };
    Placement place(const Rect& parentRect) const;
    Rect rectFor(Vec2 size) const { return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y}; }
    // The root canvas this element drives, if it is one (its entity holds the
    // outermost Canvas).
    Canvas* drivingCanvas() const;
    Rect parentRect() const;
    // Brings the ancestors' and this element's transforms up to date, without
    // the descendants; returns this element's rect.
    Rect syncChain();
    // Places the entity at p (its local z kept); false when it was there to the bit.
    bool writeLocal(const Placement& p);
    static void layoutChildren(Entity& e, const Rect& ownRect);
    // layoutChildren for layoutCanvasTree; below a root canvas no element
    // drives a canvas of its own. Returns whether it changed any transform.
    static bool layoutWatchedChildren(Entity& e, const Rect& ownRect);
    // A layout input changed: marks the canvases above for the next pass and
    // brings this element's and its descendants' transforms up to date.
    void inputChanged();
    // Watches and reads the transforms of `e` and its descendants (see
    // layoutCanvasTree).
    static void watchTree(Entity& e);

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 anchoredPosition_{0, 0};
    Vec2 sizeDelta_{100, 100};
};

}  // namespace eng
