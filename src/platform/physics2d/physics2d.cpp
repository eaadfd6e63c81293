#include "platform/physics2d/physics2d.h"

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/base/slot_table.h"
#include "platform/physics2d/box_shape2d.h"
#include "platform/physics2d/circle_shape2d.h"
#include "platform/physics2d/shape2d.h"
#include "platform/scene/entity.h"

namespace eng {

// [SECTION] slots and placement
// [SECTION] queries

namespace {

b2Vec2 toB2(Vec2 v) { return b2Vec2(v.x, v.y); }
Vec2 fromB2(b2Vec2 v) { return Vec2(v.x, v.y); }

// A direction of (near) zero length sweeps nothing; anything else is made unit.
bool unitDirection(Vec2 direction, Vec2& unit) {
    const float len = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    if (!(len > 1e-12f)) return false;
    unit = direction / len;
    return true;
}

// The radius by which a shape's true outline exceeds its distance proxy's core:
// a circle's core is its centre, a polygon's core is the polygon itself (Box2D's
// polygon skin is not part of the shape as designers see it).
float outlineRadius(const b2Shape& s) { return s.GetType() == b2Shape::e_circle ? s.m_radius : 0.0f; }

}  // namespace

// ---- [SECTION] slots and placement ---------------------------------------------

struct Physics2D::Impl {
    struct Slot {
        Ref<Shape2D> shape;
        b2Body* body = nullptr;
        b2Fixture* fixture = nullptr;  // null while the shape has no area
        // What the fixture was made from, so that a change is noticed cheaply.
        Vec2 offset{0, 0};
        Vec2 extent{-1, -1};  // circle: (radius, 0); box: size; negative until first made
        int layer = 0;
    };

    b2World world{b2Vec2(0.0f, 0.0f)};
    // Indexed by Shape2D::proxy_; a fixture's user data is its slot's index + 1.
    SlotTable<Slot> slots;

    static Vec2 extentOf(const Shape2D& s) {
        if (s.kind() == Shape2D::Kind::Circle) return Vec2(static_cast<const CircleShape2D&>(s).radius, 0.0f);
        return static_cast<const BoxShape2D&>(s).size;
    }

    void rebuildFixture(int index, const Shape2D& s, Vec2 extent) {
        Slot& slot = slots[static_cast<uint32_t>(index)];
        if (slot.fixture) slot.body->DestroyFixture(slot.fixture);
        slot.fixture = nullptr;
        slot.offset = s.offset;
        slot.extent = extent;
        b2FixtureDef def;
        def.isSensor = true;  // nothing here ever makes contacts; only queries look
        def.density = 0.0f;
        def.userData.pointer = static_cast<uintptr_t>(index) + 1;
        b2CircleShape circle;
        b2PolygonShape box;
        if (s.kind() == Shape2D::Kind::Circle) {
            if (!(extent.x > 0)) return;
            circle.m_p = toB2(s.offset);
            circle.m_radius = extent.x;
            def.shape = &circle;
        } else {
            if (!(extent.x > 0 && extent.y > 0)) return;
            box.SetAsBox(extent.x * 0.5f, extent.y * 0.5f, toB2(s.offset), 0.0f);
            def.shape = &box;
        }
        slot.fixture = slot.body->CreateFixture(&def);
    }

    void syncSlot(int index, const Shape2D& s) {
        Slot& slot = slots[static_cast<uint32_t>(index)];
        const bool enabled = s.isActiveAndEnabled();
        if (slot.body->IsEnabled() != enabled) slot.body->SetEnabled(enabled);
        if (!enabled) return;
        slot.layer = s.layer;
        const Vec2 extent = extentOf(s);
        if (extent != slot.extent || s.offset != slot.offset) rebuildFixture(index, s, extent);
        const Entity& e = s.entity();
        const Vec3 p = e.position();
        const float angle = e.eulerAngles().z * kDeg2Rad;
        const b2Vec2& at = slot.body->GetPosition();
        if (at.x != p.x || at.y != p.y || slot.body->GetAngle() != angle)
            slot.body->SetTransform(b2Vec2(p.x, p.y), angle);
    }

    void release(int index) {
        const auto i = static_cast<uint32_t>(index);
        if (!slots.isLive(i)) return;
        world.DestroyBody(slots[i].body);  // takes its fixture along
        slots.erase(i);
    }

    void syncAll() {
        for (uint32_t i = 0; i < slots.size(); ++i) {
            if (!slots.isLive(i)) continue;
            const Shape2D* s = slots[i].shape.get();
            // Shapes leave through remove(); one that vanished without it is let go here.
            if (!s) {
                release(static_cast<int>(i));
                continue;
            }
            syncSlot(static_cast<int>(i), *s);
        }
    }

    const Slot* slotOf(b2Fixture* f) const {
        const uintptr_t p = f->GetUserData().pointer;
        if (p == 0 || p > slots.size()) return nullptr;
        const auto i = static_cast<uint32_t>(p - 1);
        return slots.isLive(i) ? &slots[i] : nullptr;
    }
    bool matches(b2Fixture* f, uint32_t mask) const {
        const Slot* slot = slotOf(f);
        return slot && ((mask >> slot->layer) & 1u) != 0;
    }
};

Physics2D& Physics2D::get() { return get(World::current()); }

Physics2D& Physics2D::get(World& world) {
    if (Physics2D* p = world.system<Physics2D>()) return *p;
    return world.addSystem<Physics2D>();
}

Physics2D::Physics2D() : impl_(std::make_unique<Impl>()) {}
Physics2D::~Physics2D() = default;

void Physics2D::add(Shape2D& shape) {
    if (shape.proxy_ >= 0) return;
    const int index = static_cast<int>(impl_->slots.insert().index);
    Impl::Slot& slot = impl_->slots[static_cast<uint32_t>(index)];
    b2BodyDef def;
    // Moved only by us (SetTransform), never by the solver.
    def.type = b2_kinematicBody;
    slot.body = impl_->world.CreateBody(&def);
    slot.shape = Ref<Shape2D>(&shape);
    shape.proxy_ = index;
    impl_->syncSlot(index, shape);
}

void Physics2D::remove(Shape2D& shape) {
    if (shape.proxy_ < 0) return;
    impl_->release(shape.proxy_);
    shape.proxy_ = -1;
}

int Physics2D::shapeCount() const { return static_cast<int>(impl_->slots.liveCount()); }

void Physics2D::syncShapes() { impl_->syncAll(); }

void Physics2D::fixedStep(float dt) {
    impl_->syncAll();
    // Nothing here is simulated (sensors on kinematic bodies make no contacts),
    // but the step is what empties the broad phase's buffer of moved shapes,
    // which would otherwise grow with every move.
    impl_->world.Step(dt, 1, 1);
}

// ---- [SECTION] queries -----------------------------------------------------------

namespace {

struct CoreDistance {
    float distance;  // between the shape's core and the point
    Vec2 nearest;    // on the shape's core
};

CoreDistance coreDistance(b2Fixture& f, Vec2 point) {
    b2CircleShape dot;
    dot.m_radius = 0.0f;
    b2DistanceInput in;
    in.proxyA.Set(f.GetShape(), 0);
    in.proxyB.Set(&dot, 0);
    in.transformA = f.GetBody()->GetTransform();
    in.transformB.Set(toB2(point), 0.0f);
    in.useRadii = false;
    b2SimplexCache cache;
    cache.count = 0;
    b2DistanceOutput out;
    b2Distance(&out, &cache, &in);
    return {out.distance, fromB2(out.pointA)};
}

// A hit at distance 0 for a query that begins overlapping the fixture.
RaycastHit2D startedInside(b2Fixture& f, Vec2 origin, Vec2 dir, const CoreDistance& cd) {
    RaycastHit2D h;
    h.hit = true;
    h.centroid = origin;
    if (f.TestPoint(toB2(origin)) || !(cd.distance > 1e-6f)) {
        // No surface normal can be told from inside.
        h.normal = -dir;
        h.point = origin;
    } else {
        h.normal = (origin - cd.nearest) / cd.distance;
        h.point = cd.nearest + h.normal * outlineRadius(*f.GetShape());
    }
    return h;
}

class ClosestRay final : public b2RayCastCallback {
public:
    ClosestRay(const Physics2D::Impl& impl, uint32_t mask) : impl_(impl), mask_(mask) {}
    float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
        if (!impl_.matches(f, mask_)) return -1.0f;  // not there: go on unclipped
        best = f;
        bestPoint = point;
        bestNormal = normal;
        bestFraction = fraction;
        return fraction;  // clip: only nearer hits from here on
    }
    b2Fixture* best = nullptr;
    b2Vec2 bestPoint, bestNormal;
    float bestFraction = 1.0f;

private:
    const Physics2D::Impl& impl_;
    uint32_t mask_;
};

// Calls fn(fixture) for each fixture in the mask whose AABB meets `box`; fn
// returns false to stop.
template <class Fn>
class AabbVisitor final : public b2QueryCallback {
public:
    AabbVisitor(const Physics2D::Impl& impl, uint32_t mask, Fn& fn) : impl_(impl), mask_(mask), fn_(fn) {}
    bool ReportFixture(b2Fixture* f) override { return !impl_.matches(f, mask_) || fn_(*f); }

private:
    const Physics2D::Impl& impl_;
    uint32_t mask_;
    Fn& fn_;
};

template <class Fn>
void visitAabb(const Physics2D::Impl& impl, uint32_t mask, Vec2 lo, Vec2 hi, Fn fn) {
    AabbVisitor<Fn> v(impl, mask, fn);
    b2AABB box;
    box.lowerBound = toB2(lo);
    box.upperBound = toB2(hi);
    impl.world.QueryAABB(&v, box);
}

Ref<Shape2D> shapeOf(const Physics2D::Impl& impl, b2Fixture& f) {
    const auto* slot = impl.slotOf(&f);
    return slot ? slot->shape : Ref<Shape2D>();
}

}  // namespace

RaycastHit2D Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance, uint32_t layerMask) {
    impl_->syncAll();
    Vec2 dir(0, 0);
    const bool sweeps = unitDirection(direction, dir) && distance > 0;

    // A shape holding the origin is the first one met. Box2D's ray cast would
    // pass out of it unseen.
    RaycastHit2D inside;
    const Vec2 eps(1e-4f, 1e-4f);
    visitAabb(*impl_, layerMask, origin - eps, origin + eps, [&](b2Fixture& f) {
        if (!f.TestPoint(toB2(origin))) return true;
        inside = startedInside(f, origin, dir, CoreDistance{0.0f, origin});
        inside.collider = shapeOf(*impl_, f);
        return false;
    });
    if (inside.hit || !sweeps) return inside;

    ClosestRay ray(*impl_, layerMask);
    impl_->world.RayCast(&ray, toB2(origin), toB2(origin + dir * distance));
    RaycastHit2D h;
    if (!ray.best) return h;
    h.hit = true;
    h.point = fromB2(ray.bestPoint);
    h.centroid = h.point;
    h.normal = fromB2(ray.bestNormal);
    h.fraction = ray.bestFraction;
    h.distance = ray.bestFraction * distance;
    h.collider = shapeOf(*impl_, *ray.best);
    return h;
}

RaycastHit2D Physics2D::CircleCast(Vec2 origin, float radius, Vec2 direction, float distance, uint32_t layerMask) {
    if (!(radius > 0)) return Raycast(origin, direction, distance, layerMask);
    impl_->syncAll();
    Vec2 dir(0, 0);
    const bool sweeps = unitDirection(direction, dir) && distance > 0;
    const Vec2 end = origin + dir * (sweeps ? distance : 0.0f);
    const Vec2 lo = glm::min(origin, end) - Vec2(radius);
    const Vec2 hi = glm::max(origin, end) + Vec2(radius);

    RaycastHit2D best;
    float bestLambda = 2.0f;
    visitAabb(*impl_, layerMask, lo, hi, [&](b2Fixture& f) {
        const b2Shape& target = *f.GetShape();
        const float outline = outlineRadius(target);
        const CoreDistance cd = coreDistance(f, origin);
        if (cd.distance < radius + outline) {
            // Already overlapping: nothing can be nearer, so stop looking.
            best = startedInside(f, origin, dir, cd);
            best.collider = shapeOf(*impl_, f);
            bestLambda = 0.0f;
            return false;
        }
        if (!sweeps) return true;
        // b2ShapeCast stops when the cores are within (sum of proxy radii -
        // polygon skin); the moving circle's radius is chosen so that this is
        // exactly radius + outline, the true contact. A polygon's proxy carries
        // the skin, a circle's does not, hence the two cases.
        b2CircleShape moving;
        moving.m_radius = target.GetType() == b2Shape::e_circle ? radius + b2_polygonRadius : radius;
        b2ShapeCastInput in;
        in.proxyA.Set(&target, 0);
        in.proxyB.Set(&moving, 0);
        in.transformA = f.GetBody()->GetTransform();
        in.transformB.Set(toB2(origin), 0.0f);
        in.translationB = toB2(dir * distance);
        b2ShapeCastOutput out;
        if (!b2ShapeCast(&out, &in) || !(out.lambda < bestLambda)) return true;
        bestLambda = out.lambda;
        const float skin = std::max(in.proxyA.m_radius, b2_polygonRadius) - outline;
        best = RaycastHit2D{};
        best.hit = true;
        best.normal = fromB2(out.normal);
        best.point = fromB2(out.point) - best.normal * skin;
        best.fraction = out.lambda;
        best.distance = out.lambda * distance;
        best.centroid = origin + dir * best.distance;
        best.collider = shapeOf(*impl_, f);
        return true;
    });
    return best;
}

int Physics2D::OverlapCircle(Vec2 point, float radius, uint32_t layerMask, std::span<Ref<Shape2D>> results) {
    impl_->syncAll();
    if (results.empty()) return 0;
    const float r = std::max(radius, 0.0f);
    int count = 0;
    visitAabb(*impl_, layerMask, point - Vec2(r), point + Vec2(r), [&](b2Fixture& f) {
        // The broad phase answers with fattened boxes; keep only true overlaps.
        if (!(coreDistance(f, point).distance < r + outlineRadius(*f.GetShape()))) return true;
        results[static_cast<size_t>(count++)] = shapeOf(*impl_, f);
        return count < static_cast<int>(results.size());
    });
    return count;
}

}  // namespace eng
