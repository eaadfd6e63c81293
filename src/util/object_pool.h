#pragma once
// Ready-made, inactive copies of one template, reused instead of being made
// and destroyed each time. The pool never activates anything: the caller
// activates what it gets, and a copy returns to the pool by being deactivated.
// The pool only grows; its copies and their holder live with the scene.
#include <string>
#include <vector>

#include "platform/scene/assets.h"
#include "platform/scene/entity.h"
#include "platform/scene/handle.h"
#include "platform/scene/world.h"

namespace gs {

template <class T>
class ObjectPool {
public:
    // Sets the pool up for `templ` and makes `prewarmCount` copies at once, under
    // a new holder entity "Pool <template name>" hung under `container` if given.
    void Create(const eng::Template& templ, int prewarmCount, eng::Entity* container) {
        objectToPool = templ;
        pooledObjects.clear();
        eng::World& world = eng::World::current();
        eng::Entity& holder = world.createEntity("Pool " + templ.name());
        if (container) holder.setParent(container, true);
        parent = eng::Ref<eng::Entity>(&holder);
        for (int i = 0; i < prewarmCount; ++i) CreateInstance();
    }

    // The first copy not active in the hierarchy, or a new one when all are in use.
    // nullptr only if the pool was never created or its holder is gone.
    T* GetObject() {
        for (const eng::Ref<T>& ref : pooledObjects) {
            T* t = ref.get();
            if (t && !t->entity().activeInHierarchy()) return t;
        }
        return CreateInstance();
    }

    size_t size() const { return pooledObjects.size(); }
    eng::Entity* holder() const { return parent.get(); }

private:
    T* CreateInstance() {
        eng::Entity* holderEntity = parent.get();
        if (!objectToPool || !holderEntity) return nullptr;
        eng::World& world = holderEntity->world();
        eng::Entity& copy = world.instantiate(objectToPool);
        copy.setParent(holderEntity, true);
        copy.setActive(false);
        T* t = copy.getComponent<T>();
        pooledObjects.emplace_back(t);
        return t;
    }

    eng::Template objectToPool;
    std::vector<eng::Ref<T>> pooledObjects;
    eng::Ref<eng::Entity> parent;
};

}  // namespace gs
