#pragma once
// Resumable tasks: C++20 coroutines stepped by the world once per frame.
//
//   eng::Task DropGhostsCo() {
//       while (true) {
//           co_await eng::seconds(dropTime);   // game time
//           ...
//           co_await eng::nextFrame();          // resumes in step 5 of the next frame
//       }
//   }
//   startCoroutine(DropGhostsCo());
//
// A task belongs to the component that started it. It runs at once up to its
// first wait. It is stopped (its frame destroyed, so no code after the wait
// runs) when stopped by id, when its component stops all its tasks, is destroyed
// or its entity is deactivated. Awaiting another Task runs it nested: it starts
// at once and the awaiting task continues the moment it ends. Awaiting a TaskId
// waits for an independently started task to end. Waiting on anything that can
// report "finished" (tweens) goes through pollUntil: the task resumes in the
// first step 5 in which the poll answers true.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/base/coroutine.h"
#include "platform/scene/component.h"
#include "platform/scene/handle.h"

namespace eng {

class TaskScheduler;

class [[nodiscard]] Task {
public:
    struct promise_type {
        coro::coroutine_handle<> continuation;  // the task awaiting this one, if nested
#if !GS_CORO_SYMMETRIC_TRANSFER
        bool runningInline = false;  // being run from the awaiting task's await_suspend
#endif
        Task get_return_object() { return Task(coro::coroutine_handle<promise_type>::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
#if GS_CORO_SYMMETRIC_TRANSFER
            coro::coroutine_handle<> await_suspend(coro::coroutine_handle<promise_type> h) noexcept {
                if (auto c = h.promise().continuation) return c;
                return coro::noop_coroutine();
            }
#else
            // Ended inline: the awaiting task's await_suspend carries on. Ended
            // after a wait: the scheduler resumes the awaiting task once this
            // resume has returned (task.cpp), so no frame is freed under us.
            void await_suspend(coro::coroutine_handle<promise_type> h) noexcept;
#endif
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        // A task that throws is reported on the debug log and ends; its awaiting
        // task (if any) carries on.
        void unhandled_exception();
        // Coroutine frames are recycled (task.cpp), so a task that a loop starts
        // again and again (a gesture of a looping tutorial) costs no heap
        // allocation once the first round has run.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Task() = default;
    Task(Task&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    Task& operator=(Task&& o) noexcept;
    Task(const Task&) = delete;
    ~Task() {
        if (h_) h_.destroy();
    }

    // Nested await.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
#if GS_CORO_SYMMETRIC_TRANSFER
    coro::coroutine_handle<> await_suspend(coro::coroutine_handle<> awaiting) noexcept {
        h_.promise().continuation = awaiting;
        return h_;
    }
#else
    // Runs the nested task here, up to its first wait; false (carry on at once)
    // when it ended without one.
    bool await_suspend(coro::coroutine_handle<> awaiting) noexcept {
        h_.promise().continuation = awaiting;
        h_.promise().runningInline = true;
        h_.resume();
        if (h_.done()) return false;
        h_.promise().runningInline = false;
        return true;
    }
#endif
    void await_resume() const noexcept {}

    Handle release() {
        Handle h = h_;
        h_ = nullptr;
        return h;
    }

private:
    explicit Task(Handle h) : h_(h) {}
    Handle h_;
};

// ---- waits ----------------------------------------------------------------------

struct NextFrameAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(coro::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};
struct SecondsAwaiter {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(coro::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};
struct TaskIdAwaiter {
    TaskId id;
    bool await_ready() const noexcept;
    void await_suspend(coro::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};
// The seam for tweens and other engine services: `poll(key)` is asked once per
// step 5 and the task resumes when it answers true.
using PollFn = bool (*)(uint64_t key);
struct PollAwaiter {
    PollFn poll;
    uint64_t key;
    bool await_ready() const noexcept { return poll(key); }
    void await_suspend(coro::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

inline NextFrameAwaiter nextFrame() { return {}; }
// Waits `s` seconds of game time (Time::deltaTime summed over frames).
inline SecondsAwaiter seconds(float s) { return {s}; }
inline TaskIdAwaiter waitFor(TaskId id) { return {id}; }
inline PollAwaiter pollUntil(PollFn poll, uint64_t key) { return {poll, key}; }

// ---- scheduler ------------------------------------------------------------------

class TaskScheduler {
public:
    TaskScheduler() = default;
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    // Starts `task` owned by `owner`; runs it to its first wait.
    TaskId start(Component& owner, Task task);
    void stop(TaskId id);
    void stopAll(const Component& owner);
    bool running(TaskId id) const;
    size_t runningCount() const;

    // Step 5: resumes every task whose wait is over.
    void resumeReady(double now);
    // Destroys every task (world shutdown).
    void clear();

    // The scheduler running a task right now (waits register with it).
    static TaskScheduler* active();

private:
    friend struct NextFrameAwaiter;
    friend struct SecondsAwaiter;
    friend struct TaskIdAwaiter;
    friend struct PollAwaiter;
#if !GS_CORO_SYMMETRIC_TRANSFER
    friend struct Task::promise_type::FinalAwaiter;
#endif

    enum class Wait : uint8_t { None, Frame, Until, Task, Poll };
    struct Entry {
        uint64_t id = 0;
        Ref<Component> owner;
        const Component* ownerPtr = nullptr;  // for stopAll by identity, never dereferenced
        Task::Handle root;
        coro::coroutine_handle<> resumePoint;
        Wait wait = Wait::None;
        long long readyFrame = 0;
        double until = 0;
        uint64_t waitTask = 0;
        PollFn poll = nullptr;
        uint64_t pollKey = 0;
        bool running = false;
        bool stopRequested = false;
        bool dead = false;
#if !GS_CORO_SYMMETRIC_TRANSFER
        coro::coroutine_handle<> continuation;  // a nested task ended: resume its awaiting task next
#endif
    };

    Entry* find(uint64_t id);
    const Entry* find(uint64_t id) const;
    void resume(size_t index);
    void kill(size_t index);
    void compact();
    Entry& currentEntry();

    std::vector<Entry> entries_;
    uint64_t nextId_ = 1;
    long long frame_ = 0;
    double now_ = 0;
    int current_ = -1;  // index of the entry being resumed
    bool dirty_ = false;
};

}  // namespace eng
