#include "platform/scene/task.h"

#include <cassert>
#include <cstddef>
#include <exception>
#include <string>

#include "platform/base/log.h"
#include "platform/base/time.h"

namespace eng {

namespace {
TaskScheduler* g_active = nullptr;

// Restores the previously active scheduler and entry when a resume returns,
// also when a task starts another task from inside its body.
struct ActiveScope {
    TaskScheduler* prev;
    explicit ActiveScope(TaskScheduler* s) : prev(g_active) { g_active = s; }
    ~ActiveScope() { g_active = prev; }
};
}  // namespace

// Freed coroutine frames, kept by size class (64-byte steps up to 4 KB) for the
// next task of that size. Frames are only ever made and freed on the main
// thread, and the lists never hold more frames than were alive at once.
// Larger frames go to the heap as usual, and so does every frame in an
// address-sanitizer build, where a recycled frame would hide a use after free.
namespace {
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRecycleFrames = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kRecycleFrames = false;
#else
constexpr bool kRecycleFrames = true;
#endif
#else
constexpr bool kRecycleFrames = true;
#endif
constexpr std::size_t kFrameStep = 64;
constexpr std::size_t kFrameClasses = 64;
struct FreeFrame {
    FreeFrame* next;
};
FreeFrame* g_freeFrames[kFrameClasses] = {};

std::size_t frameClass(std::size_t size) { return (size + kFrameStep - 1) / kFrameStep - 1; }
}  // namespace

void* Task::promise_type::operator new(std::size_t size) {
    const std::size_t c = frameClass(size);
    if (!kRecycleFrames || c >= kFrameClasses) return ::operator new(size);
    if (FreeFrame* f = g_freeFrames[c]) {
        g_freeFrames[c] = f->next;
        return f;
    }
    return ::operator new((c + 1) * kFrameStep);
}

void Task::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    const std::size_t c = frameClass(size);
    if (!kRecycleFrames || c >= kFrameClasses) {
        ::operator delete(frame);
        return;
    }
    auto* f = static_cast<FreeFrame*>(frame);
    f->next = g_freeFrames[c];
    g_freeFrames[c] = f;
}

void Task::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Debug::LogError(std::string("task stopped by an exception: ") + e.what());
    } catch (...) {
        Debug::LogError("task stopped by an unknown exception");
    }
}

#if !GS_CORO_SYMMETRIC_TRANSFER
void Task::promise_type::FinalAwaiter::await_suspend(coro::coroutine_handle<promise_type> h) noexcept {
    const promise_type& p = h.promise();
    if (!p.continuation || p.runningInline) return;
    // Resuming the awaiting task from here would free this frame while its
    // await_suspend is still running (the awaiting task owns it).
    TaskScheduler::active()->currentEntry().continuation = p.continuation;
}
#endif

Task& Task::operator=(Task&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = nullptr;
    }
    return *this;
}

TaskScheduler* TaskScheduler::active() { return g_active; }

TaskScheduler::Entry& TaskScheduler::currentEntry() {
    assert(current_ >= 0 && "a task wait was awaited outside a task started with startCoroutine");
    return entries_[static_cast<size_t>(current_)];
}

void NextFrameAwaiter::await_suspend(coro::coroutine_handle<> h) const {
    auto& e = TaskScheduler::active()->currentEntry();
    e.resumePoint = h;
    e.wait = TaskScheduler::Wait::Frame;
    e.readyFrame = Time::frameCount + 1;
}

void SecondsAwaiter::await_suspend(coro::coroutine_handle<> h) const {
    auto& e = TaskScheduler::active()->currentEntry();
    e.resumePoint = h;
    e.wait = TaskScheduler::Wait::Until;
    // Frame times are floats, so their sum can fall a hair short of the exact
    // one (0.02 is stored as 0.0199999996): without a millionth of slack a 0.5 s
    // wait at 50 frames a second would take 26 frames instead of 25.
    e.until = Time::time + static_cast<double>(seconds) * (1.0 - 1e-6);
    // Never in the frame that asked, even for zero seconds.
    e.readyFrame = Time::frameCount + 1;
}

bool TaskIdAwaiter::await_ready() const noexcept {
    TaskScheduler* s = TaskScheduler::active();
    return !s || !s->running(id);
}

void TaskIdAwaiter::await_suspend(coro::coroutine_handle<> h) const {
    auto& e = TaskScheduler::active()->currentEntry();
    e.resumePoint = h;
    e.wait = TaskScheduler::Wait::Task;
    e.waitTask = id.value;
    e.readyFrame = Time::frameCount + 1;
}

void PollAwaiter::await_suspend(coro::coroutine_handle<> h) const {
    auto& e = TaskScheduler::active()->currentEntry();
    e.resumePoint = h;
    e.wait = TaskScheduler::Wait::Poll;
    e.poll = poll;
    e.pollKey = key;
    e.readyFrame = Time::frameCount + 1;
}

TaskScheduler::~TaskScheduler() { clear(); }

TaskId TaskScheduler::start(Component& owner, Task task) {
    Entry e;
    e.id = nextId_++;
    e.owner = Ref<Component>(&owner);
    e.ownerPtr = &owner;
    e.root = task.release();
    if (!e.root) return {};
    e.resumePoint = e.root;
    entries_.push_back(e);
    const TaskId id{e.id};
    resume(entries_.size() - 1);
    return id;
}

void TaskScheduler::resume(size_t index) {
    ActiveScope scope(this);
    const int prev = current_;
    current_ = static_cast<int>(index);
    entries_[index].running = true;
    entries_[index].wait = Wait::None;
    coro::coroutine_handle<> h = entries_[index].resumePoint;
    h.resume();
#if !GS_CORO_SYMMETRIC_TRANSFER
    // Nested tasks that ended after a wait hand their awaiting task back here,
    // one level at a time, where symmetric transfer would have jumped to it.
    while (coro::coroutine_handle<> next = entries_[index].continuation) {
        entries_[index].continuation = nullptr;
        next.resume();
    }
#endif
    // entries_ may have grown during the resume; index stays valid.
    Entry& e = entries_[index];
    e.running = false;
    current_ = prev;
    if (e.stopRequested || e.root.done() || e.wait == Wait::None) kill(index);
}

void TaskScheduler::kill(size_t index) {
    Entry& e = entries_[index];
    if (e.dead) return;
    if (e.running) {
        // Its frame is executing further up the stack; destroy it when it next suspends.
        e.stopRequested = true;
        return;
    }
    e.dead = true;
    dirty_ = true;
    Task::Handle root = e.root;
    e.root = nullptr;
    // Destroying the root frame also destroys any nested task awaited inside it.
    if (root) root.destroy();
}

TaskScheduler::Entry* TaskScheduler::find(uint64_t id) {
    for (auto& e : entries_)
        if (e.id == id && !e.dead) return &e;
    return nullptr;
}

const TaskScheduler::Entry* TaskScheduler::find(uint64_t id) const {
    for (const auto& e : entries_)
        if (e.id == id && !e.dead) return &e;
    return nullptr;
}

void TaskScheduler::stop(TaskId id) {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].id == id.value) kill(i);
}

void TaskScheduler::stopAll(const Component& owner) {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].ownerPtr == &owner && !entries_[i].dead) kill(i);
}

bool TaskScheduler::running(TaskId id) const {
    const Entry* e = find(id.value);
    return e && !e->stopRequested;
}

size_t TaskScheduler::runningCount() const {
    size_t n = 0;
    for (const auto& e : entries_)
        if (!e.dead && !e.stopRequested) ++n;
    return n;
}

void TaskScheduler::resumeReady(double now) {
    now_ = now;
    frame_ = Time::frameCount;
    // Tasks started during this loop have already run up to their first wait.
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        Entry& e = entries_[i];
        if (e.dead || e.running || e.readyFrame > frame_) continue;
        if (!e.owner) {  // owner gone without stopping us: never run on a dead owner
            kill(i);
            continue;
        }
        bool ready = false;
        switch (e.wait) {
            case Wait::Frame: ready = true; break;
            case Wait::Until: ready = now >= e.until; break;
            case Wait::Task: ready = !running(TaskId{e.waitTask}); break;
            case Wait::Poll: ready = e.poll(e.pollKey); break;
            case Wait::None: break;
        }
        if (ready) resume(i);
    }
    compact();
}

void TaskScheduler::compact() {
    if (!dirty_ || current_ >= 0) return;
    size_t w = 0;
    for (size_t r = 0; r < entries_.size(); ++r)
        if (!entries_[r].dead) entries_[w++] = entries_[r];
    entries_.resize(w);
    dirty_ = false;
}

void TaskScheduler::clear() {
    for (size_t i = 0; i < entries_.size(); ++i) {
        entries_[i].running = false;
        kill(i);
    }
    compact();
    entries_.clear();
}

}  // namespace eng
