#include "platform/ui/rect_transform.h"

#include "platform/base/screen.h"
#include "platform/scene/entity.h"
#include "platform/ui/canvas.h"

namespace eng {

// ---- layout inputs ---------------------------------------------------------------

void RectTransform::setAnchorMin(Vec2 v) {
    anchorMin_ = v;
    syncTransform();
}
void RectTransform::setAnchorMax(Vec2 v) {
    anchorMax_ = v;
    syncTransform();
}
void RectTransform::setAnchors(Vec2 min, Vec2 max) {
    anchorMin_ = min;
    anchorMax_ = max;
    syncTransform();
}
void RectTransform::setPivot(Vec2 v) {
    pivot_ = v;
    syncTransform();
}
void RectTransform::setAnchoredPosition(Vec2 v) {
    anchoredPosition_ = v;
    syncTransform();
}
void RectTransform::setSizeDelta(Vec2 v) {
    sizeDelta_ = v;
    syncTransform();
}

// ---- layout ----------------------------------------------------------------------

RectTransform::Placement RectTransform::place(const Rect& parentRect) const {
    const Vec2 pMin = parentRect.min();
    const Vec2 pSize = parentRect.size();
    const Vec2 aMin = pMin + anchorMin_ * pSize;
    const Vec2 aMax = pMin + anchorMax_ * pSize;
    const Vec2 span = aMax - aMin;
    return {aMin + span * pivot_ + anchoredPosition_, span + sizeDelta_};
}

Canvas* RectTransform::drivingCanvas() const {
    // Cheap test first: almost no element holds a canvas.
    Canvas* c = getComponent<Canvas>();
    return c && c->isRootCanvas() ? c : nullptr;
}

Rect RectTransform::parentRect() const {
    // An element under an entity without a RectTransform sits in an empty rect at
    // that entity's origin: its anchors all meet there.
    const Entity* p = entity().parent();
    if (!p) return {};
    const RectTransform* prt = p->getComponent<RectTransform>();
    return prt ? prt->rect() : Rect{};
}

Rect RectTransform::rect() const {
    if (const Canvas* c = drivingCanvas()) {
        const Vec2 s = c->screenSizeInReferenceUnits();
        return {-0.5f * s.x, -0.5f * s.y, s.x, s.y};
    }
    return rectFor(place(parentRect()).size);
}

void RectTransform::writeLocal(const Placement& p) {
    Entity& e = entity();
    e.setLocalPosition(Vec3(p.pivotPoint, e.localPosition().z));
}

Rect RectTransform::syncChain() {
    if (Canvas* c = drivingCanvas()) {
        Entity& e = entity();
        const float s = c->scaleFactor();
        e.setPosition(Vec3(0.5f * float(Screen::width), 0.5f * float(Screen::height), e.position().z));
        e.setRotation(identityQuat());
        const Vec3 ps = e.parent() ? e.parent()->lossyScale() : Vec3(1);
        e.setLocalScale(Vec3(ps.x != 0 ? s / ps.x : s, ps.y != 0 ? s / ps.y : s, ps.z != 0 ? 1 / ps.z : 1));
        return rect();
    }
    Rect pr{};
    if (Entity* p = entity().parent())
        if (RectTransform* prt = p->getComponent<RectTransform>()) pr = prt->syncChain();
    const Placement pl = place(pr);
    writeLocal(pl);
    return rectFor(pl.size);
}

void RectTransform::layoutChildren(Entity& e, const Rect& ownRect) {
    for (Entity* child : e.children()) {
        if (child->destroyed()) continue;
        if (RectTransform* rt = child->getComponent<RectTransform>())
            rt->layoutTree(ownRect);
        else
            layoutChildren(*child, Rect{});
    }
}

void RectTransform::layoutTree(const Rect& parentRect) {
    if (drivingCanvas()) {
        // A canvas below a plain element is still pinned to the screen.
        syncTransform();
        return;
    }
    const Placement pl = place(parentRect);
    writeLocal(pl);
    layoutChildren(entity(), rectFor(pl.size));
}

void RectTransform::syncTransform() {
    if (destroyed()) return;
    const Rect r = syncChain();
    layoutChildren(entity(), r);
}

// ---- positions -------------------------------------------------------------------

Vec3 RectTransform::position() {
    syncChain();
    return entity().position();
}

void RectTransform::setPosition(Vec3 worldPoint) {
    if (drivingCanvas()) return;
    Entity& e = entity();
    Rect pr{};
    Entity* p = e.parent();
    if (p)
        if (RectTransform* prt = p->getComponent<RectTransform>()) pr = prt->syncChain();
    const Vec3 local = p ? p->inverseTransformPoint(worldPoint) : worldPoint;
    // The pivot point is the anchor reference plus anchoredPosition (see place()).
    const Vec2 aMin = pr.min() + anchorMin_ * pr.size();
    const Vec2 aMax = pr.min() + anchorMax_ * pr.size();
    anchoredPosition_ = Vec2(local) - (aMin + (aMax - aMin) * pivot_);
    e.setLocalPosition(Vec3(e.localPosition().x, e.localPosition().y, local.z));
    syncTransform();
}

std::array<Vec3, 4> RectTransform::worldCorners() {
    const Rect r = syncChain();
    const Entity& e = entity();
    return {e.transformPoint({r.x, r.y, 0}), e.transformPoint({r.x, r.y + r.height, 0}),
            e.transformPoint({r.x + r.width, r.y + r.height, 0}), e.transformPoint({r.x + r.width, r.y, 0})};
}

Canvas* RectTransform::canvas() const { return getComponentInParent<Canvas>(); }

}  // namespace eng
