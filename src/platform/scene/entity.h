#pragma once
// Entities: named scene objects in a parent hierarchy, with a local transform
// and a list of components. Entities are owned by the World; keep Ref<Entity>.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/base/block_pool.h"
#include "platform/base/math.h"
#include "platform/scene/component.h"
#include "platform/scene/component_type.h"
#include "platform/scene/handle.h"

namespace eng {

class World;

class Entity final {
public:
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;
    ~Entity();

    // Entities live in a pool of their own (platform/base/block_pool.h), so
    // that those made one after another (a template's copy) sit side by side.
    static void* operator new(std::size_t size) { return poolFor<Entity>().allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { poolFree(p, size); }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }

    // Own active flag, and whether it and every ancestor are active.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activating runs pending creation hooks (in hierarchy order) and queues start
    // hooks; deactivating stops the tasks of every component that goes inactive.
    void setActive(bool active);
    bool destroyed() const { return destroyed_; }

    // Hierarchy.
    Entity* parent() const { return parent_; }
    const std::vector<Entity*>& children() const { return children_; }
    size_t childCount() const { return children_.size(); }
    Entity* child(size_t i) const { return children_[i]; }
    // Re-parents (nullptr makes it a root). keepWorld keeps the world placement.
    void setParent(Entity* parent, bool keepWorld = true);
    // Child by name, or by a relative path "A/B/C"; nullptr if absent.
    Entity* find(std::string_view path) const;
    // "Root/Child/Grandchild".
    std::string path() const;
    Entity& root();

    // Local transform, relative to the parent. Setting the value already held
    // (the same bits) changes nothing: the world transforms of the subtree stay
    // valid and keep their versions, so a model held at rest, or a body that
    // did not turn, costs no walk of its children.
    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void setLocalPosition(Vec3 p) {
        if (sameBits(localPosition_, p)) return;
        localPosition_ = p;
        markWorldDirty();
    }
    void setLocalRotation(Quat q) {
        if (sameBits(localRotation_, q)) return;
        localRotation_ = q;
        markWorldDirty();
    }
    void setLocalScale(Vec3 s) {
        if (sameBits(localScale_, s)) return;
        localScale_ = s;
        markWorldDirty();
    }
    Vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
    void setLocalEulerAngles(Vec3 e) { setLocalRotation(quatFromEuler(e)); }

    // World transform, composed through the parents. Kept from the last read
    // until this entity's or an ancestor's local transform or parent changes,
    // so a read is a copy (the matrix too).
    Vec3 position() const {
        updateWorld();
        return worldPosition_;
    }
    Quat rotation() const {
        updateWorld();
        return worldRotation_;
    }
    Vec3 lossyScale() const {
        updateWorld();
        return worldScale_;
    }
    // A number that changes whenever the world transform has (read it to
    // validate something derived from the transform, such as a collider's
    // world volume). Equal numbers mean an unchanged transform.
    uint64_t worldVersion() const {
        updateWorld();
        return worldVersion_;
    }
    void setPosition(Vec3 p);
    void setRotation(Quat q);
    Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
    void setEulerAngles(Vec3 e) { setRotation(quatFromEuler(e)); }
    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    Mat4 localToWorldMatrix() const;

    // Components, in the order they were added.
    const std::vector<Component*>& components() const { return components_; }
    template <class T, class... Args>
    T& addComponent(Args&&... args);
    template <class T>
    T* getComponent() const;
    // Self first, then descendants depth first; skips inactive entities unless asked.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    // Self first, then ancestors.
    template <class T>
    T* getComponentInParent() const;
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;

    World& world() const { return *world_; }
    // From now on the world lists this entity whenever its world transform
    // goes stale (its own move, a re-parenting, an ancestor's move), for a
    // cache of many entities' placements that would rather look at the few
    // that moved than at all of them (World::takeWatchedMoves). Stays on.
    void watchTransform();
    // From now on the world's systems hear of this entity
    // (WorldSystem::watchedEntityChanged) when its world transform goes stale
    // (its own move, a re-parenting, an ancestor's move), when an entity is put
    // under it, and when a component is added to it: for a system that keeps
    // something worked out from a hierarchy (the interface layout) and would
    // rather be told of a change than look for one. As with watchTransform, a
    // move is told when the transform had been read since the last one: the
    // watcher reads it (worldVersion()) to hear of the next. Stays on.
    void watchChanges() { changesWatched_ = true; }
    bool changesWatched() const { return changesWatched_; }
    uint32_t slotIndex() const { return slot_; }
    uint32_t slotGeneration() const { return generation_; }

private:
    friend class World;
    friend class Component;
    Entity(World& world, std::string name);
    void refreshActiveInHierarchy(bool parentActive);
    // Bit for bit, not ==: a -0 written over a 0 (or one NaN over another) is
    // a change that must be stored, since what is stored is what gets saved.
    template <class T>
    static bool sameBits(const T& a, const T& b) {
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    }
    // Marks the world transforms of this entity and its descendants stale.
    // A clean entity has clean ancestors (updateWorld cleans the parent first),
    // so the walk stops at an entity already stale: its subtree is stale too.
    void markWorldDirty() {
        if (!worldDirty_) markWorldDirtySlow();
    }
    void markWorldDirtySlow();
    void updateWorld() const {
        if (worldDirty_) updateWorldSlow();
    }
    void updateWorldSlow() const;
    template <class T>
    T* findInChildren(bool includeInactive) const;

    // Laid out by use: what a transform write or read touches comes first and
    // fits in two cache lines, so that a frame walking a thousand models
    // (an animator writing a part, a behaviour reading its root's placement)
    // brings in little more than that; names, tags and the matrix come after.
    mutable bool worldDirty_ = true;
    bool transformWatched_ = false;
    bool changesWatched_ = false;
    bool hooksWaitForMove_ = false;  // a component paused hooks until this entity moves
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyed_ = false;
    bool destroyQueued_ = false;
    bool persistent_ = false;
    Entity* parent_ = nullptr;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_ = identityQuat();
    Vec3 localScale_{1, 1, 1};
    mutable Vec3 worldPosition_{0, 0, 0};
    mutable Quat worldRotation_ = identityQuat();
    mutable Vec3 worldScale_{1, 1, 1};
    mutable uint64_t worldVersion_ = 0;
    World* world_;
    std::vector<Entity*> children_;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
    int layer_ = 0;
    std::vector<Component*> components_;
    mutable uint64_t matrixVersion_ = 0;  // the worldVersion_ worldMatrix_ was made at; 0: never
    mutable Mat4 worldMatrix_{1.0f};
    std::string name_;
    std::string tag_ = "Untagged";
};

// ---- template implementations ---------------------------------------------------

// A component as a T, or nullptr. For a final T an exact type check does:
// nothing derives from it. A component in the world carries its class's one
// entry (component_type.h), so that check is one pointer compare, far cheaper
// than dynamic_cast's walk of the class hierarchy or comparing type_info, which
// compares names when the types differ (lookups such as a graphic's canvas, or
// the physics sorting a moved entity's components, run many times a frame).
template <class T>
T* componentAs(Component* c) {
    if constexpr (std::is_final_v<T>) {
        if (const ComponentType* type = c->type()) return type == &detail::componentEntry<T>() ? static_cast<T*>(c) : nullptr;
        return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;  // not attached yet
    } else {
        return dynamic_cast<T*>(c);
    }
}

template <class T>
T* Entity::getComponent() const {
    for (Component* c : components_)
        if (!c->destroyed()) {
            if (T* t = componentAs<T>(c)) return t;
        }
    return nullptr;
}

template <class T>
T* Entity::findInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (Entity* child : children_)
        if (T* t = child->findInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
T* Entity::getComponentInChildren(bool includeInactive) const {
    // The entity itself is searched even when inactive if asked directly, as
    // engines commonly do for the caller's own entity.
    if (T* t = getComponent<T>(); t && (includeInactive || activeInHierarchy_)) return t;
    for (Entity* child : children_)
        if (T* t = child->findInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
T* Entity::getComponentInParent() const {
    for (const Entity* e = this; e; e = e->parent_)
        if (T* t = e->getComponent<T>()) return t;
    return nullptr;
}

template <class T>
void Entity::getComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (Component* c : components_)
        if (!c->destroyed())
            if (T* t = componentAs<T>(c)) out.push_back(t);
    for (Entity* child : children_) child->getComponentsInChildren(out, includeInactive);
}

template <class T>
T* Component::getComponent() const {
    return entity_->getComponent<T>();
}
template <class T>
T* Component::getComponentInChildren(bool includeInactive) const {
    return entity_->getComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::getComponentInParent() const {
    return entity_->getComponentInParent<T>();
}

}  // namespace eng
