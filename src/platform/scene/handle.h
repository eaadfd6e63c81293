#pragma once
// Handles: the only way to keep a reference to an entity or a component past
// the current call. A handle is a slot index plus a generation; once the target
// is destroyed its slot's generation changes and the handle reads as null.
// Generations come from the one counter of every slot table in the process
// (platform/base/slot_table.h), which never repeats, so a handle kept from an
// earlier world never resolves in a later one.
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace eng {

class Entity;
class Component;

namespace detail {
Entity* resolveEntity(uint32_t index, uint32_t generation);
Component* resolveComponent(uint32_t index, uint32_t generation);
}  // namespace detail

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // Made from a live object; null in gives null out.
    Ref(T* target);
    template <class U>
        requires std::is_base_of_v<T, U>
    Ref(const Ref<U>& other) : index_(other.index_), generation_(other.generation_) {}

    // The target, or nullptr once it has been destroyed. Valid until the next
    // destroy that may hit the target; do not keep the pointer across frames.
    T* get() const;
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return index_ == o.index_ && generation_ == o.generation_; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    // True when it was made from the same object, whether or not that object lives.
    bool sameTarget(const Ref& o) const { return *this == o; }
    uint32_t index() const { return index_; }
    uint32_t generation() const { return generation_; }

private:
    template <class U>
    friend class Ref;
    template <class To, class From>
    friend Ref<To> refCast(const Ref<From>& r);
    uint32_t index_ = 0;
    uint32_t generation_ = 0;  // 0 never names a live object
};

// The same handle seen as a To, unchecked: for a caller that matched the
// target's registered type but cannot see To's class (a layer below it).
template <class To, class From>
Ref<To> refCast(const Ref<From>& r) {
    Ref<To> out;
    out.index_ = r.index_;
    out.generation_ = r.generation_;
    return out;
}

// Entity is final and Component is the base of every component, so the slot
// table to look in follows from T alone. The bodies depend on T and are only
// instantiated where both types are complete.
template <class T>
Ref<T>::Ref(T* target) {
    if (!target) return;
    index_ = target->slotIndex();
    generation_ = target->slotGeneration();
}

template <class T>
T* Ref<T>::get() const {
    if (generation_ == 0) return nullptr;
    if constexpr (std::is_same_v<T, Entity>) {
        return detail::resolveEntity(index_, generation_);
    } else {
        // The type was checked when the handle was made from a T*.
        return static_cast<T*>(detail::resolveComponent(index_, generation_));
    }
}

}  // namespace eng
