#pragma once
// The component base: behaviour attached to an entity, driven by hooks.
//
// Lifecycle, in the frame order of the world (platform/world.h):
//   Awake()        creation hook. Runs once, when the component is created on an
//                  entity that is active in the hierarchy, or else when that entity
//                  is first activated. A copied template is built whole first; then
//                  Awake runs on its active components in hierarchy order.
//   Start()        runs once, in step 2 of the first frame after creation in which
//                  the component is active and enabled, before its first
//                  FixedUpdate or Update.
//   FixedUpdate()  physics-step hook, step 3, once per fixed step (Time::fixedDeltaTime).
//   OnTriggerEnter / OnTriggerExit(other)
//                  step 3, after the 3D physics step, for components on either
//                  collider's entity.
//   Update()       frame hook, step 4.
//   (tasks resume in step 5, tweens advance in step 6)
//   LateUpdate()   late-frame hook, step 7.
//   OnDrawGizmos() debug-draw hook, step 8, only while debug drawing is on.
//   OnDestroy()    destruction hook: at the end of the frame of a deferred destroy
//                  (step 9), at once for an immediate one, when the scene unloads,
//                  and when the world shuts down. Only for components that got Awake.
//   OnApplicationPause(paused)
//                  step 1, when the application is paused (true) or resumed (false).
//   OnValidate()   validation hook: when a designer's file holding the component
//                  is loaded and checked (a scene being built, with the template
//                  copies it names; a template checked at its first load), once
//                  the whole file is built and its references resolved, before any
//                  Awake (and whenever an editor would change a stored value).
//                  World::instantiate's copies skip it: work that every copy needs
//                  belongs in Awake, or in OnAfterDeserialize (platform/scene/field_io.h).
//
// A component on an entity that is not active in the hierarchy, or that is not
// enabled, gets no frame, physics-step or late-frame hooks. A component may
// also pause some of its own per-frame hooks while it has nothing to do in
// them (pauseHooks): the frame's walk then passes it by without reading it.
// Deactivating its entity stops its tasks. Destroying it stops its tasks and
// kills its tweens.
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/base/block_pool.h"
#include "platform/scene/handle.h"

namespace eng {

class Collider;
class World;
class Task;
struct ComponentType;

// Which per-frame hooks a concrete class declares, found at compile time so that
// the frame loop walks only components that have something to do.
enum HookBits : uint8_t {
    kHookUpdate = 1 << 0,
    kHookFixedUpdate = 1 << 1,
    kHookLateUpdate = 1 << 2,
};

// Identifies a started task so that it can be stopped or awaited. Stale ids are harmless.
struct TaskId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const TaskId&) const = default;
};

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    // Components live in pooled storage (platform/base/block_pool.h): a plain
    // `new T` takes a block of T's size class, makeComponent<T> one of T's own
    // pool, and delete (through any base, the destructor being virtual) gives
    // the block back wherever it came from. Types of new-extended alignment
    // beyond 64 bytes go to aligned operator new.
    static void* operator new(std::size_t size) { return poolAllocate(size); }
    static void* operator new(std::size_t size, BlockPool& pool) { return pool.allocate(size); }
    static void* operator new(std::size_t size, std::align_val_t align) {
        if (static_cast<std::size_t>(align) > BlockPool::kAlign) return ::operator new(size, align);
        return poolAllocate(size);
    }
    static void operator delete(void* p, std::size_t size) noexcept { poolFree(p, size); }
    static void operator delete(void* p, std::size_t size, std::align_val_t align) noexcept {
        if (static_cast<std::size_t>(align) > BlockPool::kAlign) return ::operator delete(p, align);
        poolFree(p, size);
    }
    // Only when a constructor run by makeComponent throws.
    static void operator delete(void* p, BlockPool& pool) noexcept { pool.release(p); }

    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnValidate() {}
    virtual void OnDrawGizmos() {}

    Entity& entity() const { return *entity_; }
    Ref<Entity> entityRef() const;
    World& world() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled, on an entity active in the hierarchy, and not destroyed.
    bool isActiveAndEnabled() const { return activeAndEnabled_; }
    bool destroyed() const { return destroyed_; }

    // Shorthands for the entity's lookups.
    template <class T>
    T* getComponent() const;
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const;

    // Starts a task owned by this component: it runs at once up to its first
    // wait. Refused (error logged, null id) on an entity that is not active.
    TaskId startCoroutine(Task task);
    void stopCoroutine(TaskId id);
    void stopAllCoroutines();

    // Per-frame hooks (a set of HookBits) that this component leaves for now,
    // for a behaviour that knows it has nothing to do in them until something
    // it hears of happens (a model resting where it was placed): the frame's
    // walk passes it by there without reading it, which matters when a level
    // holds thousands. It stays enabled, its other hooks run as before, and
    // it keeps its place in each hook's order: a hook resumed from an earlier
    // hook of the same walk runs in that walk if the walk has not passed it.
    // A component not started yet keeps the pause for when it starts.
    void pauseHooks(uint8_t hooks);
    void resumeHooks(uint8_t hooks);
    // Pauses them until resumeHooks, or until the world placement of this
    // component's entity next changes (its own move, a parent's, a
    // re-parenting, a body's step writing it back), whichever comes first:
    // for a behaviour whose work follows from where its entity is.
    void pauseHooksUntilMoved(uint8_t hooks);
    bool hooksPaused(uint8_t hooks) const { return (pausedHooks_ & hooks) == hooks; }

    const ComponentType* type() const { return type_; }
    uint32_t slotIndex() const { return slot_; }
    uint32_t slotGeneration() const { return generation_; }

private:
    friend class World;
    friend class Entity;
    Entity* entity_ = nullptr;
    const ComponentType* type_ = nullptr;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
    uint32_t hookIndex_[3] = {UINT32_MAX, UINT32_MAX, UINT32_MAX};
    uint8_t hooks_ = 0;
    uint8_t pausedHooks_ = 0;
    uint8_t resumeOnMove_ = 0;  // paused hooks that the entity's next move resumes
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyed_ = false;
    bool destroyQueued_ = false;
    // isActiveAndEnabled(), worked out again whenever one of its parts changes
    // (refreshActiveAndEnabled), so that the frame's walk of the hook lists
    // reads the component alone and not its entity as well.
    bool activeAndEnabled_ = false;
    void refreshActiveAndEnabled();
};

// A new T in T's own pool, so that a type's objects sit among their own kind
// (the world makes every component it builds this way).
template <class T, class... Args>
std::unique_ptr<T> makeComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    return std::unique_ptr<T>(new (poolFor<T>()) T(std::forward<Args>(args)...));
}

namespace detail {
// True when T (or a base between T and Component) declares the hook itself.
template <class T>
constexpr uint8_t hookBitsOf() {
    uint8_t bits = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), decltype(&Component::Update)>) bits |= kHookUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), decltype(&Component::FixedUpdate)>)
        bits |= kHookFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), decltype(&Component::LateUpdate)>)
        bits |= kHookLateUpdate;
    return bits;
}
}  // namespace detail

}  // namespace eng
