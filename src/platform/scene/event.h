#pragma once
// A multicast event: an ordered list of handlers, each a (receiver, operation)
// pair, called synchronously in the order they were added.
//
//   Event<int> OnLevelStarted;
//   OnLevelStarted.add<&Hud::OnLevelStarted>(this);     // in Awake
//   OnLevelStarted.remove<&Hud::OnLevelStarted>(this);  // in OnDestroy
//   OnLevelStarted.raise(3);
//
// - The same pair may be added more than once; it is then called once per entry.
// - remove takes away the most recently added entry equal to the pair; removing
//   a pair that is not there does nothing.
// - A raise calls the list as it stood when the raise began: entries added or
//   removed by a handler take effect from the next raise. Raises may nest.
// - Raising with no handlers does nothing.
// - A raise allocates nothing once the event has seen its largest list (and
//   deepest nesting): the copies live on one stack kept between raises.
//
// Dead receivers. An entry whose receiver is a component carries that
// component's handle, and a raise calls it only while the handle resolves. So a
// component destroyed without removing its handlers (at once, at the end of the
// frame, by a scene unload or with its world) is never called: the raise skips
// its entries and drops them from the list. That covers a component destroyed
// at once by an earlier handler of the same raise too. One queued for the end
// of the frame (World::destroy) is still alive and is still called until then.
// Components still remove their handlers in OnDestroy: the handle is a safety
// net for a forgotten removal, not a way to unsubscribe, and until a raise drops
// it a forgotten entry still counts. As with every handle, liveness is read in
// the current world: raise an event from the world its components live in.
//
// Other receivers (plain objects, free functions) carry no handle, and must be
// removed before they are freed. So must a component that subscribes before it
// joins a world (from its constructor), as it has no handle yet.
#include <cstddef>
#include <type_traits>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/handle.h"

namespace eng {

template <class... Args>
class Event {
public:
    using Invoke = void (*)(void* receiver, Args... args);

    template <auto Method, class R>
    void add(R* receiver) {
        list_.push_back(entryFor<Method>(receiver));
    }
    template <auto Method, class R>
    void remove(R* receiver) {
        removeLast(entryFor<Method>(receiver));
    }
    // Free functions, for tests and tools.
    template <void (*Fn)(Args...)>
    void add() {
        list_.push_back({nullptr, &freeThunk<Fn>, {}});
    }
    template <void (*Fn)(Args...)>
    void remove() {
        removeLast({nullptr, &freeThunk<Fn>, {}});
    }

    void raise(Args... args) {
        if (list_.empty()) return;
        // The snapshot lives on a stack shared by nested raises of this event, so
        // that a steady stream of raises allocates nothing once it has warmed up.
        // Copying it and dropping dead entries from the list is one pass.
        const size_t base = snapshot_.size();
        size_t kept = 0;
        for (size_t i = 0; i < list_.size(); ++i) {
            const Entry& e = list_[i];
            if (e.dead()) continue;
            snapshot_.push_back(e);
            list_[kept++] = e;
        }
        list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(kept), list_.end());
        const size_t end = snapshot_.size();
        struct Pop {
            std::vector<Entry>& s;
            size_t base;
            ~Pop() { s.erase(s.begin() + static_cast<std::ptrdiff_t>(base), s.end()); }
        } pop{snapshot_, base};
        bool skipped = false;
        for (size_t i = base; i < end; ++i) {
            const Entry e = snapshot_[i];  // copy: nested raises may grow the stack
            // An earlier handler of this raise may have destroyed the receiver.
            if (e.dead()) {
                skipped = true;
                continue;
            }
            e.invoke(e.receiver, args...);
        }
        if (skipped) dropDead();
    }

    // Entries held, including those of components that have died since the last
    // raise (a raise drops them). Counting them keeps a forgotten removal visible.
    size_t count() const { return list_.size(); }
    bool empty() const { return list_.empty(); }
    void clear() { list_.clear(); }

private:
    struct Entry {
        void* receiver;
        Invoke invoke;
        Ref<Component> owner;  // the receiver's own handle when it is a component in a world

        // A receiver that had a handle and has lost it. Entries without one are
        // never dead: their owners keep them valid by hand.
        bool dead() const { return owner.generation() != 0 && !owner; }
        // The handle is not part of the identity: remove matches what add was given.
        bool sameHandler(const Entry& o) const { return receiver == o.receiver && invoke == o.invoke; }
    };

    template <auto Method, class R>
    static Entry entryFor(R* receiver) {
        Entry e{receiver, &thunk<Method, R>, {}};
        if constexpr (std::is_base_of_v<Component, R>) e.owner = Ref<Component>(receiver);
        return e;
    }
    void removeLast(const Entry& e) {
        for (size_t i = list_.size(); i-- > 0;) {
            if (list_[i].sameHandler(e)) {
                list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }
    void dropDead() {
        size_t kept = 0;
        for (size_t i = 0; i < list_.size(); ++i)
            if (!list_[i].dead()) list_[kept++] = list_[i];
        list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(kept), list_.end());
    }

    template <auto Method, class R>
    static void thunk(void* receiver, Args... args) {
        (static_cast<R*>(receiver)->*Method)(args...);
    }
    template <void (*Fn)(Args...)>
    static void freeThunk(void*, Args... args) {
        Fn(args...);
    }

    std::vector<Entry> list_;
    std::vector<Entry> snapshot_;
};

}  // namespace eng
