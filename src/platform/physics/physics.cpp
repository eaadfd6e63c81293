#include "platform/physics/physics.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/base/slot_table.h"
#include "platform/base/time.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sleep_aware_world.h"
#include "platform/physics/sphere_collider.h"
#include "platform/physics/trigger_dispatcher.h"
#include "platform/scene/entity.h"

namespace eng {

// [SECTION] Bullet allocation counting, conversions, filter groups
// [SECTION] tables
// [SECTION] bodies and colliders: joining, leaving, shapes
// [SECTION] the step: bringing Bullet to the entities, and back
// [SECTION] triggers
// [SECTION] queries
// [SECTION] system

// ---- [SECTION] Bullet allocation counting, conversions, filter groups ------------

namespace {

size_t g_bulletAllocations = 0;

void* countingAlloc(size_t size) {
    ++g_bulletAllocations;
    return std::malloc(size);
}
void countingFree(void* p) { std::free(p); }

// Installed before the first Bullet object exists, so that every block Bullet
// frees went through the same pair of functions.
void installBulletAllocator() {
    static const bool installed = [] {
        btAlignedAllocSetCustom(countingAlloc, countingFree);
        return true;
    }();
    (void)installed;
}

btVector3 toBt(Vec3 v) { return btVector3(v.x, v.y, v.z); }
Vec3 fromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
btQuaternion toBt(Quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
Quat fromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

// Broad-phase groups. Layers are not Bullet filter bits: queries filter by
// layer themselves, and the dynamics world lets every layer touch every other.
// The groups only keep out pairs that can produce neither a contact response
// nor a trigger report (static against static, kinematic against kinematic).
enum Group : int {
    kGroupNone = 0,
    kGroupDynamic = 1 << 0,
    kGroupKinematic = 1 << 1,
    kGroupStatic = 1 << 2,
    kGroupBodyTrigger = 1 << 3,    // a trigger that moves with a Rigidbody
    kGroupStaticTrigger = 1 << 4,  // a trigger on its own
};
constexpr int kGroupAll = kGroupDynamic | kGroupKinematic | kGroupStatic | kGroupBodyTrigger | kGroupStaticTrigger;

int maskOf(int group) {
    switch (group) {
        case kGroupDynamic: return kGroupAll;
        case kGroupKinematic: return kGroupDynamic | kGroupBodyTrigger | kGroupStaticTrigger;
        case kGroupStatic: return kGroupDynamic | kGroupBodyTrigger;
        case kGroupBodyTrigger: return kGroupAll;
        case kGroupStaticTrigger: return kGroupDynamic | kGroupKinematic | kGroupBodyTrigger;
        default: return 0;
    }
}

// btCollisionObject user indices: index = our slot, index2 = what kind of slot,
// index3 = the body slot the object moves with (-1 when none). Slots, never
// pointers: a dying component clears its slot and nothing dangles.
enum ObjectKind : int { kKindBody = 1, kKindStandalone = 2 };

// Keeps out pairs within one body (its trigger against its own compound), which
// engines do not report, before any narrow phase runs.
struct SameBodyFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        return a->getUserIndex3() < 0 || a->getUserIndex3() != b->getUserIndex3();
    }
};

// What a collider's Bullet shape was made from, to notice a change cheaply.
struct ShapeKey {
    ColliderShape shape = ColliderShape::Box;
    Vec3 halfExtents{-1, -1, -1};
    float radius = -1;
    float halfHeight = -1;
    int axisIndex = -1;
    bool operator==(const ShapeKey&) const = default;
};

ShapeKey shapeKeyOf(const Collider& c, const ColliderGeometry& g) {
    ShapeKey k;
    k.shape = g.shape;
    if (g.shape == ColliderShape::Box) k.halfExtents = g.halfExtents;
    if (g.shape != ColliderShape::Box) k.radius = g.radius;
    if (g.shape == ColliderShape::Capsule) {
        k.halfHeight = g.halfHeight;
        // The capsule's axis in its entity's frame picks Bullet's X, Y or Z capsule.
        const Vec3 local = glm::conjugate(c.entity().rotation()) * g.axis;
        const Vec3 a = glm::abs(local);
        k.axisIndex = a.x >= a.y && a.x >= a.z ? 0 : a.y >= a.z ? 1 : 2;
    }
    return k;
}

std::unique_ptr<btCollisionShape> makeShape(const ShapeKey& k) {
    switch (k.shape) {
        case ColliderShape::Box: {
            // Bullet keeps its collision margin inside a box's extents and
            // shrinks it for thin boxes, so the box is the size designers gave.
            return std::make_unique<btBoxShape>(toBt(glm::max(k.halfExtents, Vec3(1e-4f))));
        }
        case ColliderShape::Sphere: return std::make_unique<btSphereShape>(std::max(k.radius, 1e-4f));
        case ColliderShape::Capsule: {
            const float r = std::max(k.radius, 1e-4f);
            const float h = 2 * k.halfHeight;  // Bullet's height is the cylinder part
            if (k.axisIndex == 0) return std::make_unique<btCapsuleShapeX>(r, h);
            if (k.axisIndex == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
            return std::make_unique<btCapsuleShape>(r, h);
        }
    }
    return nullptr;
}

bool isIdentity(const btTransform& t) {
    // Within rounding: a collider on the body's own entity comes out of the
    // body-relative transform a few ulps off the identity.
    return t.getOrigin().length2() < 1e-10f && std::fabs(std::fabs(t.getRotation().w()) - 1) < 1e-6f;
}

bool sameTransform(const btTransform& a, const btTransform& b) {
    return a.getOrigin() == b.getOrigin() && a.getRotation() == b.getRotation();
}

Vec3 freezeMask(bool x, bool y, bool z) { return Vec3(x ? 0.0f : 1.0f, y ? 0.0f : 1.0f, z ? 0.0f : 1.0f); }

// Whether the segment from `origin` along unit `dir` up to `maxDistance`
// meets the box [lo, hi] widened by a small margin (slab test). Conservative:
// it may pass a near miss, never reject a hit.
bool rayMeetsBox(Vec3 origin, Vec3 dir, float maxDistance, Vec3 lo, Vec3 hi) {
    float t0 = 0, t1 = maxDistance;
    for (int i = 0; i < 3; ++i) {
        const float margin = 1e-4f + 1e-5f * std::max(std::fabs(lo[i]), std::fabs(hi[i]));
        const float a = lo[i] - margin, b = hi[i] + margin;
        if (dir[i] == 0) {
            if (origin[i] < a || origin[i] > b) return false;
            continue;
        }
        const float inv = 1.0f / dir[i];
        float ta = (a - origin[i]) * inv, tb = (b - origin[i]) * inv;
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1 * (1 + 1e-5f) + 1e-5f) return false;
    }
    return true;
}

// A dynamic body sleeps once Bullet has seen it below these speeds for its
// deactivation time (2 s): Bullet then skips it in the solver, in the
// narrow phase against sleeping or static neighbours and in its bounds update.
// Bullet's defaults (0.8 units/s, 1 rad/s) would stop a slowly drifting ghost;
// these stop only what has come to rest.
constexpr float kSleepLinearSpeed = 1e-3f;
constexpr float kSleepAngularSpeed = 1e-3f;

// Every activation state set on an object in the world goes through these:
// the world steps only what it has heard may be awake (sleep_aware_world.h).
void activate(SleepAwareWorld& world, btCollisionObject& o) {
    o.activate(true);
    world.noteWoken(&o);
}
void setActivation(SleepAwareWorld& world, btCollisionObject& o, int state) {
    o.forceActivationState(state);
    world.noteWoken(&o);
}

// Wakes the dynamic bodies whose bounds meet `o`'s, before `o` moves or leaves:
// a body asleep on a static collider or on another body must not be left
// hanging in the air. Static colliders and sleeping bodies wake nobody in
// Bullet themselves. The body slots it wakes (or whose trigger it wakes) go
// to `woken`: the step must look at them.
struct WakeCallback final : btBroadphaseAabbCallback {
    SleepAwareWorld* world = nullptr;
    std::vector<int>* woken = nullptr;
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (o->isActive()) return true;
        if (!o->isStaticOrKinematicObject())
            activate(*world, *o);
        else if (!o->hasContactResponse())
            setActivation(*world, *o, DISABLE_DEACTIVATION);  // a trigger asleep with its body
        else
            return true;
        if (o->getUserIndex3() >= 0) woken->push_back(o->getUserIndex3());
        return true;
    }
};

}  // namespace

// ---- [SECTION] tables ------------------------------------------------------------

struct Physics::Impl {
    struct BodySlot {
        Rigidbody* rb = nullptr;  // cleared when the component dies
        std::unique_ptr<btCompoundShape> compound;
        std::unique_ptr<btRigidBody> body;
        std::vector<int> children;  // collider slots, in compound child order
        std::vector<int> triggers;  // collider slots of the triggers that move with it
        bool inWorld = false;
        bool kinematic = false;       // as configured in Bullet
        bool childrenDirty = true;    // compound and mass to rebuild
        bool placed = false;          // the Bullet pose has been set from the entity
        bool direct = false;          // its one collider's shape is its shape (no compound)
        float mass = -1;
        RigidbodyConstraints constraints;
        Vec3 lastPosition{0};         // the entity's pose as last written or read
        Quat lastRotation = identityQuat();
        // The velocities as last written back, and the gravity switch as last
        // applied: a difference is game code writing to the body, which wakes it.
        Vec3 lastVelocity{0};
        Vec3 lastAngularVelocity{0};
        bool lastUseGravity = true;
        bool restedThroughStep = false;  // asleep and left alone when the step began
    };

    enum class Mode : uint8_t { Off, Standalone, Child };

    struct ColliderSlot {
        Collider* c = nullptr;  // cleared when the component dies
        Mode mode = Mode::Off;
        int body = -1;  // the body it is a child of, or that its trigger object moves with
        bool trigger = false;
        int group = kGroupNone;
        ShapeKey key;
        std::unique_ptr<btCollisionShape> shape;
        std::unique_ptr<btCollisionObject> object;  // standalone colliders only
        btTransform lastTransform = btTransform::getIdentity();  // world (standalone) or local (child)
        // What the last step's sync saw, to pass over an unchanged collider:
        // its volume's key, its body's entity version, the body table version.
        Collider::GeometryKey syncedKey;
        uint64_t syncedBodyVersion = 0;
        uint64_t syncedBodyTable = ~uint64_t{0};
        // Its leaf in the query tree: a box holding its world bounds with a
        // margin, so that small moves leave the tree alone.
        btDbvtNode* leaf = nullptr;
        Vec3 leafMin{0}, leafMax{0};
    };

    // A trigger contact: two collider slots, a < b, with the generations they
    // had, which tell a collider from a later one that took its slot.
    struct Contact {
        int a = 0, b = 0;
        uint32_t generationA = 0, generationB = 0;
        auto key() const { return std::tuple(a, b, generationA, generationB); }
        bool operator<(const Contact& o) const { return key() < o.key(); }
        bool operator==(const Contact& o) const { return key() == o.key(); }
    };

    btDefaultCollisionConfiguration configuration;
    TriggerDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    SleepAwareWorld world{&dispatcher, &broadphase, &solver, &configuration};
    SameBodyFilter filter;
    // The shape of a body that has no solid collider: it moves, touches nothing.
    btSphereShape placeholder{0.05f};

    // Indexed by Rigidbody::physicsSlot_ and Collider::physicsSlot_, and by
    // the user index of their Bullet objects.
    SlotTable<BodySlot> bodies;
    SlotTable<ColliderSlot> colliders;

    // What a step looks at. A body is looked at when Bullet has it awake
    // (or it is kinematic), when it has just joined, and when something may
    // have changed it: its entity moved (the world's list of watched moves),
    // activated or deactivated, a force above the sleep threshold, a
    // MovePosition/MoveRotation, a collider of its changing, or a write to one
    // of its fields. A collider likewise, when it joined, its entity moved or
    // (de)activated, its fields changed, or a body joined or left. A sleeping
    // crowd left alone is not visited at all: neither its components nor its
    // entities are read.
    //
    // Field writes have no setter to tell of them, so each step compares the
    // fields that a step acts on with a copy of them taken at the last visit,
    // in one pass over these dense arrays (indexed by slot, 40 bytes a
    // component): one line of a body (rigidbody.h keeps these fields
    // and queued_ together) and of a collider the Component base's line and
    // at most one more (collider.h), nothing else.
    struct BodyFields {
        Vec3 velocity{0}, angularVelocity{0};
        float mass = 0;
        uint64_t switches = 0;  // the six constraints, useGravity, isKinematic: a byte each
        bool operator==(const BodyFields&) const = default;
        static BodyFields of(const Rigidbody& rb) {
            static_assert(sizeof(RigidbodyConstraints) == 6, "six bools, copied as they lie");
            uint64_t switches = 0;
            std::memcpy(&switches, &rb.constraints, sizeof(RigidbodyConstraints));
            switches |= uint64_t{rb.useGravity} << 48 | uint64_t{rb.isKinematic} << 56;
            return BodyFields{rb.velocity, rb.angularVelocity, rb.mass, switches};
        }
    };
    struct BodyWatch {
        Rigidbody* rb = nullptr;  // cleared when the component dies
        BodyFields seen;
    };
    struct ColliderWatch {
        Collider* c = nullptr;  // cleared when the component dies
        Collider::FieldKey fields;
        bool trigger = false, enabled = false;
        bool queued = false;  // on colliderQueue
    };
    std::vector<BodyWatch> bodyWatch;
    std::vector<ColliderWatch> colliderWatch;
    // Slots to look at in the next step. A body's flag is Rigidbody::queued_
    // (AddForce reads it, and the body is at hand there); a collider's is in
    // its watch. A slot freed and taken again may be listed twice: each pass
    // sorts and drops repeats first, which also keeps slot order.
    std::vector<int> bodyQueue, colliderQueue;
    std::vector<int> woken;  // what wakeAround woke, reused
    // Look at every collider: a body joined, left or (de)activated, or the
    // world's list of moves overflowed.
    bool allColliders = false;
    // Steps whose forces have been taken, which dates a body's forces
    // (Rigidbody::forcesStep_); and the longest step yet, for the threshold.
    uint64_t forceSteps = 1;
    float longestStep = 0;

    // Active bodies by entity, sorted, for finding a collider's body quickly.
    std::vector<std::pair<const Entity*, int>> bodyByEntity;
    bool bodyIndexDirty = true;
    uint64_t bodyTableVersion = 0;  // counts changes that may change a collider's body
    void bodyTableChanged() {
        bodyIndexDirty = true;
        ++bodyTableVersion;
        allColliders = true;
    }

    // The queries' broad phase: one leaf per collider, whatever its state
    // (switched off, inactive, not yet in a step), kept apart from the
    // dynamics world's, which holds a body's colliders as one compound and
    // knows nothing of colliders that have not joined a step yet. Leaves
    // are fitted in each step's collider pass, and before a query for the
    // entities the world lists as moved and the colliders that joined since;
    // a collider's own fields have no setter to tell of a change, so the
    // step or a move is when a change to them is seen (physics.h).
    btDbvt queryTree;
    btAlignedObjectArray<const btDbvtNode*> queryStack;  // kept: a tree walk allocates nothing
    std::vector<int> candidates;                         // collider slots, reused
    std::vector<int> newLeaves;                          // colliders joined since the last fit
    World* scene = nullptr;
    bool queryTreeDirty = false;  // every leaf to fit: the world's list of moves overflowed

    std::vector<Contact> contacts;  // sorted: the contacts that have entered
    std::vector<Contact> found;     // this step's, sorted
    std::vector<Contact> enters, exits;

    Impl() {
        world.setGravity(btVector3(0, 0, 0));  // gravity is applied with the drag (rigidbody.h)
        // Bullet would refresh every object's bounds in every step, sleeping
        // crowds and static walls included. Only active objects have moved:
        // a write wakes a body before the step, and syncColliders refreshes a
        // static collider's bounds itself when it moves.
        world.setForceUpdateAllAabbs(false);
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        // Room for a level's worth of trigger contacts from the start, so that
        // the first crowded moment does not grow these mid-game.
        for (auto* v : {&contacts, &found, &enters, &exits}) v->reserve(64);
        for (auto* v : {&candidates, &bodyQueue, &colliderQueue, &woken, &newLeaves}) v->reserve(64);
    }

    ~Impl() {
        // The world must not outlive what it points at, nor touch it once gone.
        for (uint32_t i = 0; i < colliders.size(); ++i) {
            ColliderSlot& s = colliders[i];
            if (s.object && s.object->getBroadphaseHandle()) world.removeCollisionObject(s.object.get());
        }
        for (uint32_t i = 0; i < bodies.size(); ++i) {
            BodySlot& b = bodies[i];
            if (b.body && b.inWorld) world.removeRigidBody(b.body.get());
            if (bodies.isLive(i) && b.rb) b.rb->physics_ = nullptr;
        }
    }

    // ---- [SECTION] bodies and colliders: joining, leaving, shapes ----------------

    int addBody(Rigidbody& rb) {
        const int index = static_cast<int>(bodies.insert().index);
        BodySlot& s = bodies[static_cast<uint32_t>(index)];
        s.rb = &rb;
        s.compound = std::make_unique<btCompoundShape>(/*enableDynamicAabbTree=*/false);
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &placeholder, btVector3(1, 1, 1));
        s.body = std::make_unique<btRigidBody>(info);
        s.body->setUserIndex(index);
        s.body->setUserIndex2(kKindBody);
        s.body->setUserIndex3(index);
        s.body->setDamping(0, 0);
        s.body->setSleepingThresholds(kSleepLinearSpeed, kSleepAngularSpeed);
        if (bodyWatch.size() < bodies.size()) bodyWatch.resize(bodies.size());
        bodyWatch[static_cast<size_t>(index)] = BodyWatch{&rb, BodyFields::of(rb)};
        bodyTableChanged();
        return index;
    }

    // ---- what the next step looks at ----

    void queueBody(Rigidbody& rb) {
        if (rb.queued_ || rb.physicsSlot_ < 0) return;
        rb.queued_ = true;
        bodyQueue.push_back(rb.physicsSlot_);
    }
    void queueBodySlot(int slot) {
        if (slot >= 0 && bodies.isLive(static_cast<uint32_t>(slot)))
            if (Rigidbody* rb = bodies[static_cast<uint32_t>(slot)].rb) queueBody(*rb);
    }
    void queueCollider(int slot) {
        ColliderWatch& w = colliderWatch[static_cast<size_t>(slot)];
        if (w.queued || !w.c) return;
        w.queued = true;
        colliderQueue.push_back(slot);
    }

    static void sortQueue(std::vector<int>& q) {
        std::sort(q.begin(), q.end());
        q.erase(std::unique(q.begin(), q.end()), q.end());
    }

    // The entity moved (it is on the world's list): its colliders' leaves
    // follow now, and the next step looks at its colliders and its body.
    void moved(Entity& e) {
        // Read, so that its next move lists it again (the world lists an
        // entity when it goes stale after a read).
        (void)e.worldVersion();
        queueComponentsOf(e, /*fitLeaves=*/!queryTreeDirty);
    }

    // Lists the entity's own colliders and body for the next step, fitting
    // the colliders' leaves first when asked.
    void queueComponentsOf(const Entity& e, bool fitLeaves) {
        for (Component* component : e.components()) {
            if (const Collider* c = asCollider(component)) {
                const int slot = c->physicsSlot_;
                if (slot < 0 || colliderWatch[static_cast<size_t>(slot)].c != c) continue;
                if (fitLeaves) fitLeaf(static_cast<uint32_t>(slot));
                queueCollider(slot);
            } else if (Rigidbody* rb = componentAs<Rigidbody>(component)) {
                if (rb->physics_) queueBody(*rb);
            }
        }
    }

    // Takes the world's list of moved entities (physics is its one reader:
    // the step and the queries both take it here, so neither misses what
    // the other took). When it overflowed, everything is looked at.
    void takeMoves() {
        if (!scene) return;
        if (scene->takeWatchedMoves([this](Entity& e) { moved(e); })) return;
        queryTreeDirty = true;
        allColliders = true;
        for (uint32_t i = 0; i < bodies.size(); ++i)
            if (bodies.isLive(i) && bodies[i].rb) queueBody(*bodies[i].rb);
    }

    // An entity (and all under it) went active or inactive.
    void activeChanged(Entity& e) {
        queueComponentsOf(e, /*fitLeaves=*/false);
        for (Entity* child : e.children()) activeChanged(*child);
    }

    // Lists the bodies and colliders whose fields differ from what the last
    // visit saw.
    void findWrites() {
        for (const BodyWatch& w : bodyWatch)
            if (w.rb && !w.rb->queued_ && !(w.seen == BodyFields::of(*w.rb))) queueBody(*w.rb);
        if (allColliders) return;  // syncColliders looks at every one
        for (size_t i = 0; i < colliderWatch.size(); ++i) {
            const ColliderWatch& w = colliderWatch[i];
            if (!w.c || w.queued) continue;
            const Collider& c = *w.c;
            if (w.trigger != c.isTrigger || w.enabled != c.enabled() || !(w.fields == c.fieldKey()))
                queueCollider(static_cast<int>(i));
        }
    }

    // The length the coming step will have, as far as a force added now can tell.
    float stepLength() const { return std::max(longestStep, Time::fixedDeltaTime); }

    // Wakes whatever rests on or against `o` (see WakeCallback).
    void wakeAround(const btCollisionObject& o) {
        const btBroadphaseProxy* proxy = o.getBroadphaseHandle();
        if (!proxy) return;
        WakeCallback wake;
        wake.world = &world;
        woken.clear();
        wake.woken = &woken;
        const btVector3 margin(0.01f, 0.01f, 0.01f);
        broadphase.aabbTest(proxy->m_aabbMin - margin, proxy->m_aabbMax + margin, wake);
        for (const int slot : woken) queueBodySlot(slot);
    }

    void removeBodyFromWorld(BodySlot& b) {
        wakeAround(*b.body);
        world.removeRigidBody(b.body.get());
        b.inWorld = false;
    }

    int addCollider(Collider& c) {
        const int index = static_cast<int>(colliders.insert().index);
        colliders[static_cast<uint32_t>(index)].c = &c;
        if (!scene) scene = &c.world();
        if (colliderWatch.size() < colliders.size()) colliderWatch.resize(colliders.size());
        colliderWatch[static_cast<size_t>(index)] = ColliderWatch{&c, c.fieldKey(), c.isTrigger, c.enabled(), false};
        queueCollider(index);
        newLeaves.push_back(index);
        return index;
    }

    void detachCollider(int index) {
        ColliderSlot& s = colliders[static_cast<uint32_t>(index)];
        if (s.mode == Mode::Standalone) {
            if (!s.trigger) wakeAround(*s.object);
            world.removeCollisionObject(s.object.get());
            if (s.body >= 0) {
                std::vector<int>& t = bodies[static_cast<uint32_t>(s.body)].triggers;
                t.erase(std::find(t.begin(), t.end(), index));
            }
        } else if (s.mode == Mode::Child) {
            // Bullet must hold no pointer to this shape once the slot lets go
            // of it: the body leaves the world (dropping its contact pairs)
            // and its compound, and is rebuilt at the next step.
            BodySlot& b = bodies[static_cast<uint32_t>(s.body)];
            b.children.erase(std::find(b.children.begin(), b.children.end(), index));
            b.childrenDirty = true;
            queueBodySlot(s.body);
            if (b.inWorld) removeBodyFromWorld(b);
            b.compound->removeChildShape(s.shape.get());
            b.body->setCollisionShape(&placeholder);
        }
        s.mode = Mode::Off;
        s.body = -1;
    }

    void removeCollider(int index) {
        if (!colliders.isLive(static_cast<uint32_t>(index))) return;
        ColliderSlot& s = colliders[static_cast<uint32_t>(index)];
        detachCollider(index);
        // Its contacts end here, without an exit (physics.h).
        auto gone = [index](const Contact& k) { return k.a == index || k.b == index; };
        contacts.erase(std::remove_if(contacts.begin(), contacts.end(), gone), contacts.end());
        if (s.c) s.c->physicsSlot_ = -1;
        if (s.leaf) queryTree.remove(s.leaf);
        colliderWatch[static_cast<size_t>(index)] = ColliderWatch{};
        colliders.erase(static_cast<uint32_t>(index));
    }

    void removeBody(int index) {
        if (!bodies.isLive(static_cast<uint32_t>(index))) return;
        BodySlot& s = bodies[static_cast<uint32_t>(index)];
        // Its colliders (compound children, and triggers that moved with it)
        // leave it now and find their new owner at the next step.
        for (uint32_t i = 0; i < colliders.size(); ++i)
            if (colliders.isLive(i) && colliders[i].body == index) detachCollider(static_cast<int>(i));
        if (s.inWorld) removeBodyFromWorld(s);
        if (s.rb) {
            s.rb->physicsSlot_ = -1;
            s.rb->physics_ = nullptr;
        }
        bodyWatch[static_cast<size_t>(index)] = BodyWatch{};
        bodies.erase(static_cast<uint32_t>(index));
        bodyTableChanged();
    }

    int nearestBody(const Entity& e) {
        if (bodyIndexDirty) {
            bodyByEntity.clear();
            for (uint32_t i = 0; i < bodies.size(); ++i)
                if (bodies.isLive(i) && bodies[i].rb && bodies[i].rb->entity().activeInHierarchy())
                    bodyByEntity.emplace_back(&bodies[i].rb->entity(), static_cast<int>(i));
            std::sort(bodyByEntity.begin(), bodyByEntity.end());
            bodyIndexDirty = false;
        }
        for (const Entity* x = &e; x; x = x->parent()) {
            auto it = std::lower_bound(bodyByEntity.begin(), bodyByEntity.end(), std::pair<const Entity*, int>(x, -1));
            if (it != bodyByEntity.end() && it->first == x) return it->second;
        }
        return -1;
    }

    // The collider's pose for Bullet: its centre and its entity's rotation.
    static btTransform worldTransformOf(const ColliderGeometry& g) { return btTransform(toBt(g.rotation), toBt(g.center)); }

    static btTransform bodyPoseOf(const Entity& e) { return btTransform(toBt(e.rotation()), toBt(e.position())); }

    void attachCollider(int index, Mode mode, int body, const ColliderGeometry& g, const ShapeKey& key) {
        ColliderSlot& s = colliders[static_cast<uint32_t>(index)];
        if (!s.shape || !(s.key == key)) {
            s.shape = makeShape(key);
            s.key = key;
        }
        s.mode = mode;
        s.body = body;
        s.trigger = s.c->isTrigger;
        if (mode == Mode::Child) {
            BodySlot& b = bodies[static_cast<uint32_t>(body)];
            b.children.push_back(index);
            b.childrenDirty = true;
            s.lastTransform = bodyPoseOf(b.rb->entity()).inverse() * worldTransformOf(g);
            return;
        }
        if (!s.object) s.object = std::make_unique<btCollisionObject>();
        btCollisionObject& o = *s.object;
        o.setCollisionShape(s.shape.get());
        o.setUserIndex(index);
        o.setUserIndex2(kKindStandalone);
        o.setUserIndex3(body);
        if (s.trigger) {
            // Moved by us every step, never by contacts.
            o.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            // Awake; one that moves with a body sleeps with it (writeBack).
            // (Not in the world yet: joining lists it as maybe awake.)
            o.forceActivationState(DISABLE_DEACTIVATION);
            s.group = body >= 0 ? kGroupBodyTrigger : kGroupStaticTrigger;
            if (body >= 0) bodies[static_cast<uint32_t>(body)].triggers.push_back(index);
        } else {
            // Asleep: Bullet then leaves its bounds alone between our moves
            // (syncColliders updates them) and skips it against sleeping bodies.
            o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            o.forceActivationState(ISLAND_SLEEPING);
            s.group = kGroupStatic;
        }
        s.lastTransform = worldTransformOf(g);
        o.setWorldTransform(s.lastTransform);
        o.setInterpolationWorldTransform(s.lastTransform);
        world.addCollisionObject(&o, s.group, maskOf(s.group));
        // A new wall or floor must reach the sleeping bodies and triggers it
        // lands on: two sleeping objects are not tested against each other.
        if (!s.trigger) wakeAround(o);
    }

    void rebuildBody(int index) {
        BodySlot& b = bodies[static_cast<uint32_t>(index)];
        Rigidbody& rb = *b.rb;
        if (b.inWorld) removeBodyFromWorld(b);
        btCompoundShape& compound = *b.compound;
        while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
        for (int child : b.children) {
            ColliderSlot& c = colliders[static_cast<uint32_t>(child)];
            compound.addChildShape(c.lastTransform, c.shape.get());
        }
        compound.recalculateLocalAabb();
        const bool hasShape = !b.children.empty();
        // One collider placed on the body's origin (the common crate, ball or
        // character) is the body's shape itself: convex pairs are cheaper than
        // compound ones, and Bullet pools their algorithms, where a compound
        // pair allocates its child table each time two bodies come close.
        b.direct = b.children.size() == 1 && isIdentity(colliders[static_cast<uint32_t>(b.children[0])].lastTransform);
        btRigidBody& body = *b.body;
        btCollisionShape* shape = &placeholder;
        if (b.direct)
            shape = colliders[static_cast<uint32_t>(b.children[0])].shape.get();
        else if (hasShape)
            shape = &compound;
        body.setCollisionShape(shape);

        b.kinematic = rb.isKinematic;
        b.mass = rb.mass;
        const float mass = rb.mass > 0 ? rb.mass : 1.0f;
        if (b.kinematic) {
            body.setMassProps(0, btVector3(0, 0, 0));
            body.setCollisionFlags((body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                   btCollisionObject::CF_KINEMATIC_OBJECT);
        } else {
            btVector3 inertia(0, 0, 0);
            body.getCollisionShape()->calculateLocalInertia(mass, inertia);
            body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
            body.setMassProps(mass, inertia);
        }
        body.updateInertiaTensor();
        applyConstraints(b);
        const int group = !hasShape ? kGroupNone : b.kinematic ? kGroupKinematic : kGroupDynamic;
        world.addRigidBody(&body, group, maskOf(group));
        body.setGravity(btVector3(0, 0, 0));
        // A kinematic body is placed by us every step, and Bullet takes its
        // velocity from that move: it stays awake. A rebuilt dynamic body
        // wakes; it may sleep again once at rest.
        setActivation(world, body, b.kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        body.setDeactivationTime(0);
        b.inWorld = true;
        b.childrenDirty = false;
    }

    static void applyConstraints(BodySlot& b) {
        const RigidbodyConstraints& k = b.rb->constraints;
        b.constraints = k;
        b.body->setLinearFactor(toBt(freezeMask(k.freezePositionX, k.freezePositionY, k.freezePositionZ)));
        b.body->setAngularFactor(toBt(freezeMask(k.freezeRotationX, k.freezeRotationY, k.freezeRotationZ)));
    }

    // ---- [SECTION] the step: bringing Bullet to the entities, and back ---------

    // The listed bodies: activation, MovePosition/MoveRotation, a change of
    // kind or mass. Bodies listed later in the step (by the collider pass)
    // need none of this: nothing of theirs but their colliders changed.
    void syncBodiesBefore() {
        sortQueue(bodyQueue);
        // Indexes: taking a body out wakes its neighbours, which joins them here.
        for (size_t k = 0; k < bodyQueue.size(); ++k) {
            const auto i = static_cast<uint32_t>(bodyQueue[k]);
            BodySlot& b = bodies[i];
            if (!bodies.isLive(i) || !b.rb) continue;
            Rigidbody& rb = *b.rb;
            Entity& e = rb.entity();
            const bool active = e.activeInHierarchy();
            if (!active) {
                if (b.inWorld) {
                    removeBodyFromWorld(b);
                    b.placed = false;
                    bodyTableChanged();
                }
                continue;
            }
            if (!b.inWorld) {
                b.childrenDirty = true;
                bodyTableChanged();
            }
            if (rb.hasMovePosition_) e.setPosition(rb.movePosition_);
            if (rb.hasMoveRotation_) e.setRotation(rb.moveRotation_);
            rb.hasMovePosition_ = rb.hasMoveRotation_ = false;
            if (rb.isKinematic != b.kinematic || rb.mass != b.mass) b.childrenDirty = true;
        }
    }

    void syncColliders() {
        if (allColliders) {
            for (uint32_t i = 0; i < colliders.size(); ++i)
                if (colliders.isLive(i) && colliders[i].c) queueCollider(static_cast<int>(i));
            // Every leaf is fitted below.
            queryTreeDirty = false;
            allColliders = false;
        }
        sortQueue(colliderQueue);
        for (size_t k = 0; k < colliderQueue.size(); ++k) {
            const int index = colliderQueue[k];
            const auto i = static_cast<uint32_t>(index);
            ColliderWatch& w = colliderWatch[i];
            w.queued = false;
            ColliderSlot& s = colliders[i];
            if (!colliders.isLive(i) || !s.c) continue;
            Collider& c = *s.c;
            w.fields = c.fieldKey();
            w.trigger = c.isTrigger;
            w.enabled = c.enabled();
            // Nothing to do for a collider whose entity, fields and body are as
            // the last step left them (a crowd at rest): its key and versions
            // are compared, and neither its volume, its leaf (fitted when the
            // key was taken), its body nor its Bullet pose is looked at.
            // A trigger's Bullet pose is its own world pose, which its key
            // covers; a compound child's is relative to its body's entity.
            if (s.mode != Mode::Off && s.syncedBodyTable == bodyTableVersion && s.trigger == c.isTrigger &&
                c.geometryKey() == s.syncedKey &&
                (s.mode == Mode::Standalone ||
                 bodies[static_cast<uint32_t>(s.body)].rb->entity().worldVersion() == s.syncedBodyVersion) &&
                c.isActiveAndEnabled())
                continue;
            // The queries' leaf too, while the volume is at hand: after this
            // pass the tree is current, and a step that moves nothing (a
            // sleeping crowd) leaves the next query nothing to refresh.
            const ColliderGeometry& g = c.worldGeometry();
            fitLeaf(i);
            // The body it moved with, and the one it moves with now, are
            // looked at in this step: a compound to rebuild or refit, a
            // trigger woken to put back to sleep with its body.
            queueBodySlot(s.body);
            if (!c.isActiveAndEnabled()) {
                if (s.mode != Mode::Off) detachCollider(index);
                continue;
            }
            syncCollider(index, g);
            queueBodySlot(s.body);
            s.syncedKey = c.kept().key;
            s.syncedBodyTable = bodyTableVersion;
            s.syncedBodyVersion = s.body >= 0 ? bodies[static_cast<uint32_t>(s.body)].rb->entity().worldVersion() : 0;
        }
        colliderQueue.clear();
        // Each of them was listed (it joined), so its leaf is fitted.
        newLeaves.clear();
    }

    void syncCollider(int index, const ColliderGeometry& g) {
        ColliderSlot& s = colliders[static_cast<uint32_t>(index)];
        Collider& c = *s.c;
        const int body = nearestBody(c.entity());
        const ShapeKey key = shapeKeyOf(c, g);
        const Mode mode = c.isTrigger || body < 0 ? Mode::Standalone : Mode::Child;
        if (mode != s.mode || body != s.body || c.isTrigger != s.trigger || !(key == s.key)) {
            detachCollider(index);
            attachCollider(index, mode, body, g, key);
            return;
        }
        if (mode == Mode::Standalone) {
            const btTransform t = worldTransformOf(g);
            if (!sameTransform(t, s.lastTransform)) {
                s.lastTransform = t;
                // A trigger asleep with its body: awake for this step, so
                // that Bullet fits its bounds and tests it where it now is.
                if (s.trigger && !s.object->isActive()) setActivation(world, *s.object, DISABLE_DEACTIVATION);
                if (s.group == kGroupStatic) wakeAround(*s.object);
                s.object->setWorldTransform(t);
                if (s.group == kGroupStatic) {
                    world.updateSingleAabb(s.object.get());
                    wakeAround(*s.object);
                }
            }
            return;
        }
        BodySlot& b = bodies[static_cast<uint32_t>(body)];
        const btTransform local = bodyPoseOf(b.rb->entity()).inverse() * worldTransformOf(g);
        if (b.direct) {
            // The body's shape is this collider's: only a move off the
            // body's origin calls for a compound.
            if (!isIdentity(local)) b.childrenDirty = true;
            s.lastTransform = local;
        } else if (!sameTransform(local, s.lastTransform)) {
            // A child that moves on its body: its slot in the compound
            // is updated in place while the compound stands as it is.
            s.lastTransform = local;
            if (!b.childrenDirty) {
                const auto it = std::find(b.children.begin(), b.children.end(), index);
                b.compound->updateChildTransform(static_cast<int>(it - b.children.begin()), local, true);
                // A part of the body moved: a write to it, and its bounds must follow.
                activate(world, *b.body);
            }
        }
    }

    // A body's continuous forces, when they were added for this step.
    Vec3 forcesOf(const Rigidbody& rb) const {
        return rb.forcesStep_ == forceSteps ? rb.accumulatedAcceleration_ : Vec3(0);
    }

    void prepareBodies(float dt, Vec3 gravity) {
        sortQueue(bodyQueue);
        // Indexes: a rebuilt body wakes its neighbours, which joins them here.
        for (size_t k = 0; k < bodyQueue.size(); ++k) {
            const auto i = static_cast<uint32_t>(bodyQueue[k]);
            BodySlot& b = bodies[i];
            if (!bodies.isLive(i) || !b.rb || !b.rb->entity().activeInHierarchy()) continue;
            if (b.childrenDirty) rebuildBody(static_cast<int>(i));
            Rigidbody& rb = *b.rb;
            if (!(rb.constraints == b.constraints)) applyConstraints(b);
            const Entity& e = rb.entity();
            const Vec3 p = e.position();
            const Quat q = e.rotation();
            btRigidBody& body = *b.body;
            const btTransform pose(toBt(q), toBt(p));
            if (b.kinematic) {
                // Bullet takes a kinematic body's velocity from its move over
                // the step; a first placement must not look like a move.
                body.setWorldTransform(pose);
                if (!b.placed) body.setInterpolationWorldTransform(pose);
                b.placed = true;
                rb.accumulatedAcceleration_ = Vec3(0);
                continue;
            }
            const bool moved = !b.placed || p != b.lastPosition || q != b.lastRotation;
            if (moved) {
                body.setWorldTransform(pose);
                body.setInterpolationWorldTransform(pose);
                b.placed = true;
            }
            // Any write by game code since the last step wakes the body (and
            // keeps an awake one from counting towards sleep): a teleport or
            // MovePosition/MoveRotation, a velocity, a force, gravity switched.
            // A continuous force too weak to stir the body past the sleep
            // speed in this step is no write (rigidbody.h): a hovering ghost's
            // spring at its rest point pushes by almost nothing every step.
            const Vec3 forces = forcesOf(rb);
            const bool pushed = glm::length(forces) * dt >= kSleepLinearSpeed;
            const bool written = moved || pushed || rb.velocity != b.lastVelocity ||
                                 rb.angularVelocity != b.lastAngularVelocity || rb.useGravity != b.lastUseGravity;
            b.lastUseGravity = rb.useGravity;
            if (written) {
                activate(world, body);
            } else if (!body.isActive()) {
                // Asleep and left alone: at rest it takes no gravity (whatever
                // holds it up still does) and its zero velocity no drag; a
                // force below the sleep speed is dropped.
                rb.accumulatedAcceleration_ = Vec3(0);
                b.restedThroughStep = true;
                continue;
            }
            b.restedThroughStep = false;
            const Vec3 linearMask = freezeMask(rb.constraints.freezePositionX, rb.constraints.freezePositionY,
                                               rb.constraints.freezePositionZ);
            const Vec3 angularMask = freezeMask(rb.constraints.freezeRotationX, rb.constraints.freezeRotationY,
                                                rb.constraints.freezeRotationZ);
            Vec3 acceleration = forces;
            if (rb.useGravity) acceleration += gravity;
            Vec3 v = (rb.velocity + acceleration * dt) / (1.0f + std::max(rb.drag, 0.0f) * dt);
            Vec3 w = rb.angularVelocity / (1.0f + std::max(rb.angularDrag, 0.0f) * dt);
            v *= linearMask;
            w *= angularMask;
            rb.velocity = v;
            rb.angularVelocity = w;
            rb.accumulatedAcceleration_ = Vec3(0);
            body.setLinearVelocity(toBt(v));
            body.setAngularVelocity(toBt(w));
            body.setFriction(std::max(rb.friction, 0.0f));
        }
    }

    // Bodies that Bullet woke in the step (an awake body's island took them
    // in: their bounds meet an awake body's, through a chain of such pairs)
    // join the step's list, to be written back.
    void findWokenInStep() {
        btOverlappingPairCache& cache = *broadphase.getOverlappingPairCache();
        const int n = cache.getNumOverlappingPairs();
        const btBroadphasePair* pairs = cache.getOverlappingPairArrayPtr();
        for (int i = 0; i < n; ++i)
            for (const btBroadphaseProxy* proxy : {pairs[i].m_pProxy0, pairs[i].m_pProxy1}) {
                const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                if (o->getUserIndex2() == kKindBody && o->isActive()) queueBodySlot(o->getUserIndex());
            }
    }

    void writeBack() {
        findWokenInStep();
        sortQueue(bodyQueue);
        for (const int index : bodyQueue) {
            const auto i = static_cast<uint32_t>(index);
            BodySlot& b = bodies[i];
            if (!bodies.isLive(i) || !b.rb || !b.inWorld) continue;
            Rigidbody& rb = *b.rb;
            const btRigidBody& body = *b.body;
            // Its triggers sleep with it: Bullet then leaves their bounds
            // alone and skips them against other sleeping objects, whose
            // contacts stand as they were. A trigger moved wakes at once
            // (syncCollider), and so does one that a wall moves onto.
            const int triggerState = !b.kinematic && !body.isActive() ? ISLAND_SLEEPING : DISABLE_DEACTIVATION;
            for (const int t : b.triggers) {
                btCollisionObject& o = *colliders[static_cast<uint32_t>(t)].object;
                if (o.getActivationState() != triggerState) setActivation(world, o, triggerState);
            }
            // Asleep through the step and left alone: its entity holds its
            // pose, and its velocities (zero since it fell asleep) are as
            // last written back.
            if (b.restedThroughStep && !body.isActive()) continue;
            if (b.kinematic) {
                rb.velocity = fromBt(body.getLinearVelocity());
                rb.angularVelocity = fromBt(body.getAngularVelocity());
                continue;
            }
            // A body that was asleep through the step has not moved since its
            // pose was last written here: its entity holds that pose already.
            if (body.isActive() || !b.restedThroughStep) {
                Entity& e = rb.entity();
                const btTransform& t = body.getWorldTransform();
                e.setPosition(fromBt(t.getOrigin()));
                e.setRotation(glm::normalize(fromBt(t.getRotation())));
                // Read back, not what was written: a parent's transform may round
                // it, and the next step compares against exactly this.
                b.lastPosition = e.position();
                b.lastRotation = e.rotation();
            }
            const RigidbodyConstraints& k = rb.constraints;
            rb.velocity = fromBt(body.getLinearVelocity()) *
                          freezeMask(k.freezePositionX, k.freezePositionY, k.freezePositionZ);
            rb.angularVelocity = fromBt(body.getAngularVelocity()) *
                                 freezeMask(k.freezeRotationX, k.freezeRotationY, k.freezeRotationZ);
            b.lastVelocity = rb.velocity;
            b.lastAngularVelocity = rb.angularVelocity;
        }
        // What was looked at is as the step left it; the next step looks
        // again at what is still awake, and at nothing else unless told.
        size_t kept = 0;
        for (const int index : bodyQueue) {
            const auto i = static_cast<uint32_t>(index);
            if (!bodies.isLive(i) || !bodies[i].rb) continue;
            BodySlot& b = bodies[i];
            Rigidbody& rb = *b.rb;
            bodyWatch[i].seen = BodyFields::of(rb);
            rb.queued_ = b.inWorld && (b.kinematic || b.body->isActive());
            if (rb.queued_) bodyQueue[kept++] = index;
        }
        bodyQueue.resize(kept);
    }

    // ---- [SECTION] triggers ----------------------------------------------------

    int colliderOf(const btCollisionObject* o, int childIndex) const {
        if (o->getUserIndex2() == kKindStandalone) return o->getUserIndex();
        if (o->getUserIndex2() != kKindBody) return -1;
        const BodySlot& b = bodies[static_cast<uint32_t>(o->getUserIndex())];
        if (b.children.empty()) return -1;
        if (childIndex >= 0 && childIndex < static_cast<int>(b.children.size()))
            return b.children[static_cast<size_t>(childIndex)];
        return b.children.front();
    }

    bool isTriggerObject(const btCollisionObject* o) const {
        return o->getUserIndex2() == kKindStandalone && colliders[static_cast<uint32_t>(o->getUserIndex())].trigger;
    }

    void findContacts() {
        found.clear();
        const int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const btCollisionObject* a = m->getBody0();
            const btCollisionObject* b = m->getBody1();
            if (!isTriggerObject(a) && !isTriggerObject(b)) continue;
            // Bullet keeps near misses in a manifold too; only touching counts.
            for (int p = 0; p < m->getNumContacts(); ++p) {
                const btManifoldPoint& pt = m->getContactPoint(p);
                if (pt.getDistance() > 0) continue;
                int ca = colliderOf(a, pt.m_index0);
                int cb = colliderOf(b, pt.m_index1);
                if (ca < 0 || cb < 0 || ca == cb) continue;
                if (ca > cb) std::swap(ca, cb);
                found.push_back(Contact{ca, cb, colliders.generation(static_cast<uint32_t>(ca)),
                                        colliders.generation(static_cast<uint32_t>(cb))});
            }
        }
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
    }

    bool stillThere(int slot, uint32_t generation) const {
        const ColliderSlot* s = colliders.find(static_cast<uint32_t>(slot), generation);
        return s && s->c && !s->c->destroyed();
    }

    // The entity of the body a collider moves with, when it is not the collider's own.
    static Entity* bodyEntityOf(const Collider& c) {
        const Rigidbody* rb = c.attachedRigidbody();
        return rb && &rb->entity() != &c.entity() ? &rb->entity() : nullptr;
    }

    static void send(Entity* e, Collider& other, bool enter) {
        if (!e || e->destroyed() || !e->activeInHierarchy()) return;
        // Indexes, not iterators: a hook may add components.
        for (size_t i = 0; i < e->components().size(); ++i) {
            Component* c = e->components()[i];
            if (!c->isActiveAndEnabled()) continue;
            if (enter)
                c->OnTriggerEnter(other);
            else
                c->OnTriggerExit(other);
            if (e->destroyed() || !e->activeInHierarchy() || other.destroyed()) return;
        }
    }

    void deliver(const Contact& k, bool enter) {
        Collider& a = *colliders[static_cast<uint32_t>(k.a)].c;
        Collider& b = *colliders[static_cast<uint32_t>(k.b)].c;
        Entity* targets[4] = {&a.entity(), bodyEntityOf(a), &b.entity(), bodyEntityOf(b)};
        for (int i = 0; i < 4; ++i) {
            // A hook may have destroyed either side: the rest of this contact's
            // notifications then have no collider to name.
            if (!stillThere(k.a, k.generationA) || !stillThere(k.b, k.generationB)) return;
            send(targets[i], i < 2 ? b : a, enter);
        }
    }

    void updateTriggers() {
        findContacts();
        enters.clear();
        exits.clear();
        std::set_difference(contacts.begin(), contacts.end(), found.begin(), found.end(), std::back_inserter(exits));
        std::set_difference(found.begin(), found.end(), contacts.begin(), contacts.end(), std::back_inserter(enters));
        contacts.swap(found);
        for (const Contact& k : exits)
            if (stillThere(k.a, k.generationA) && stillThere(k.b, k.generationB)) deliver(k, false);
        for (const Contact& k : enters) {
            const bool ok = stillThere(k.a, k.generationA) && stillThere(k.b, k.generationB) &&
                            colliders[static_cast<uint32_t>(k.a)].c->isActiveAndEnabled() &&
                            colliders[static_cast<uint32_t>(k.b)].c->isActiveAndEnabled();
            if (ok) {
                deliver(k, true);
                continue;
            }
            // Switched off before its turn (by an earlier hook of this step):
            // it never entered, so it must never exit either.
            auto it = std::lower_bound(contacts.begin(), contacts.end(), k);
            if (it != contacts.end() && *it == k) contacts.erase(it);
        }
    }

    // ---- [SECTION] queries -------------------------------------------------------

    // The margin a leaf's box keeps round its collider's bounds: moves and
    // growth within it leave the tree as it is. A pulled ghost moves 2 to 5
    // centimetres a step, so 0.2 refits its leaf every few steps rather than
    // every step, while the exact tests keep the wider boxes from finding
    // more. Also wide enough that the tree's slab test never drops a ray
    // that grazes a collider.
    static constexpr float kLeafMargin = 0.2f;

    static bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

    // Brings every leaf to its collider's bounds where its entity is now.
    // Each collider's entity is watched (Physics::add), so the world lists
    // the entities that moved since the leaves were last fitted, and only
    // their colliders are looked at: a level's resting crowd costs nothing
    // here while the character walks. Colliders that joined since are fitted
    // too, and every leaf when more moved than the world's list keeps.
    void refreshQueryTree() {
        if (!scene) return;
        takeMoves();
        if (queryTreeDirty) {
            for (uint32_t i = 0; i < colliders.size(); ++i)
                if (colliders.isLive(i) && colliders[i].c) fitLeaf(i);
            queryTreeDirty = false;
        } else {
            for (const int slot : newLeaves)
                if (colliders.isLive(static_cast<uint32_t>(slot)) && colliders[static_cast<uint32_t>(slot)].c)
                    fitLeaf(static_cast<uint32_t>(slot));
        }
        newLeaves.clear();
    }

    // The three collider classes are final: an exact type test (see
    // componentAs) finds them without dynamic_cast's walk of every
    // component's class hierarchy.
    static const Collider* asCollider(Component* component) {
        static_assert(std::is_final_v<SphereCollider> && std::is_final_v<BoxCollider> &&
                      std::is_final_v<CapsuleCollider>);
        if (const Collider* c = componentAs<SphereCollider>(component)) return c;
        if (const Collider* c = componentAs<BoxCollider>(component)) return c;
        return componentAs<CapsuleCollider>(component);
    }

    // Makes the collider's leaf hold its bounds where its entity is now.
    void fitLeaf(uint32_t slot) {
        ColliderSlot& s = colliders[slot];
        Vec3 lo, hi;
        s.c->worldBounds(lo, hi);
        if (s.leaf && glm::all(glm::greaterThanEqual(lo, s.leafMin)) && glm::all(glm::lessThanEqual(hi, s.leafMax)))
            return;
        // A collider at no finite place cannot be reached by a query.
        if (!finite(lo) || !finite(hi)) return;
        const Vec3 margin = Vec3(kLeafMargin) + 1e-5f * glm::max(glm::abs(lo), glm::abs(hi));
        s.leafMin = lo - margin;
        s.leafMax = hi + margin;
        btDbvtVolume volume = btDbvtVolume::FromMM(toBt(s.leafMin), toBt(s.leafMax));
        if (!s.leaf) {
            s.leaf = queryTree.insert(volume, nullptr);
            s.leaf->dataAsInt = static_cast<int>(slot);
        } else {
            queryTree.update(s.leaf, volume);
        }
    }

    struct CollectLeaves final : btDbvt::ICollide {
        std::vector<int>* out = nullptr;
        void Process(const btDbvtNode* leaf) override { out->push_back(leaf->dataAsInt); }
    };

    // The slots of the colliders whose leaves meet the box, in table order
    // (the order the queries promise), into `candidates`.
    void candidatesInBox(Vec3 lo, Vec3 hi) {
        refreshQueryTree();
        candidates.clear();
        if (queryTree.empty() || !(lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z)) return;
        CollectLeaves collect;
        collect.out = &candidates;
        queryTree.collideTVNoStackAlloc(queryTree.m_root, btDbvtVolume::FromMM(toBt(lo), toBt(hi)), queryStack, collect);
        std::sort(candidates.begin(), candidates.end());
    }

    // The same for the leaves that the segment from `origin` along unit `dir`
    // up to `maxDistance` meets.
    void candidatesOnRay(Vec3 origin, Vec3 dir, float maxDistance) {
        refreshQueryTree();
        candidates.clear();
        if (queryTree.empty() || !finite(origin)) return;
        // An endless ray ends where it leaves the tree: no collider lies farther.
        const btDbvtVolume& all = queryTree.m_root->volume;
        const Vec3 far = glm::max(glm::abs(fromBt(all.Mins()) - origin), glm::abs(fromBt(all.Maxs()) - origin));
        const float limit = std::min(maxDistance, glm::length(far) + 1.0f);
        btVector3 inverse;
        unsigned int signs[3];
        for (int i = 0; i < 3; ++i) {
            inverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1.0f / dir[i];
            signs[i] = inverse[i] < 0;
        }
        CollectLeaves collect;
        collect.out = &candidates;
        const btVector3 from = toBt(origin);
        queryTree.rayTestInternal(queryTree.m_root, from, toBt(origin + dir * limit), inverse, signs, limit,
                                  btVector3(0, 0, 0), btVector3(0, 0, 0), queryStack, collect);
        std::sort(candidates.begin(), candidates.end());
    }

    // Hands each candidate that the query may see (enabled, on an active
    // entity, in the mask, a trigger only when asked) to `f`, in order,
    // until `f` returns false.
    template <class F>
    void forEachCandidate(LayerMask mask, QueryTriggerInteraction triggers, F&& f) const {
        for (const int slot : candidates) {
            const ColliderSlot& s = colliders[static_cast<uint32_t>(slot)];
            if (!s.c) continue;
            Collider& c = *s.c;
            if (!c.isActiveAndEnabled() || !mask.contains(c.layer())) continue;
            if (c.isTrigger && triggers == QueryTriggerInteraction::Ignore) continue;
            if (!f(c)) return;
        }
    }

    // Hands each collider whose volume reaches the ball to `keep`, in table
    // order, until `keep` returns false.
    template <class F>
    void overlapSphere(Vec3 center, float radius, LayerMask mask, QueryTriggerInteraction triggers, F&& keep) {
        candidatesInBox(center - Vec3(radius), center + Vec3(radius));
        forEachCandidate(mask, triggers, [&](Collider& c) {
            Vec3 lo, hi;
            c.worldBounds(lo, hi);
            // Bounds first: a leaf is a little wider than its collider, and the box test is cheap.
            const Vec3 nearestInBounds = glm::clamp(center, lo, hi);
            if (glm::dot(nearestInBounds - center, nearestInBounds - center) > radius * radius) return true;
            if (!c.worldGeometry().overlapsSphere(center, radius)) return true;
            return keep(c);
        });
    }
};

// ---- [SECTION] system ------------------------------------------------------------

Physics& Physics::get() { return get(World::current()); }

Physics& Physics::get(World& world) {
    if (Physics* p = world.system<Physics>()) return *p;
    return world.addSystem<Physics>();
}

Physics::Physics() {
    installBulletAllocator();
    impl_ = std::make_unique<Impl>();
}

Physics::~Physics() = default;

bool Physics::isSleeping(const Rigidbody& body) const {
    if (body.physicsSlot_ < 0) return false;
    const Impl::BodySlot& b = impl_->bodies[static_cast<uint32_t>(body.physicsSlot_)];
    return b.inWorld && b.body->getActivationState() == ISLAND_SLEEPING;
}

int Physics::bodyCount() const { return static_cast<int>(impl_->bodies.liveCount()); }
int Physics::colliderCount() const { return static_cast<int>(impl_->colliders.liveCount()); }
size_t Physics::libraryAllocationCount() { return g_bulletAllocations; }

void Physics::add(Rigidbody& body) {
    if (body.physicsSlot_ >= 0) return;
    body.physicsSlot_ = impl_->addBody(body);
    body.physics_ = this;
    body.forcesStep_ = impl_->forceSteps;  // forces added before it joined count for its first step
    body.queued_ = false;
    impl_->queueBody(body);
    // Its moves are what tell the step to look at a sleeping body.
    body.entity().watchTransform();
}

void Physics::add(Collider& collider) {
    if (collider.physicsSlot_ >= 0) return;
    collider.physicsSlot_ = impl_->addCollider(collider);
    collider.entity().watchTransform();
}

void Physics::accelerate(Rigidbody& body, Vec3 a) {
    Impl& m = *impl_;
    if (body.forcesStep_ != m.forceSteps) {
        body.accumulatedAcceleration_ = Vec3(0);
        body.forcesStep_ = m.forceSteps;
    }
    body.accumulatedAcceleration_ += a;
    // Below the sleep threshold a sleeping body drops them (rigidbody.h), so
    // such a body need not be looked at; the step tests it exactly.
    // Squared, and a little early: rounding must never leave out a body that
    // the exact test would wake.
    if (body.queued_) return;
    const float reach = m.stepLength() / kSleepLinearSpeed;
    const Vec3& f = body.accumulatedAcceleration_;
    if (glm::dot(f, f) * reach * reach >= 0.99f) m.queueBody(body);
}

void Physics::touch(Rigidbody& body) { impl_->queueBody(body); }

void Physics::entityActivated(Entity& e) { impl_->activeChanged(e); }
void Physics::entityDeactivated(Entity& e) { impl_->activeChanged(e); }

void Physics::componentDestroyed(Component& c) {
    if (auto* col = dynamic_cast<Collider*>(&c)) {
        if (col->physicsSlot_ >= 0) impl_->removeCollider(col->physicsSlot_);
    } else if (auto* rb = dynamic_cast<Rigidbody*>(&c)) {
        if (rb->physicsSlot_ >= 0) impl_->removeBody(rb->physicsSlot_);
    }
}

void Physics::fixedStep(float dt) {
    if (!(dt > 0)) return;
    Impl& m = *impl_;
    m.takeMoves();
    m.findWrites();
    m.syncBodiesBefore();
    m.takeMoves();  // MovePosition/MoveRotation moved entities just now
    m.syncColliders();
    m.prepareBodies(dt, gravity);
    // Forces added from here on are for the next step.
    ++m.forceSteps;
    m.longestStep = std::max(m.longestStep, dt);
    m.world.stepSimulation(dt, 0, dt);
    m.writeBack();
    m.updateTriggers();
}

bool Physics::raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask layerMask, RaycastHit& hit,
                      QueryTriggerInteraction triggers) const {
    hit = RaycastHit{};
    const float len = glm::length(direction);
    if (!(len > 1e-12f) || !(maxDistance >= 0)) return false;
    const Vec3 dir = direction / len;
    float best = maxDistance;
    Collider* nearest = nullptr;
    Vec3 normal(0);
    impl_->candidatesOnRay(origin, dir, maxDistance);
    impl_->forEachCandidate(layerMask, triggers, [&](Collider& c) {
        // Bounds first: the leaves are wider than the colliders, and the slab
        // test is cheaper than the exact one. The box is widened a little so
        // that rounding never rejects what the exact test would hit.
        Vec3 lo, hi;
        c.worldBounds(lo, hi);
        if (!rayMeetsBox(origin, dir, best, lo, hi)) return true;
        float t;
        Vec3 n;
        if (c.worldGeometry().raycast(origin, dir, best, t, n) && (!nearest || t < best)) {
            best = t;
            nearest = &c;
            normal = n;
        }
        return true;
    });
    if (!nearest) return false;
    hit.collider = Ref<Collider>(nearest);
    hit.distance = best;
    hit.point = origin + dir * best;
    hit.normal = normal;
    return true;
}

int Physics::overlapSphere(Vec3 center, float radius, LayerMask layerMask, std::span<Collider*> results,
                           QueryTriggerInteraction triggers) const {
    int count = 0;
    if (results.empty()) return 0;
    impl_->overlapSphere(center, radius, layerMask, triggers, [&](Collider& c) {
        results[static_cast<size_t>(count++)] = &c;
        return count < static_cast<int>(results.size());
    });
    return count;
}

int Physics::overlapSphere(Vec3 center, float radius, LayerMask layerMask, std::vector<Collider*>& results,
                           QueryTriggerInteraction triggers) const {
    results.clear();
    impl_->overlapSphere(center, radius, layerMask, triggers, [&](Collider& c) {
        results.push_back(&c);
        return true;
    });
    return static_cast<int>(results.size());
}

int Physics::collidersInBounds(Vec3 min, Vec3 max, LayerMask layerMask, std::span<Collider*> results,
                               QueryTriggerInteraction triggers) const {
    int count = 0;
    if (results.empty()) return 0;
    impl_->candidatesInBox(min, max);
    impl_->forEachCandidate(layerMask, triggers, [&](Collider& c) {
        Vec3 lo, hi;
        c.worldBounds(lo, hi);
        if (hi.x < min.x || hi.y < min.y || hi.z < min.z || lo.x > max.x || lo.y > max.y || lo.z > max.z)
            return true;
        results[static_cast<size_t>(count++)] = &c;
        return count < static_cast<int>(results.size());
    });
    return count;
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask layerMask, RaycastHit& hit,
                      QueryTriggerInteraction triggers) {
    hit = RaycastHit{};
    World* w = World::currentOrNull();
    Physics* p = w ? w->system<Physics>() : nullptr;
    return p && p->raycast(origin, direction, maxDistance, layerMask, hit, triggers);
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask layerMask,
                      QueryTriggerInteraction triggers) {
    RaycastHit hit;
    return Raycast(origin, direction, maxDistance, layerMask, hit, triggers);
}

int Physics::OverlapSphere(Vec3 center, float radius, LayerMask layerMask, std::span<Collider*> results,
                           QueryTriggerInteraction triggers) {
    World* w = World::currentOrNull();
    Physics* p = w ? w->system<Physics>() : nullptr;
    return p ? p->overlapSphere(center, radius, layerMask, results, triggers) : 0;
}

int Physics::OverlapSphere(Vec3 center, float radius, LayerMask layerMask, std::vector<Collider*>& results,
                           QueryTriggerInteraction triggers) {
    results.clear();
    World* w = World::currentOrNull();
    Physics* p = w ? w->system<Physics>() : nullptr;
    return p ? p->overlapSphere(center, radius, layerMask, results, triggers) : 0;
}

}  // namespace eng
