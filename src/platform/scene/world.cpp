#include "platform/scene/world.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>

#include "platform/base/debug_draw.h"
#include "platform/base/log.h"
#include "platform/base/time.h"
#include "platform/scene/assets.h"
#include "platform/scene/data_error.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/type_registry.h"

namespace eng {

// [SECTION] current world, handles
// [SECTION] entities and components
// [SECTION] activation
// [SECTION] destruction
// [SECTION] frame
// [SECTION] scenes

// ---- [SECTION] current world, handles -------------------------------------------

namespace {
World* g_current = nullptr;
// Live (non-scratch) worlds in the order they were made; when the current one
// goes, the most recent survivor becomes current, whatever order worlds die in.
std::vector<World*> g_liveWorlds;

// Makes a world current for the length of a scope (a frame of that world).
struct CurrentScope {
    World* prev;
    explicit CurrentScope(World* w) : prev(g_current) { g_current = w; }
    ~CurrentScope() { g_current = prev; }
};
enum HookList { kUpdateList = 0, kFixedList = 1, kLateList = 2 };
}  // namespace

namespace detail {
Entity* resolveEntity(uint32_t index, uint32_t generation) {
    return g_current ? g_current->entityAt(index, generation) : nullptr;
}
Component* resolveComponent(uint32_t index, uint32_t generation) {
    return g_current ? g_current->componentAt(index, generation) : nullptr;
}
}  // namespace detail

World::World() {
    g_liveWorlds.push_back(this);
    g_current = this;
    Time::frameCount = -1;
    Time::time = 0;
    Time::unscaledTime = 0;
}

World::World(Scratch) {}

World::~World() {
    // Handles resolve in the current world; make it this one while it empties,
    // so destruction hooks see their own world.
    {
        CurrentScope scope(this);
        shutdown();
    }
    auto it = std::find(g_liveWorlds.begin(), g_liveWorlds.end(), this);
    if (it != g_liveWorlds.end()) g_liveWorlds.erase(it);
    if (g_current == this) g_current = g_liveWorlds.empty() ? nullptr : g_liveWorlds.back();
}

World& World::current() {
    assert(g_current && "no world: construct an eng::World first");
    return *g_current;
}

World* World::currentOrNull() { return g_current; }

void World::makeCurrent() { g_current = this; }

Entity* World::entityAt(uint32_t index, uint32_t generation) const {
    const auto* slot = entitySlots_.find(index, generation);
    return slot ? slot->get() : nullptr;
}

Component* World::componentAt(uint32_t index, uint32_t generation) const {
    const auto* slot = componentSlots_.find(index, generation);
    return slot ? slot->get() : nullptr;
}

// ---- [SECTION] entities and components ------------------------------------------

Entity& World::createEntity(std::string name) {
    const auto id = entitySlots_.insert();
    auto& slot = entitySlots_[id.index];
    slot.reset(new Entity(*this, std::move(name)));
    Entity& e = *slot;
    e.slot_ = id.index;
    e.generation_ = id.generation;
    roots_.push_back(&e);
    return e;
}

void World::attachComponent(Entity& e, std::unique_ptr<Component> owned, const ComponentType& type) {
    const auto id = componentSlots_.insert();
    auto& slot = componentSlots_[id.index];
    slot = std::move(owned);
    Component& c = *slot;
    c.entity_ = &e;
    c.type_ = &type;
    c.hooks_ = type.hooks;
    c.slot_ = id.index;
    c.generation_ = id.generation;
    c.refreshActiveAndEnabled();
    e.components_.push_back(&c);
    creationOrder_.push_back(&c);
    if (e.changesWatched_) noteWatchedChange(e);
}

Component& World::addComponentOfType(Entity& e, const ComponentType& type) {
    assert(type.create && "component type without a default constructor");
    std::unique_ptr<Component> owned = type.create();
    Component& c = *owned;
    attachComponent(e, std::move(owned), type);
    return c;
}

Ref<Entity> Component::entityRef() const { return Ref<Entity>(entity_); }
World& Component::world() const { return entity_->world(); }

void Component::refreshActiveAndEnabled() { activeAndEnabled_ = enabled_ && !destroyed_ && entity_->activeInHierarchy(); }

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    refreshActiveAndEnabled();
    if (on && awoken_ && !started_ && entity_->activeInHierarchy()) entity_->world().queueStart(*this);
}

void Component::pauseHooks(uint8_t hooks) {
    hooks &= hooks_;
    if ((pausedHooks_ & hooks) == hooks) return;
    pausedHooks_ |= hooks;
    entity_->world().markHooksPaused(*this, hooks, true);
}

void Component::pauseHooksUntilMoved(uint8_t hooks) {
    hooks &= hooks_;
    if (!hooks || destroyed_) return;
    pauseHooks(hooks);
    resumeOnMove_ |= hooks;
    // Read now, so that the entity's next move is a change from a clean
    // placement, which is what tells it (Entity::markWorldDirtySlow).
    (void)entity_->worldVersion();
    entity_->hooksWaitForMove_ = true;
}

void Component::resumeHooks(uint8_t hooks) {
    resumeOnMove_ &= static_cast<uint8_t>(~hooks);
    hooks &= pausedHooks_;
    if (!hooks) return;
    pausedHooks_ &= static_cast<uint8_t>(~hooks);
    entity_->world().markHooksPaused(*this, hooks, false);
}

TaskId Component::startCoroutine(Task task) {
    if (destroyed_ || !entity_->activeInHierarchy()) {
        Debug::LogError("a task could not be started because entity \"" + entity_->path() + "\" is not active");
        return {};
    }
    return entity_->world().tasks_.start(*this, std::move(task));
}

void Component::stopCoroutine(TaskId id) { entity_->world().tasks_.stop(id); }
void Component::stopAllCoroutines() { entity_->world().tasks_.stopAll(*this); }

void World::dontDestroyOnLoad(Entity& e) { e.root().persistent_ = true; }

Entity& World::instantiate(const Template& t, Entity* parent) {
    assert(t && "instantiate needs a loaded template");
    Entity& root = buildTemplate(*this, *t.data(), parent, Validation::Skip);
    awakeHierarchy(root);
    return root;
}

Entity& World::instantiate(const Template& t, Vec3 position, Quat rotation, Entity* parent) {
    assert(t && "instantiate needs a loaded template");
    Entity& root = buildTemplate(*this, *t.data(), parent, Validation::Skip);
    root.setPosition(position);
    root.setRotation(rotation);
    awakeHierarchy(root);
    return root;
}

Entity* World::findEntity(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (Entity* r : roots_) {
        if (r->destroyed_ || r->name() != first) continue;
        Entity* e = slash == std::string_view::npos ? r : r->find(path.substr(slash + 1));
        if (e && e->activeInHierarchy()) return e;
    }
    return nullptr;
}

namespace {
Entity* findTagIn(Entity* e, std::string_view tag) {
    if (e->destroyed() || !e->activeInHierarchy()) return nullptr;
    if (e->tag() == tag) return e;
    for (Entity* c : e->children())
        if (Entity* f = findTagIn(c, tag)) return f;
    return nullptr;
}
}  // namespace

Entity* World::findWithTag(std::string_view tag) const {
    for (Entity* r : roots_)
        if (Entity* e = findTagIn(r, tag)) return e;
    return nullptr;
}

// ---- [SECTION] activation --------------------------------------------------------

void World::queueStart(Component& c) {
    if (c.startQueued_ || c.started_ || c.destroyed_) return;
    c.startQueued_ = true;
    pendingStart_.push_back(Ref<Component>(&c));
}

void World::awakeHierarchy(Entity& e) {
    if (e.destroyed_ || !e.activeInHierarchy_) return;
    // Indexes, not iterators: a creation hook may add components or children.
    for (size_t i = 0; i < e.components_.size(); ++i) {
        Component* c = e.components_[i];
        if (c->destroyed_) continue;
        if (!c->awoken_) {
            c->awoken_ = true;
            c->Awake();
            if (e.destroyed_ || !e.activeInHierarchy_) return;
        }
        if (!c->destroyed_ && c->enabled_ && !c->started_) queueStart(*c);
    }
    for (size_t i = 0; i < e.children_.size(); ++i) awakeHierarchy(*e.children_[i]);
}

void World::awakeComponent(Component& c) {
    // Only the new component: waking the whole hierarchy here would run other
    // components' creation hooks nested inside the caller's, out of their order.
    if (c.destroyed_ || c.awoken_ || !c.entity_->activeInHierarchy_) return;
    c.awoken_ = true;
    c.Awake();
    if (!c.destroyed_ && c.enabled_ && !c.started_) queueStart(c);
}

void World::onActivated(Entity& e) {
    awakeHierarchy(e);
    // A creation hook may have destroyed it (or switched it off again, which
    // told the systems already).
    if (e.destroyed_ || !e.activeInHierarchy_) return;
    for (auto& s : systems_) s->entityActivated(e);
}

void World::onDeactivated(Entity& e) {
    // Every component in this hierarchy has just gone inactive.
    struct Walk {
        static void run(World& w, Entity& x) {
            for (Component* c : x.components_) w.tasks_.stopAll(*c);
            for (Entity* child : x.children_) run(w, *child);
        }
    };
    Walk::run(*this, e);
    for (auto& s : systems_) s->entityDeactivated(e);
}

namespace {
constexpr uint8_t hookBitOf(int list) {
    return list == kUpdateList ? kHookUpdate : list == kFixedList ? kHookFixedUpdate : kHookLateUpdate;
}
}  // namespace

void World::resumeHooksOnMove(Entity& e) {
    e.hooksWaitForMove_ = false;
    for (Component* c : e.components_)
        if (c->resumeOnMove_ && !c->destroyed_) c->resumeHooks(c->resumeOnMove_);
}

void World::addToHookLists(Component& c) {
    for (int l = 0; l < 3; ++l) {
        const uint8_t bit = hookBitOf(l);
        if (!(c.hooks_ & bit)) continue;
        const auto index = static_cast<uint32_t>(hookLists_[l].size());
        c.hookIndex_[l] = index;
        hookLists_[l].push_back(&c);
        if (index % 64 == 0) hookLive_[l].push_back(0);
        setHookLive(l, index, !(c.pausedHooks_ & bit));
    }
}

void World::removeFromHookLists(Component& c) {
    for (int l = 0; l < 3; ++l) {
        if (c.hookIndex_[l] == UINT32_MAX) continue;
        hookLists_[l][c.hookIndex_[l]] = nullptr;
        setHookLive(l, c.hookIndex_[l], false);
        c.hookIndex_[l] = UINT32_MAX;
        hookListsDirty_ = true;
    }
}

void World::markHooksPaused(Component& c, uint8_t hooks, bool paused) {
    // In place: the list keeps its order and its length, so pausing and
    // resuming never allocate, and the walk skips a paused entry by its bit.
    for (int l = 0; l < 3; ++l)
        if ((hooks & hookBitOf(l)) && c.hookIndex_[l] != UINT32_MAX) setHookLive(l, c.hookIndex_[l], !paused);
}

void World::runStarts() {
    if (pendingStart_.empty()) return;
    // Starts may create components whose own starts wait for the next frame.
    std::swap(pendingStart_, startScratch_);
    for (size_t i = 0; i < startScratch_.size(); ++i) {
        Component* c = startScratch_[i].get();
        if (!c) continue;
        c->startQueued_ = false;
        // An inactive or disabled one is queued again when it is switched on.
        if (c->started_ || !c->isActiveAndEnabled()) continue;
        c->started_ = true;
        c->Start();
        if (!c->destroyed_) addToHookLists(*c);
    }
    startScratch_.clear();
}

// ---- [SECTION] destruction -------------------------------------------------------

void World::destroy(Entity& e) {
    if (e.destroyed_ || e.destroyQueued_) return;
    e.destroyQueued_ = true;
    destroyQueue_.push_back(Ref<Entity>(&e));
}

void World::destroy(Component& c) {
    if (c.destroyed_ || c.destroyQueued_) return;
    c.destroyQueued_ = true;
    destroyComponentQueue_.push_back(Ref<Component>(&c));
}

void World::destroyImmediate(Entity& e) { destroyNow(e); }
void World::destroyImmediate(Component& c) { destroyComponentNow(c); }

namespace {
void collectHierarchy(Entity& e, std::vector<Entity*>& out) {
    out.push_back(&e);
    for (Entity* c : e.children()) collectHierarchy(*c, out);
}
}  // namespace

void World::destroyComponentNow(Component& c) {
    // A component whose entity is being destroyed belongs to that destroy, which
    // runs its destruction hook once; doing it here too would run it twice.
    if (c.destroyed_ || c.entity_->destroyed_) return;
    c.destroyed_ = true;
    c.activeAndEnabled_ = false;
    tasks_.stopAll(c);
    if (c.awoken_) c.OnDestroy();
    for (auto& s : systems_) s->componentDestroyed(c);
    removeFromHookLists(c);
    creationOrderDirty_ = true;
    Entity& e = *c.entity_;
    auto it = std::find(e.components_.begin(), e.components_.end(), &c);
    if (it != e.components_.end()) e.components_.erase(it);
    componentGraveyard_.push_back(std::move(componentSlots_[c.slot_]));
    componentSlots_.erase(c.slot_);
}

void World::destroyNow(Entity& e) {
    if (e.destroyed_) return;
    if (destroyScratch_.size() <= destroyDepth_) destroyScratch_.emplace_back();
    std::vector<Entity*>& all = destroyScratch_[destroyDepth_++];
    all.clear();
    collectHierarchy(e, all);
    for (Entity* x : all) x->destroyed_ = true;
    // Destruction hooks first, while every component of the hierarchy can still
    // be reached, then the bookkeeping.
    for (Entity* x : all) {
        for (size_t i = 0; i < x->components_.size(); ++i) {
            Component* c = x->components_[i];
            if (c->destroyed_) continue;
            tasks_.stopAll(*c);
            if (c->awoken_) c->OnDestroy();
        }
    }
    for (Entity* x : all) {
        for (Component* c : x->components_) {
            if (c->destroyed_) continue;
            c->destroyed_ = true;
            c->activeAndEnabled_ = false;
            tasks_.stopAll(*c);  // a hook above may have started one
            for (auto& s : systems_) s->componentDestroyed(*c);
            removeFromHookLists(*c);
            componentGraveyard_.push_back(std::move(componentSlots_[c->slot_]));
            componentSlots_.erase(c->slot_);
        }
        x->activeInHierarchy_ = false;
    }
    creationOrderDirty_ = true;
    if (e.parent_) {
        auto& sib = e.parent_->children_;
        auto it = std::find(sib.begin(), sib.end(), &e);
        if (it != sib.end()) sib.erase(it);
        e.parent_ = nullptr;
    } else {
        auto it = std::find(roots_.begin(), roots_.end(), &e);
        if (it != roots_.end()) roots_.erase(it);
    }
    for (Entity* x : all) {
        entityGraveyard_.push_back(std::move(entitySlots_[x->slot_]));
        entitySlots_.erase(x->slot_);
    }
    all.clear();
    --destroyDepth_;
}

void World::flushDestroys() {
    // Destruction hooks may queue further destroys; run until none are left.
    while (!destroyQueue_.empty() || !destroyComponentQueue_.empty()) {
        for (size_t i = 0; i < destroyComponentQueue_.size(); ++i)
            if (Component* c = destroyComponentQueue_[i].get()) destroyComponentNow(*c);
        destroyComponentQueue_.clear();
        for (size_t i = 0; i < destroyQueue_.size(); ++i)
            if (Entity* e = destroyQueue_[i].get()) destroyNow(*e);
        destroyQueue_.clear();
    }
}

void World::compactHookLists() {
    if (hookListsDirty_) {
        for (int l = 0; l < 3; ++l) {
            auto& list = hookLists_[l];
            auto& live = hookLive_[l];
            std::fill(live.begin(), live.end(), 0);
            const uint8_t bit = hookBitOf(l);
            size_t w = 0;
            for (size_t r = 0; r < list.size(); ++r) {
                Component* c = list[r];
                if (!c) continue;
                c->hookIndex_[l] = static_cast<uint32_t>(w);
                if (!(c->pausedHooks_ & bit)) live[w / 64] |= uint64_t(1) << (w % 64);
                list[w++] = c;
            }
            list.resize(w);
            live.resize((w + 63) / 64);
        }
        hookListsDirty_ = false;
    }
    if (creationOrderDirty_) {
        creationOrder_.erase(std::remove_if(creationOrder_.begin(), creationOrder_.end(),
                                            [](Component* c) { return c->destroyed_; }),
                             creationOrder_.end());
        creationOrderDirty_ = false;
    }
}

void World::releaseGraveyard() {
    // Destructors run here, after every hook of the frame has returned.
    // Swapped, not moved, so both lists keep their capacity for the next frame.
    while (!componentGraveyard_.empty() || !entityGraveyard_.empty()) {
        componentBurial_.swap(componentGraveyard_);
        entityBurial_.swap(entityGraveyard_);
        componentBurial_.clear();
        entityBurial_.clear();
    }
}

// ---- [SECTION] frame -------------------------------------------------------------

void World::runHookList(int list) {
    auto& hooks = hookLists_[list];
    const auto& live = hookLive_[list];
    // Walked in place, by the entries' live bits; components added during the
    // walk start next frame and destroyed ones leave a null (and a clear bit)
    // until the end of the frame. A paused entry is passed by without reading
    // its component.
    for (size_t w = 0; w < live.size(); ++w) {
        for (uint64_t bits = live[w]; bits;) {
            const int b = std::countr_zero(bits);
            runHook(list, hooks[w * 64 + static_cast<size_t>(b)]);
            // The hook may have paused, resumed or destroyed others in this
            // word: go on from what the word says now, past this entry.
            bits = b == 63 ? 0 : live[w] & (~uint64_t(0) << (b + 1));
        }
    }
}

void World::runHook(int list, Component* c) {
    assert(c->activeAndEnabled_ == (c->enabled_ && !c->destroyed_ && c->entity_->activeInHierarchy_));
    if (!c->activeAndEnabled_) return;
    switch (list) {
        case kUpdateList: c->Update(); break;
        case kFixedList: c->FixedUpdate(); break;
        default: c->LateUpdate(); break;
    }
}

void World::runFixedSteps() {
    const double step = Time::fixedDeltaTime;
    if (step <= 0) return;
    fixedAccumulator_ += Time::deltaTime;
    const float frameDelta = Time::deltaTime;
    int steps = 0;
    // A little slack so that sums of float frame times land on whole steps.
    while (fixedAccumulator_ + 1e-7 >= step) {
        if (steps == kMaxFixedStepsPerFrame) {
            // Falling behind: drop the backlog rather than spiral.
            fixedAccumulator_ = std::fmod(fixedAccumulator_, step);
            break;
        }
        fixedAccumulator_ -= step;
        ++steps;
        Time::deltaTime = Time::fixedDeltaTime;  // as physics-step hooks expect
        Time::inFixedStep = true;
        runHookList(kFixedList);
        for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->fixedStep(Time::fixedDeltaTime);
        Time::inFixedStep = false;
        Time::deltaTime = frameDelta;
    }
}

void World::runFrame(float unscaledDt) {
    // Handles resolve in the current world: a frame of this world runs in it.
    CurrentScope scope(this);
    Time::frameCount += 1;
    Time::unscaledDeltaTime = unscaledDt;
    Time::deltaTime = unscaledDt * Time::timeScale;
    Time::time += Time::deltaTime;
    Time::unscaledTime += unscaledDt;

    runStarts();
    runFixedSteps();
    runHookList(kUpdateList);
    tasks_.resumeReady(Time::time);
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->afterTasks(Time::deltaTime);
    runHookList(kLateList);
    if (debugDraw) {
        for (size_t i = 0; i < creationOrder_.size(); ++i) {
            Component* c = creationOrder_[i];
            if (c->awoken_ && c->isActiveAndEnabled()) c->OnDrawGizmos();
        }
    }
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->render();
    // Debug shapes expire here, drawn or not, so that a run without a renderer
    // does not pile them up and switching drawing on shows only what is current.
    DebugDraw::endFrame(Time::unscaledDeltaTime);

    flushDestroys();
    if (pendingScene_ >= 0) {
        const int index = pendingScene_;
        pendingScene_ = -1;
        unloadScene();
        loadSceneNow(index);
    }
    compactHookLists();
    releaseGraveyard();
}

void World::sendApplicationPause(bool paused) {
    if (paused_ == paused) return;
    CurrentScope scope(this);
    paused_ = paused;
    for (size_t i = 0; i < creationOrder_.size(); ++i) {
        Component* c = creationOrder_[i];
        if (c->awoken_ && c->isActiveAndEnabled()) c->OnApplicationPause(paused);
    }
}

void World::shutdown() {
    flushDestroys();
    while (!roots_.empty()) destroyNow(*roots_.front());
    tasks_.clear();
    compactHookLists();
    releaseGraveyard();
    systems_.clear();
    systemTypes_.clear();
    systemOrders_.clear();
}

// ---- [SECTION] scenes ------------------------------------------------------------

void World::unloadScene() {
    std::vector<Entity*> doomed;
    for (Entity* r : roots_)
        if (!r->persistent_) doomed.push_back(r);
    for (Entity* r : doomed) destroyNow(*r);
    flushDestroys();
}

void World::loadSceneNow(int index) {
    if (index < 0 || index >= static_cast<int>(sceneList_.size()))
        throw DataError("scene index " + std::to_string(index) + " is not in the scene list");
    currentScene_ = index;
    buildScene(*this, sceneList_[static_cast<size_t>(index)]);
}

namespace detail {
bool invokeErased(Component& target, std::string_view opName, std::type_index argType, const void* arg) {
    if (const ComponentType* t = target.type()) {
        for (const Invocable& op : t->invocables) {
            if (op.name == opName && op.argType == argType) {
                op.call(target, arg);
                return true;
            }
        }
    }
    Debug::LogWarning("no operation \"" + std::string(opName) + "\" to invoke on entity \"" +
                      target.entity().path() + "\"");
    return false;
}
}  // namespace detail

void World::findObjectsOfType(const ComponentType& type, std::vector<Ref<Component>>& out,
                              bool includeInactive) const {
    out.clear();
    for (Component* c : creationOrder_) {
        if (!c || c->destroyed_ || c->type() != &type) continue;
        if (!includeInactive && !c->entity().activeInHierarchy()) continue;
        out.emplace_back(c);
    }
}

}  // namespace eng
