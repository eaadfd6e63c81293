#pragma once
// The interface system: keeps the canvases of a world, lays them out and fills
// UiDrawList::current() in the render step (canvases by sorting order, then
// elements in hierarchy order). It must be added to the world before the
// renderer, which draws that list in the same step.
//
// The list is cleared and refilled every frame, keeping its capacity: once the
// interface has been drawn a first time, a frame allocates nothing. It is
// filled only while a UiDrawListReader lives (the renderer holds one); without
// one the render step only lays the canvases out.
//
// Laying out a root canvas's tree is skipped while nothing it depends on has
// changed since its last run, when its entities already hold what it would
// write. What it reads: the screen size and the canvas's scale settings
// (compared with those of the last run), every RectTransform's fields (a setter
// lays out what its value moves at once, and tells), the tree's entities and
// their components (the world tells of a child or a component added to an
// entity of the tree, the system of a component taken off one), and the
// transforms it reads and writes: the entities of the tree are watched
// (Entity::watchChanges), so a move of any of them or of an ancestor of the
// canvas, by anyone, is told. Activity and enabling play no part in a layout.
#include <cstdint>
#include <vector>

#include "platform/base/math.h"
#include "platform/scene/handle.h"
#include "platform/scene/world.h"

namespace eng {

class Canvas;
class Graphic;
class RectTransform;
struct UiDrawList;

class UiSystem : public WorldSystem {
public:
    static constexpr int kOrder = SystemOrder::Interface;

public:
    void render() override;
    void watchedEntityChanged(Entity& e) override;
    void componentDestroyed(Component& c) override;

    // Canvases join in their Awake; destroyed ones drop out by themselves.
    void registerCanvas(Canvas& c);

    // Brings the layout of every active root canvas up to date (laying out
    // again the trees that may have changed, see above) and returns the
    // canvases that draw now and sort on their own, in drawing order (first
    // drawn first). Valid until the next call or the next destroy.
    const std::vector<Canvas*>& refresh();
    // Clears `list` and fills it with this frame's quads and the font atlas.
    void buildDrawList(UiDrawList& list);
    // The top-most raycast-target graphic under `screenPoint`, looking only at
    // canvases with an enabled GraphicRaycaster; nullptr when there is none.
    Graphic* raycast(Vec2 screenPoint);

    // How many times a root canvas's tree has been laid out by refresh: for
    // tests and benchmarks to see what a frame did again.
    uint64_t treeLayouts() const { return treeLayouts_; }

private:
    void layOut(Canvas& c, RectTransform& rt);
    uint64_t treeLayouts_ = 0;
    std::vector<Ref<Canvas>> canvases_;
    std::vector<Canvas*> sorted_;
    std::vector<Graphic*> graphics_;
};

struct Ui {
    // The world's interface system, added if it has none yet.
    static UiSystem& ensure(World& world);
};

}  // namespace eng
