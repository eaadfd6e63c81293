#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/base/screen.h"
#include "platform/scene/entity.h"
#include "platform/scene/type_registry.h"
#include "platform/scene/world.h"
#include "platform/ui/component_kind.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace eng {

namespace {
// Creation order across every world of the process; only the order matters.
uint64_t g_nextCanvasSerial = 1;
}  // namespace

Canvas::Canvas() : serial_(g_nextCanvasSerial++) {}

void Canvas::Awake() {
    // See Graphic::Awake for why the RectTransform is added by type.
    if (!getComponent<RectTransform>())
        world().addComponentOfType(entity(), TypeRegistry::componentType<RectTransform>());
    Ui::ensure(world()).registerCanvas(*this);
}

float Canvas::scaleFactor() const {
    const Canvas& root = rootCanvas();
    const float w = float(std::max(Screen::width, 1));
    const float h = float(std::max(Screen::height, 1));
    const float rw = root.referenceResolution.x > 0 ? root.referenceResolution.x : 1080.0f;
    const float rh = root.referenceResolution.y > 0 ? root.referenceResolution.y : 1920.0f;
    const float m = std::clamp(root.matchWidthOrHeight, 0.0f, 1.0f);
    // A blend of the logarithms treats "twice as wide" and "half as tall" alike,
    // which a plain average of the ratios would not.
    return std::exp((1 - m) * std::log(w / rw) + m * std::log(h / rh));
}

Vec2 Canvas::screenSizeInReferenceUnits() const {
    return Vec2(float(Screen::width), float(Screen::height)) / scaleFactor();
}

void Canvas::layoutChangedAt(const Entity& e) {
    // Every canvas above, not only the outermost: a nested one may be a root
    // again later, and must not trust a layout from before the change.
    for (const Entity* p = &e; p; p = p->parent())
        for (Component* c : p->components())
            if (Canvas* canvas = componentAs<Canvas>(c)) canvas->layoutStale_ = true;
}

bool Canvas::layoutSettled() const {
    // Bits, not ==: the scale is worked out from exactly these.
    return !layoutStale_ && laidOutWidth_ == Screen::width && laidOutHeight_ == Screen::height &&
           std::memcmp(&laidOutReference_, &referenceResolution, sizeof(Vec2)) == 0 &&
           std::memcmp(&laidOutMatch_, &matchWidthOrHeight, sizeof(float)) == 0;
}

bool Canvas::isRootCanvas() const {
    for (const Entity* p = entity().parent(); p; p = p->parent())
        if (p->getComponent<Canvas>()) return false;
    return true;
}

const Canvas& Canvas::rootCanvas() const {
    const Canvas* root = this;
    for (const Entity* p = entity().parent(); p; p = p->parent())
        if (const Canvas* c = p->getComponent<Canvas>()) root = c;
    return *root;
}

bool Canvas::drawsNow() const {
    if (!isActiveAndEnabled()) return false;
    for (const Entity* p = entity().parent(); p; p = p->parent())
        if (const Canvas* c = p->getComponent<Canvas>(); c && !c->enabled()) return false;
    return true;
}

void Canvas::collectGraphics(std::vector<Graphic*>& out) const {
    out.clear();
    collect(entity(), true, out);
}

void Canvas::collect(const Entity& e, bool batchRoot, std::vector<Graphic*>& out) {
    if (e.destroyed() || !e.activeInHierarchy()) return;
    if (!batchRoot)
        if (const Canvas* c = e.getComponent<Canvas>(); c && (!c->enabled() || c->overrideSorting)) return;
    for (Component* comp : e.components()) {
        if (comp->destroyed() || !comp->enabled()) continue;
        if (isComponentKind<Graphic>(*comp)) out.push_back(static_cast<Graphic*>(comp));
    }
    for (const Entity* child : e.children()) collect(*child, false, out);
}

}  // namespace eng
