#include "platform/ui/ui_system.h"

#include <algorithm>

#include "platform/base/screen.h"
#include "platform/ui/rect.h"
#include "platform/render/ui_draw_list.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font.h"
#include "platform/ui/graphic.h"
#include "platform/ui/graphic_raycaster.h"
#include "platform/ui/rect_transform.h"

namespace eng {

UiSystem& Ui::ensure(World& world) {
    if (UiSystem* s = world.system<UiSystem>()) return *s;
    return world.addSystem<UiSystem>();
}

void UiSystem::registerCanvas(Canvas& c) {
    const Ref<Canvas> ref(&c);
    if (std::find(canvases_.begin(), canvases_.end(), ref) == canvases_.end()) canvases_.push_back(ref);
}

void UiSystem::layOut(Canvas& c, RectTransform& rt) {
    if (c.layoutSettled()) return;
    ++treeLayouts_;
    Rect rect;
    const bool changed = rt.layoutCanvasTree(rect);
    // A pass that moved something is run again next time: it is the pass that
    // finds every placement as it would write it that shows the tree settled
    // (the canvas's own placement, worked out through its parent's transform,
    // need not come out the same twice).
    c.layoutStale_ = changed;
    c.laidOutWidth_ = Screen::width;
    c.laidOutHeight_ = Screen::height;
    c.laidOutReference_ = c.referenceResolution;
    c.laidOutMatch_ = c.matchWidthOrHeight;
    c.laidOutRect_ = rect;
}

void UiSystem::watchedEntityChanged(Entity& e) { Canvas::layoutChangedAt(e); }

void UiSystem::componentDestroyed(Component& c) {
    // A RectTransform or Canvas taken off an entity of a tree changes how the
    // tree is laid out. An entity destroyed leaves its tree, which moves
    // nothing else in it, so its components need not be heard of.
    const Entity& e = c.entity();
    if (e.changesWatched() && !e.destroyed()) Canvas::layoutChangedAt(e);
}

const std::vector<Canvas*>& UiSystem::refresh() {
    canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(), [](const Ref<Canvas>& r) { return !r; }),
                    canvases_.end());
    sorted_.clear();
    for (const Ref<Canvas>& r : canvases_) {
        Canvas* c = r.get();
        if (!c->entity().activeInHierarchy()) continue;
        // Layout does not depend on being enabled, so a canvas switched on later
        // shows the right layout in its first frame.
        if (c->isRootCanvas())
            if (RectTransform* rt = c->getComponent<RectTransform>()) layOut(*c, *rt);
        if (c->sortsOnItsOwn() && c->drawsNow()) sorted_.push_back(c);
    }
    // Serials are unique, so the order is total and the same on every run.
    std::sort(sorted_.begin(), sorted_.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->creationSerial() < b->creationSerial();
    });
    return sorted_;
}

void UiSystem::buildDrawList(UiDrawList& list) {
    list.quads.clear();
    for (Canvas* c : refresh()) {
        c->collectGraphics(graphics_);
        for (Graphic* g : graphics_) g->populate(list.quads);
    }
    const Font* font = Font::defaultFontIfLoaded();
    list.font = font ? font->atlas() : UiFontAtlas{};
}

void UiSystem::render() {
    UiDrawList& list = UiDrawList::current();
    if (list.readers > 0) {
        buildDrawList(list);
        return;
    }
    // Nothing will draw the list. Layout still runs (where anything changed):
    // it places the elements' entities, which game code and the state dump read.
    (void)refresh();
    list.quads.clear();
    list.font = UiFontAtlas{};
}

Graphic* UiSystem::raycast(Vec2 screenPoint) {
    const std::vector<Canvas*>& order = refresh();
    for (size_t i = order.size(); i-- > 0;) {
        GraphicRaycaster* r = order[i]->getComponent<GraphicRaycaster>();
        if (!r || !r->isActiveAndEnabled()) continue;
        if (Graphic* g = r->raycast(screenPoint)) return g;
    }
    return nullptr;
}

}  // namespace eng
