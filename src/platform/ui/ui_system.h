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
#include <vector>

#include "platform/base/math.h"
#include "platform/scene/handle.h"
#include "platform/scene/world.h"

namespace eng {

class Canvas;
class Graphic;
struct UiDrawList;

class UiSystem : public WorldSystem {
public:
    static constexpr int kOrder = SystemOrder::Interface;

public:
    void render() override;

    // Canvases join in their Awake; destroyed ones drop out by themselves.
    void registerCanvas(Canvas& c);

    // Lays every canvas out and returns those that draw now and sort on their
    // own, in drawing order (first drawn first). Valid until the next call or
    // the next destroy.
    const std::vector<Canvas*>& refresh();
    // Clears `list` and fills it with this frame's quads and the font atlas.
    void buildDrawList(UiDrawList& list);
    // The top-most raycast-target graphic under `screenPoint`, looking only at
    // canvases with an enabled GraphicRaycaster; nullptr when there is none.
    Graphic* raycast(Vec2 screenPoint);

private:
    std::vector<Ref<Canvas>> canvases_;
    std::vector<Canvas*> sorted_;
    std::vector<Graphic*> graphics_;
};

struct Ui {
    // The world's interface system, added if it has none yet.
    static UiSystem& ensure(World& world);
};

}  // namespace eng
