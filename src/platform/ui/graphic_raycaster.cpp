/*
 * Hit-tests a canvas's graphics in reverse of their collected order, so the last drawn wins; a
 * disabled raycaster or a canvas not drawing now yields nothing.
 */
#include "platform/ui/graphic_raycaster.h"

#include "platform/scene/entity.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"

namespace eng {

Graphic* GraphicRaycaster::raycast(Vec2 screenPoint) {
    const Canvas* canvas = getComponent<Canvas>();
    if (!canvas || !isActiveAndEnabled() || !canvas->drawsNow()) return nullptr;
    canvas->collectGraphics(graphics_);
    for (size_t i = graphics_.size(); i-- > 0;) {
        Graphic* g = graphics_[i];
        if (g->raycastTarget && g->containsScreenPoint(screenPoint)) return g;
    }
    return nullptr;
}

}  // namespace eng
