#pragma once
// The world: every live entity and component, the frame loop that drives their
// hooks, the tasks, the systems (physics, tweens, rendering) and scene loading.
//
// One frame (runFrame), in order:
//   1. Input and application pause/resume: done by the caller before runFrame
//      (Input::beginFrame, sendApplicationPause).
//   2. Start hooks of components created since the last frame.
//   3. Fixed steps while the accumulated time covers Time::fixedDeltaTime (at
//      most kMaxFixedStepsPerFrame): FixedUpdate hooks, then each system's
//      fixedStep in the order the systems were added (3D physics and its
//      trigger hooks, then 2D physics and rope solvers).
//   4. Update hooks.
//   5. Tasks whose wait is over.
//   6. Systems' afterTasks (tweens advance, their callbacks run).
//   7. LateUpdate hooks.
//   8. Systems' render (OnDrawGizmos hooks first, when debug drawing is on).
//   9. Deferred destroys (OnDestroy runs), then a requested scene load.
//
// Hook lists hold only components whose class declares the hook; they are walked
// in place by index, so components may be added or destroyed from any hook.
//
// What the scene module's own builders need beyond this is in world_internal.h.
#include <deque>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/base/slot_table.h"
#include "platform/scene/component.h"
#include "platform/scene/entity.h"
#include "platform/scene/handle.h"
#include "platform/scene/task.h"
#include "platform/scene/component_type.h"

namespace eng {

class Template;

// Where each engine service runs among the others, whatever order they were
// first used in: a system class declares `static constexpr int kOrder`, and
// the world keeps its systems sorted by it (ties in the order they were added).
namespace SystemOrder {
inline constexpr int Physics3D = 100;      // bodies, colliders, trigger hooks
inline constexpr int ParticleRopes = 150;  // the rope package, after the bodies it pins to
inline constexpr int Physics2D = 200;
inline constexpr int PlaneRopes = 250;     // the 2D rope solvers, after 2D shapes
inline constexpr int Tweens = 300;
inline constexpr int Interface = 400;      // fills the UI draw list in render()
inline constexpr int Renderer = 500;       // draws the scene, then the UI draw list
inline constexpr int Default = 1000;
}  // namespace SystemOrder

// Engine services that take part in the frame (physics, tweens, renderer).
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    // Step 3, after the FixedUpdate hooks of each fixed step.
    virtual void fixedStep(float /*dt*/) {}
    // Step 6.
    virtual void afterTasks(float /*dt*/) {}
    // Step 8.
    virtual void render() {}
    // A component is being destroyed (its OnDestroy has run): drop what refers to it.
    virtual void componentDestroyed(Component& /*c*/) {}
    // An entity went inactive in the hierarchy.
    virtual void entityDeactivated(Entity& /*e*/) {}
    // An entity went active in the hierarchy (its pending creation hooks have run).
    virtual void entityActivated(Entity& /*e*/) {}
    // An entity marked with Entity::watchChanges went stale, took a child or
    // took a component.
    virtual void watchedEntityChanged(Entity& /*e*/) {}
};

class World {
public:
    static constexpr int kMaxFixedStepsPerFrame = 8;

    World();
    // A world that never becomes current: for checking data by building it.
    struct Scratch {};
    explicit World(Scratch);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world that handles resolve in and that game code talks to: the most
    // recently constructed live world (or the one makeCurrent chose), and during
    // runFrame the world running. Tests may make their own.
    static World& current();
    static World* currentOrNull();
    void makeCurrent();

    // ---- entities and components ----
    // A new, empty, active root entity. Its creation hooks have nothing to run.
    Entity& createEntity(std::string name);
    template <class T, class... Args>
    T& addComponent(Entity& e, Args&&... args);
    // Adds a component of a registered type, as data files do (no hooks run).
    // A creation hook that needs a sibling component adds it this way: the
    // creation walk that is running reaches the new component next, in
    // component order, so its Awake does not overtake the others'.
    Component& addComponentOfType(Entity& e, const ComponentType& type);

    // Destroys at the end of the frame (step 9); idempotent.
    void destroy(Entity& e);
    void destroy(Component& c);
    // Destroys now: OnDestroy runs, handles turn null; memory is released at
    // the end of the frame, so callers further up the stack stay safe.
    void destroyImmediate(Entity& e);
    void destroyImmediate(Component& c);

    // Keeps a root entity (and its hierarchy) alive across scene loads.
    void dontDestroyOnLoad(Entity& e);

    // Copies a template: the whole hierarchy is built, then creation hooks run
    // on its active components in hierarchy order. At the template's stored
    // placement, under `parent` (local placement kept) or at the root.
    Entity& instantiate(const Template& t, Entity* parent = nullptr);
    Entity& instantiate(const Template& t, Vec3 position, Quat rotation, Entity* parent = nullptr);

    // ---- queries ----
    // First component of type T (or derived) on an active entity, in creation order.
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const;
    template <class T>
    void findObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const;
    // Every component of exactly the registered `type`, as handles, in creation
    // order: for code that knows a type by its data name but not its class.
    void findObjectsOfType(const ComponentType& type, std::vector<Ref<Component>>& out,
                           bool includeInactive = false) const;
    // Active entity by path "Root/Child"; nullptr if absent.
    Entity* findEntity(std::string_view path) const;
    Entity* findWithTag(std::string_view tag) const;
    // Root entities in creation order.
    const std::vector<Entity*>& roots() const { return roots_; }
    // A number that changes when an entity whose world transform has been
    // read since its last change is moved (a local transform set, a
    // re-parenting, an ancestor's move). So a cache of many entities'
    // placements (the physics queries' bounds tree) that read them all and
    // then sees the same number knows that none of them has moved since,
    // without looking at each one.
    uint64_t transformEpoch() const { return transformEpoch_; }
    // Calls f(Entity&) for each watched entity (Entity::watchTransform) whose
    // world transform has gone stale since the last call, once or more, the
    // destroyed ones left out, then empties the list. An entity goes on the
    // list when it goes stale after its transform was read, so a cache that
    // reads the placements of what it is handed (and of everything, when it
    // starts) misses no move. Returns false, having called nothing, when more
    // moved than the list keeps: the cache must then look at all it holds.
    template <class F>
    bool takeWatchedMoves(F&& f);

    // ---- frame ----
    // Runs one frame (steps 2 to 9) of `unscaledDt` seconds.
    void runFrame(float unscaledDt);
    // Sends OnApplicationPause(paused) to every active component, once per change.
    void sendApplicationPause(bool paused);
    bool paused() const { return paused_; }
    // Runs every OnDestroy and empties the world (what quitting does).
    void shutdown();

    // ---- scenes ----
    // Scene files by index; index 0 is the game. Paths under the assets folder.
    void setSceneList(std::vector<std::string> scenes) { sceneList_ = std::move(scenes); }
    const std::vector<std::string>& sceneList() const { return sceneList_; }
    // Builds scene `index` now (before the first frame). DataError on bad data.
    void loadSceneNow(int index);
    // Asks for a reload at the end of this frame: every entity not kept across
    // loads is destroyed, then the scene is built again from its file.
    void loadScene(int index) { pendingScene_ = index; }
    int currentSceneIndex() const { return currentScene_; }

    // ---- tasks and systems ----
    TaskScheduler& tasks() { return tasks_; }
    template <class T, class... Args>
    T& addSystem(Args&&... args);
    template <class T>
    T* system() const;

    // Debug drawing (OnDrawGizmos and the renderer's debug pass).
    bool debugDraw = false;

    // Live components and entities, for tests and tools.
    size_t componentCount() const { return componentSlots_.liveCount(); }
    size_t entityCount() const { return entitySlots_.liveCount(); }

private:
    friend class Entity;
    friend class Component;
    friend struct WorldInternal;
    friend Entity* detail::resolveEntity(uint32_t index, uint32_t generation);
    friend Component* detail::resolveComponent(uint32_t index, uint32_t generation);

    Entity* entityAt(uint32_t index, uint32_t generation) const;
    Component* componentAt(uint32_t index, uint32_t generation) const;
    void attachComponent(Entity& e, std::unique_ptr<Component> c, const ComponentType& type);
    // Runs pending creation hooks of `root`'s hierarchy (hierarchy order).
    void awakeHierarchy(Entity& root);

    void queueStart(Component& c);
    // Creation hook of one component just added at run time (not its neighbours').
    void awakeComponent(Component& c);
    void runStarts();
    void runFixedSteps();
    void runHookList(int list);
    void runHook(int list, Component* c);
    void compactHookLists();
    void onActivated(Entity& e);
    void onDeactivated(Entity& e);
    void destroyNow(Entity& e);
    void destroyComponentNow(Component& c);
    void flushDestroys();
    void releaseGraveyard();
    void unloadScene();
    void addToHookLists(Component& c);
    void removeFromHookLists(Component& c);
    // Flags the component's entries of the given hooks (Component::pauseHooks).
    void markHooksPaused(Component& c, uint8_t hooks, bool paused);
    // The entity moved: hooks its components paused until then run again.
    void resumeHooksOnMove(Entity& e);

    // A destroyed object's slot is freed at once (its handles read null), its
    // memory moves to a graveyard released at the end of the frame.
    SlotTable<std::unique_ptr<Entity>> entitySlots_;
    SlotTable<std::unique_ptr<Component>> componentSlots_;
    std::vector<Entity*> roots_;
    uint64_t transformEpoch_ = 0;
    // Watched entities gone stale, as slot and generation; kept small, since
    // only a cache that empties it watches anything. Its room is made when
    // the first entity is watched, so that filling it never allocates.
    static constexpr size_t kMaxWatchedMoves = 4096;
    std::vector<std::pair<uint32_t, uint32_t>> watchedMoves_;
    bool watchedMovesOverflowed_ = false;
    void noteWatchedMove(const Entity& e) {
        if (watchedMoves_.size() < kMaxWatchedMoves)
            watchedMoves_.emplace_back(e.slotIndex(), e.slotGeneration());
        else
            watchedMovesOverflowed_ = true;
    }
    void noteWatchedChange(Entity& e) {
        for (auto& s : systems_) s->watchedEntityChanged(e);
    }
    std::vector<Component*> creationOrder_;  // nullptr where destroyed; compacted at frame end
    // Per list (Update, FixedUpdate, LateUpdate): the components in the order
    // they joined (null once destroyed, until the lists are compacted), and a
    // bit per entry that is set while it is to be called (there, and its hook
    // not paused). The walk visits only the set bits, so a level's resting
    // ghosts, paused in every list, cost a 64th of a word each.
    std::vector<Component*> hookLists_[3];
    std::vector<uint64_t> hookLive_[3];
    void setHookLive(int list, uint32_t index, bool live) {
        uint64_t& word = hookLive_[list][index / 64];
        const uint64_t bit = uint64_t(1) << (index % 64);
        word = live ? word | bit : word & ~bit;
    }
    bool hookListsDirty_ = false;
    bool creationOrderDirty_ = false;
    std::vector<Ref<Component>> pendingStart_;
    std::vector<Ref<Component>> startScratch_;
    std::vector<Ref<Entity>> destroyQueue_;
    std::vector<Ref<Component>> destroyComponentQueue_;
    std::vector<std::unique_ptr<Entity>> entityGraveyard_;
    std::vector<std::unique_ptr<Component>> componentGraveyard_;
    // What the graveyards are swapped into while their destructors run (which
    // may bury more), kept so that both keep their capacity between frames.
    std::vector<std::unique_ptr<Entity>> entityBurial_;
    std::vector<std::unique_ptr<Component>> componentBurial_;
    // One list of a destroyed hierarchy per nesting level of destroyNow (a
    // destruction hook may destroy at once); a deque so that a deeper level
    // never moves a shallower one's list. Kept, so a steady destroy allocates nothing.
    std::deque<std::vector<Entity*>> destroyScratch_;
    size_t destroyDepth_ = 0;
    std::vector<std::unique_ptr<WorldSystem>> systems_;
    std::vector<std::type_index> systemTypes_;
    std::vector<int> systemOrders_;
    TaskScheduler tasks_;
    std::vector<std::string> sceneList_;
    int pendingScene_ = -1;
    int currentScene_ = -1;
    double fixedAccumulator_ = 0;
    bool paused_ = false;
};

// ---- template implementations ---------------------------------------------------

template <class T, class... Args>
T& World::addComponent(Entity& e, Args&&... args) {
    auto owned = makeComponent<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    attachComponent(e, std::move(owned), detail::componentEntry<T>());
    awakeComponent(ref);
    return ref;
}

template <class T>
T* World::findObjectOfType(bool includeInactive) const {
    for (Component* c : creationOrder_) {
        if (!c || c->destroyed_) continue;
        if (!includeInactive && !c->entity().activeInHierarchy()) continue;
        if (T* t = dynamic_cast<T*>(c)) return t;
    }
    return nullptr;
}

template <class T>
void World::findObjectsOfType(std::vector<T*>& out, bool includeInactive) const {
    out.clear();
    for (Component* c : creationOrder_) {
        if (!c || c->destroyed_) continue;
        if (!includeInactive && !c->entity().activeInHierarchy()) continue;
        if (T* t = dynamic_cast<T*>(c)) out.push_back(t);
    }
}

template <class T, class... Args>
T& World::addSystem(Args&&... args) {
    auto s = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *s;
    int order = SystemOrder::Default;
    if constexpr (requires { T::kOrder; }) order = T::kOrder;
    size_t at = systems_.size();
    while (at > 0 && systemOrders_[at - 1] > order) --at;
    systems_.insert(systems_.begin() + static_cast<std::ptrdiff_t>(at), std::move(s));
    systemTypes_.insert(systemTypes_.begin() + static_cast<std::ptrdiff_t>(at), typeid(T));
    systemOrders_.insert(systemOrders_.begin() + static_cast<std::ptrdiff_t>(at), order);
    return ref;
}

template <class T>
T* World::system() const {
    for (size_t i = 0; i < systems_.size(); ++i)
        if (systemTypes_[i] == typeid(T)) return static_cast<T*>(systems_[i].get());
    return nullptr;
}

template <class T, class... Args>
T& Entity::addComponent(Args&&... args) {
    return world_->addComponent<T>(*this, std::forward<Args>(args)...);
}

template <class F>
bool World::takeWatchedMoves(F&& f) {
    const bool complete = !watchedMovesOverflowed_;
    // Indexes: f may move other watched entities, which append here.
    if (complete)
        for (size_t i = 0; i < watchedMoves_.size(); ++i)
            if (Entity* e = entityAt(watchedMoves_[i].first, watchedMoves_[i].second)) f(*e);
    watchedMoves_.clear();
    watchedMovesOverflowed_ = false;
    return complete;
}

}  // namespace eng
