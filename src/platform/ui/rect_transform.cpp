#include "platform/ui/rect_transform.h"

#include <cstring>

#include "platform/base/screen.h"
#include "platform/scene/entity.h"
#include "platform/ui/canvas.h"

namespace eng {

// ---- layout inputs ---------------------------------------------------------------

void RectTransform::setAnchorMin(Vec2 v) {
    anchorMin_ = v;
    inputChanged();
}
void RectTransform::setAnchorMax(Vec2 v) {
    anchorMax_ = v;
    inputChanged();
}
void RectTransform::setAnchors(Vec2 min, Vec2 max) {
    anchorMin_ = min;
    anchorMax_ = max;
    inputChanged();
}

void RectTransform::inputChanged() {
    if (destroyed()) return;
    // The root canvas above, if its tree is settled. The sync below then leaves
    // every entity of the tree where a layout of it would put it: this element
    // and its descendants are placed from the new input, by the same arithmetic;
    // its ancestors and everything else do not depend on it and stay as they
    // were. So the tree stays settled, once what moved is watched again.
    Canvas* root = canvas();
    if (root) root = &root->rootCanvas();
    if (root && !root->layoutSettled()) root = nullptr;
    Canvas::layoutChangedAt(entity());
    syncTransform();
    if (root) {
        watchTree(entity());
        root->layoutStale_ = false;
    }
}

void RectTransform::watchTree(Entity& e) {
    e.watchChanges();
    (void)e.worldVersion();
    for (Entity* child : e.children())
        if (!child->destroyed()) watchTree(*child);
}
void RectTransform::setPivot(Vec2 v) {
    pivot_ = v;
    inputChanged();
}
void RectTransform::setAnchoredPosition(Vec2 v) {
    anchoredPosition_ = v;
    inputChanged();
}
void RectTransform::setSizeDelta(Vec2 v) {
    sizeDelta_ = v;
    inputChanged();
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
        if (c->layoutSettled()) return c->laidOutRect_;
        const Vec2 s = c->screenSizeInReferenceUnits();
        return {-0.5f * s.x, -0.5f * s.y, s.x, s.y};
    }
    return rectFor(place(parentRect()).size);
}

bool RectTransform::writeLocal(const Placement& p) {
    Entity& e = entity();
    const Vec3 before = e.localPosition();
    const Vec3 now(p.pivotPoint, before.z);
    if (std::memcmp(&before, &now, sizeof before) == 0) return false;
    e.setLocalPosition(now);
    return true;
}

Rect RectTransform::syncChain() {
    if (Canvas* c = drivingCanvas()) {
        // A settled tree's canvas already sits where this would put it.
        if (c->layoutSettled()) return c->laidOutRect_;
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

bool RectTransform::layoutWatchedChildren(Entity& e, const Rect& ownRect) {
    bool changed = false;
    for (Entity* child : e.children()) {
        if (child->destroyed()) continue;
        child->watchChanges();
        Rect childRect{};
        if (RectTransform* rt = child->getComponent<RectTransform>()) {
            const Placement pl = rt->place(ownRect);
            changed |= rt->writeLocal(pl);
            childRect = rt->rectFor(pl.size);
        }
        // Read, so that the entity's next move is a change from a clean
        // placement, which is what tells the watchers (its parent is read already).
        (void)child->worldVersion();
        changed |= layoutWatchedChildren(*child, childRect);
    }
    return changed;
}

bool RectTransform::layoutCanvasTree(Rect& rect) {
    if (destroyed()) return false;
    Entity& e = entity();
    const Vec3 p = e.localPosition();
    const Quat q = e.localRotation();
    const Vec3 s = e.localScale();
    const Rect r = syncChain();
    rect = r;
    const Vec3 p1 = e.localPosition();
    const Quat q1 = e.localRotation();
    const Vec3 s1 = e.localScale();
    bool changed = std::memcmp(&p, &p1, sizeof p) != 0 || std::memcmp(&q, &q1, sizeof q) != 0 ||
                   std::memcmp(&s, &s1, sizeof s) != 0;
    e.watchChanges();
    (void)e.worldVersion();
    changed |= layoutWatchedChildren(e, r);
    return changed;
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
    inputChanged();
}

std::array<Vec3, 4> RectTransform::worldCorners() {
    const Rect r = syncChain();
    const Entity& e = entity();
    return {e.transformPoint({r.x, r.y, 0}), e.transformPoint({r.x, r.y + r.height, 0}),
            e.transformPoint({r.x + r.width, r.y + r.height, 0}), e.transformPoint({r.x + r.width, r.y, 0})};
}

Canvas* RectTransform::canvas() const { return getComponentInParent<Canvas>(); }

}  // namespace eng
