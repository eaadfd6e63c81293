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
// Receivers must remove themselves before they are freed (components do it in
// OnDestroy, and the world frees component memory only at the end of the frame,
// so a handler removed during a raise is still safe to call for that raise).
#include <cstddef>
#include <vector>

namespace eng {

template <class... Args>
class Event {
public:
    using Invoke = void (*)(void* receiver, Args... args);

    template <auto Method, class R>
    void add(R* receiver) {
        list_.push_back({receiver, &thunk<Method, R>});
    }
    template <auto Method, class R>
    void remove(R* receiver) {
        const Entry e{receiver, &thunk<Method, R>};
        for (size_t i = list_.size(); i-- > 0;) {
            if (list_[i] == e) {
                list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }
    // Free functions, for tests and tools.
    template <void (*Fn)(Args...)>
    void add() {
        list_.push_back({nullptr, &freeThunk<Fn>});
    }
    template <void (*Fn)(Args...)>
    void remove() {
        const Entry e{nullptr, &freeThunk<Fn>};
        for (size_t i = list_.size(); i-- > 0;) {
            if (list_[i] == e) {
                list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }

    void raise(Args... args) {
        if (list_.empty()) return;
        // The snapshot lives on a stack shared by nested raises of this event, so
        // that a steady stream of raises allocates nothing once it has warmed up.
        const size_t base = snapshot_.size();
        snapshot_.insert(snapshot_.end(), list_.begin(), list_.end());
        const size_t end = snapshot_.size();
        struct Pop {
            std::vector<Entry>& s;
            size_t base;
            ~Pop() { s.resize(base); }
        } pop{snapshot_, base};
        for (size_t i = base; i < end; ++i) {
            const Entry e = snapshot_[i];  // copy: nested raises may grow the stack
            e.invoke(e.receiver, args...);
        }
    }

    size_t count() const { return list_.size(); }
    bool empty() const { return list_.empty(); }
    void clear() { list_.clear(); }

private:
    struct Entry {
        void* receiver;
        Invoke invoke;
        bool operator==(const Entry&) const = default;
    };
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
