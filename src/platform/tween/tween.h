#pragma once
// Tweens: values animated from where they are to an end value over a duration,
// advanced by the world in step 6 of each frame (platform/world.h).
//
//   eng::Tween::scale(mouth, mouthScale, 0.3f)
//       .setEase(eng::Ease::OutBack)
//       .onComplete([this] { ... });
//
//   eng::Sequence pulse = eng::Sequence::create()
//       .setDelay(1.0f)                    // a rest at the start of every loop
//       .append(eng::Tween::scale(panel, 1.1f, 0.4f))
//       .append(eng::Tween::scale(panel, 1.0f, 0.4f))
//       .setLoops(-1);
//
//   co_await eng::waitForTween(pulse);    // in a task: resumes once it has ended
//
// Timing, exactly:
// - A tween made during frame N (or between frames N and N+1) first runs in step
//   6 of frame N+1. Its delay counts from there. When the delay is over it reads
//   its start value from the target, then advances by the rest of that frame's
//   time: with no delay, the first value it sets is the one at dt, not at 0.
//   Whatever changed the value before that first run is therefore its start.
// - Time is Time::deltaTime (scaled), or Time::unscaledDeltaTime after
//   setUnscaledTime(). Time left over when a loop or the delay ends carries on,
//   so a 0.3 s tween at 60 frames a second ends in its 18th frame.
// - In a frame: the value is set, then onUpdate runs, then (when it has ended)
//   onComplete. A tween that has ended is gone: its handle reads as inactive.
// - The delay of a tween is waited once, before its first loop. The delay of a
//   sequence is a rest at the start of each of its loops.
// - A tween or sequence of no duration ends in its first run, even one set to
//   loop without end: it has nothing to repeat.
//
// Loops: setLoops(count) plays `count` times (-1: without end). Restart jumps
// back to the start value; Yoyo plays every second loop backwards, so two loops
// go there and back; Incremental starts each loop where the last one ended. A
// sequence loops its whole timeline (Incremental acts as Restart there).
//
// Lifetime: a tween acts on a target, an entity or a component (its owner). It
// is dropped, silently, when that target is destroyed: no value is set and no
// callback runs on it afterwards, so callbacks may use what the target keeps
// alive. A deactivated target keeps animating, as a hidden element keeps its
// values: pausing would leave it half-way when it comes back. A tween inside a
// sequence belongs to the sequence: if its target dies the whole sequence is
// dropped, and killing it by handle or target kills the sequence. Give a
// sequence a target (setTarget) when its callbacks touch a component.
//
// Killing: kill() stops where it is and runs nothing; kill(true) (completing)
// jumps to the end value, runs onUpdate and onComplete, then stops. An endless
// tween completes at the end of its current loop. Stale handles are harmless.
//
// Callbacks may make, kill or complete tweens and destroy entities; a tween
// made from a callback first runs in the next frame. Everything runs on the
// main thread.
#include <cstdint>
#include <deque>
#include <functional>
#include <type_traits>
#include <vector>

#include "platform/base/math.h"
#include "platform/base/slot_table.h"
#include "platform/scene/component.h"
#include "platform/scene/entity.h"
#include "platform/scene/handle.h"
#include "platform/scene/task.h"
#include "platform/scene/world.h"
#include "platform/tween/easing.h"

namespace eng {

enum class LoopType : uint8_t { Restart, Yoyo, Incremental };

// The easing of a tween that does not choose one.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// What a tween acts on: it dies with it and is killed by it. Either an entity
// or a component; none for a sequence or a tween that nothing owns.
struct TweenTarget {
    TweenTarget() = default;
    TweenTarget(std::nullptr_t) {}
    TweenTarget(Entity& e) : entity(&e) {}
    TweenTarget(Component& c) : component(&c) {}
    template <class T>
        requires std::is_same_v<T, Entity> || std::is_base_of_v<Component, T>
    TweenTarget(const Ref<T>& r) {
        if constexpr (std::is_same_v<T, Entity>)
            entity = r;
        else
            component = r;
    }

    Ref<Component> component;
    Ref<Entity> entity;
};

class TweenSystem;

// The identity of a tween or sequence: a slot index and a generation, like the
// engine's other handles. Default-made handles name nothing.
class TweenHandle {
public:
    TweenHandle() = default;
    // Waiting or running; false once it has ended, been killed or been dropped.
    bool isActive() const;
    // Stops it (a tween inside a sequence: the sequence). complete: see above.
    void kill(bool complete = false) const;
    uint32_t index() const { return index_; }
    uint32_t generation() const { return generation_; }
    // Packs the handle into one number (the key of waitForTween's poll), and back.
    uint64_t key() const { return (static_cast<uint64_t>(generation_) << 32) | index_; }
    static TweenHandle fromKey(uint64_t key) {
        return TweenHandle(static_cast<uint32_t>(key), static_cast<uint32_t>(key >> 32));
    }
    bool operator==(const TweenHandle&) const = default;

protected:
    friend class TweenSystem;
    TweenHandle(uint32_t index, uint32_t generation) : index_(index), generation_(generation) {}
    uint32_t index_ = 0;
    uint32_t generation_ = 0;  // 0 never names a tween
};

// Options, chainable on tweens and sequences. Each takes effect from the next
// update; set the delay, loops and duration-changing options before the first
// run, and those of a tween before it is appended to a sequence.
template <class Self>
class TweenOptions : public TweenHandle {
public:
    // Easing, with Back's overshoot or Elastic's amplitude (default 1.70158),
    // and Elastic's period in seconds (0: 0.3 of the duration, 0.45 for InOut).
    Self setEase(Ease e) const;
    Self setEase(Ease e, float overshootOrAmplitude) const;
    Self setEase(Ease e, float amplitude, float period) const;
    Self setDelay(float seconds) const;
    Self setLoops(int count, LoopType type = LoopType::Restart) const;
    // Runs once, when it ends on its own or is completed; not when killed or dropped.
    Self onComplete(std::function<void()> f) const;
    // Runs every frame in which it has set a value, after setting it.
    Self onUpdate(std::function<void()> f) const;
    // Advances by real frame time, ignoring Time::timeScale.
    Self setUnscaledTime(bool on = true) const;
    // A number to kill it by (TweenSystem::killById); 0 is none.
    Self setId(uint64_t id) const;
    // Replaces the target it dies with and is killed by. A tween of an entity's
    // position or scale still stops if that entity dies.
    Self setTarget(TweenTarget target) const;

protected:
    TweenOptions() = default;
    TweenOptions(uint32_t index, uint32_t generation) : TweenHandle(index, generation) {}
    const Self& self() const { return static_cast<const Self&>(*this); }
};

// The values a getter/setter tween can animate.
template <class V>
concept TweenValue = std::is_same_v<V, float> || std::is_same_v<V, Vec2> || std::is_same_v<V, Vec3>;

class Tween : public TweenOptions<Tween> {
public:
    Tween() = default;

    // The entity's world position.
    static Tween move(Entity& e, Vec3 end, float duration);
    // The entity's local y; x and z stay free for others to change.
    static Tween moveLocalY(Entity& e, float endY, float duration);
    // The entity's world position moves to `end` (with the easing) while its y
    // gets `jumps` arcs of height `jumpPower` on top, |sin| shaped and evenly
    // spaced in time (the arcs do not follow the easing).
    static Tween jump(Entity& e, Vec3 end, float jumpPower, int jumps, float duration);
    // The entity's local scale, to `end` on every axis or per axis.
    static Tween scale(Entity& e, float end, float duration);
    static Tween scale(Entity& e, Vec3 end, float duration);

    // A value read through `get` (once, at the first run) and written through
    // `set` (every frame), owned by `owner`.
    static Tween to(TweenTarget owner, std::function<float()> get, std::function<void(float)> set, float end,
                    float duration);
    static Tween to(TweenTarget owner, std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end,
                    float duration);
    static Tween to(TweenTarget owner, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end,
                    float duration);
    // The same with accessors that are handed the target, so that they hold no
    // pointer of their own:
    //   Tween::to(image, [](Image& i) { return i.alpha; }, [](Image& i, float a) { i.alpha = a; }, 0, 0.2f);
    template <class T, class Get, class Set>
        requires(std::is_same_v<T, Entity> || std::is_base_of_v<Component, T>) &&
                std::is_invocable_v<const Get&, T&> &&
                TweenValue<std::decay_t<std::invoke_result_t<const Get&, T&>>>
    static Tween to(T& target, Get get, Set set, std::decay_t<std::invoke_result_t<const Get&, T&>> end,
                    float duration);

private:
    friend class TweenSystem;
    Tween(uint32_t index, uint32_t generation) : TweenOptions(index, generation) {}
    static Tween makeValue(TweenTarget owner, std::function<Vec3()> get, std::function<void(const Vec3&)> set,
                           Vec3 end, float duration);
};

// A timeline of tweens, intervals and callbacks, played as one tween. Build it
// in the frame it is made; it first runs, like a tween, in the next frame. Its
// own easing is not used: each tween in it eases on its own.
class Sequence : public TweenOptions<Sequence> {
public:
    Sequence() = default;
    static Sequence create();

    // After everything appended so far. The tween must not have run yet.
    Sequence append(const Tween& t) const;
    // At the same time as the previously appended item (at 0 if none).
    Sequence join(const Tween& t) const;
    Sequence appendInterval(float seconds) const;
    Sequence appendCallback(std::function<void()> f) const;

private:
    friend class TweenSystem;
    Sequence(uint32_t index, uint32_t generation) : TweenOptions(index, generation) {}
};

// In a task: `co_await waitForTween(t);` resumes in the first step 5 after the
// tween (or sequence) has ended, been killed or been dropped; at once if it
// already has. A tween inside a sequence has ended when its sequence has.
PollAwaiter waitForTween(const TweenHandle& t);

// ---- the system ------------------------------------------------------------------

// Holds every tween of a world in one array of small values, updated in place.
// A steady update allocates nothing; making a tween may (its callbacks).
class TweenSystem final : public WorldSystem {
public:
    static constexpr int kOrder = SystemOrder::Tweens;

public:
    TweenSystem() = default;
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    // Step 6: advances every tween made before this frame.
    void afterTasks(float dt) override;
    // Drops the tweens of a destroyed component, or of its entity when that is
    // being destroyed too.
    void componentDestroyed(Component& c) override;

    // Kills every tween (and sequence) acting on `target`: whose target or
    // moved entity it is; an empty target matches none. Returns how many stopped.
    int kill(TweenTarget target, bool complete = false);
    int killById(uint64_t id, bool complete = false);
    int killAll(bool complete = false);

    bool isActive(const TweenHandle& h) const;
    // Tweens and sequences that are waiting or running, counted once each
    // (the tweens inside a sequence are not counted).
    size_t activeCount() const;

    // ---- for the handles (platform/tween.h's own types) ----
    enum class Kind : uint8_t { Position, LocalY, Jump, Scale, Value, Interval, Callback, Sequence };
    TweenHandle create(Kind kind, TweenTarget target, Ref<Entity> subject, Vec3 end, float duration);
    void setCallables(const TweenHandle& h, std::function<Vec3()> get, std::function<void(const Vec3&)> set);
    void setEase(const TweenHandle& h, Ease e, float overshootOrAmplitude, float period);
    void setDelay(const TweenHandle& h, float seconds);
    void setUnscaled(const TweenHandle& h, bool on);
    void setId(const TweenHandle& h, uint64_t id);
    void setLoops(const TweenHandle& h, int count, LoopType type);
    void setJump(const TweenHandle& h, float power, int jumps);
    void setOnComplete(const TweenHandle& h, std::function<void()> f);
    void setOnUpdate(const TweenHandle& h, std::function<void()> f);
    void setTarget(const TweenHandle& h, TweenTarget target);
    void addToSequence(const TweenHandle& seq, const TweenHandle& child, bool join);
    void addStep(const TweenHandle& seq, Kind kind, float seconds, std::function<void()> f);
    void killTween(const TweenHandle& h, bool complete);

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    // Free is the state of an unused slot; a Dead tween keeps its slot (and
    // its handles read as inactive) until it is freed, see Busy.
    enum class State : uint8_t { Free, Live, Dead };

    // A tween, an item of a sequence, or a sequence. Trivially copyable: the
    // array may grow during a callback, so nothing holds a Slot& across one.
    struct Slot {
        uint32_t run = 0;  // bumped when a kill or completion takes over; stale passes stop
        State state = State::Free;
        Kind kind = Kind::Value;
        Ease ease = kDefaultEase;
        LoopType loopType = LoopType::Restart;
        bool started = false;  // start value read (a sequence: laid out)
        bool done = false;     // an item: finished in the current loop of its sequence
        bool joined = false;   // an item: starts with the one before it
        bool unscaled = false;
        bool hasOnUpdate = false;  // spares the update a look into the callables
        int32_t loops = 1;
        int32_t jumps = 1;
        float duration = 0;  // one loop; a sequence: its timeline without the delay
        float delay = 0;
        float overshoot = kDefaultOvershoot;
        float period = 0;  // seconds
        double itemStart = 0;  // an item: where it starts on its sequence's timeline
        double elapsed = 0;   // since its first run, delay and loops included
        long long createdFrame = 0;
        uint32_t parent = kNone;  // the sequence of an item
        uint32_t first = kNone, last = kNone, next = kNone, prev = kNone;
        Vec3 from{0, 0, 0}, to{0, 0, 0};
        TweenTarget target;
        Ref<Entity> subject;  // the entity moved or scaled by the built-in kinds
        float jumpPower = 0;  // here, not with the floats above: it fills what would be padding
        uint64_t id = 0;
    };
    // The callables of a slot, kept apart in a deque: it never moves its
    // elements, so a callback can run in place while it makes new tweens.
    struct Callables {
        std::function<Vec3()> get;
        std::function<void(const Vec3&)> set;
        std::function<void()> onComplete;
        std::function<void()> onUpdate;
    };
    // Counts the calls on the stack that may run callbacks; slots are freed
    // only when none is left, so that no index in use is reused meanwhile.
    struct Busy {
        TweenSystem& s;
        explicit Busy(TweenSystem& sys) : s(sys) { ++s.busy_; }
        ~Busy();
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;
    };

    Slot* find(const TweenHandle& h);
    const Slot* find(const TweenHandle& h) const;
    uint32_t rootOf(uint32_t i) const;
    bool targetAlive(const Slot& s) const;
    bool matches(const Slot& s, const TweenTarget& t) const;
    bool ok(uint32_t root, uint32_t run) const;
    static double totalOf(const Slot& s);
    static double loopLength(const Slot& s);
    double completionPoint(const Slot& s) const;

    void advanceRoot(uint32_t i, double step);
    void completeRoot(uint32_t i);
    void finishRoot(uint32_t i);
    void dropRoot(uint32_t i);
    int killMatching(bool (*pred)(const Slot&, const void*), const void* ctx, bool complete);
    void release(uint32_t i);
    void freeNow(uint32_t i);
    void flushFrees();

    // Values.
    void markDead(uint32_t i);

    // Values.
    void goTo(uint32_t i, double pos, uint32_t root, uint32_t run);
    void goToLeaf(uint32_t i, double pos, uint32_t root, uint32_t run, bool forward);
    Vec3 valueAt(const Slot& s, double t) const;
    Vec3 readValue(uint32_t i);
    void apply(uint32_t i, const Vec3& v);
    // Runs a callback that may run again later (onUpdate, an item's onComplete).
    void invoke(uint32_t i, std::function<void()> Callables::*which, uint32_t root, uint32_t run);

    // Sequences (tween_sequence.cpp).
    void link(uint32_t seq, uint32_t item, bool join);
    void layOut(uint32_t seq);
    void goToSequence(uint32_t seq, double pos, uint32_t root, uint32_t run);
    void beginLoop(uint32_t seq, long long loop, uint32_t root, uint32_t run);
    void playLoop(uint32_t seq, long long loop, double inLoop, uint32_t root, uint32_t run);

    SlotTable<Slot> slots_;
    std::deque<Callables> callables_;  // parallel to slots_
    std::vector<uint32_t> pendingFree_;
    size_t live_ = 0;  // slots in State::Live, items included
    int busy_ = 0;
};

// Reaches the tween system of the current world from game code.
namespace Tweens {
// The current world's system, added to it on first use.
TweenSystem& get();
// Without adding one: nullptr when there is no world or no system yet.
TweenSystem* find();
}  // namespace Tweens

// ---- template implementations ---------------------------------------------------

template <class Self>
Self TweenOptions<Self>::setEase(Ease e) const {
    return setEase(e, kDefaultOvershoot, 0.0f);
}
template <class Self>
Self TweenOptions<Self>::setEase(Ease e, float overshootOrAmplitude) const {
    return setEase(e, overshootOrAmplitude, 0.0f);
}
template <class Self>
Self TweenOptions<Self>::setEase(Ease e, float amplitude, float period) const {
    if (TweenSystem* s = Tweens::find()) s->setEase(*this, e, amplitude, period);
    return self();
}
template <class Self>
Self TweenOptions<Self>::setDelay(float seconds) const {
    if (TweenSystem* s = Tweens::find()) s->setDelay(*this, seconds);
    return self();
}
template <class Self>
Self TweenOptions<Self>::setLoops(int count, LoopType type) const {
    if (TweenSystem* s = Tweens::find()) s->setLoops(*this, count, type);
    return self();
}
template <class Self>
Self TweenOptions<Self>::onComplete(std::function<void()> f) const {
    if (TweenSystem* s = Tweens::find()) s->setOnComplete(*this, std::move(f));
    return self();
}
template <class Self>
Self TweenOptions<Self>::onUpdate(std::function<void()> f) const {
    if (TweenSystem* s = Tweens::find()) s->setOnUpdate(*this, std::move(f));
    return self();
}
template <class Self>
Self TweenOptions<Self>::setUnscaledTime(bool on) const {
    if (TweenSystem* s = Tweens::find()) s->setUnscaled(*this, on);
    return self();
}
template <class Self>
Self TweenOptions<Self>::setId(uint64_t id) const {
    if (TweenSystem* s = Tweens::find()) s->setId(*this, id);
    return self();
}
template <class Self>
Self TweenOptions<Self>::setTarget(TweenTarget target) const {
    if (TweenSystem* s = Tweens::find()) s->setTarget(*this, target);
    return self();
}

namespace detail {
inline Vec3 packTweenValue(float v) { return Vec3(v, 0, 0); }
inline Vec3 packTweenValue(Vec2 v) { return Vec3(v.x, v.y, 0); }
inline Vec3 packTweenValue(Vec3 v) { return v; }
template <class V>
V unpackTweenValue(const Vec3& v) {
    if constexpr (std::is_same_v<V, float>)
        return v.x;
    else if constexpr (std::is_same_v<V, Vec2>)
        return Vec2(v.x, v.y);
    else
        return v;
}
}  // namespace detail

template <class T, class Get, class Set>
    requires(std::is_same_v<T, Entity> || std::is_base_of_v<Component, T>) && std::is_invocable_v<const Get&, T&> &&
            TweenValue<std::decay_t<std::invoke_result_t<const Get&, T&>>>
Tween Tween::to(T& target, Get get, Set set, std::decay_t<std::invoke_result_t<const Get&, T&>> end, float duration) {
    using V = std::decay_t<std::invoke_result_t<const Get&, T&>>;
    static_assert(std::is_invocable_v<const Set&, T&, V>, "the setter takes (T&, value)");
    const Ref<T> ref(&target);
    // The target is checked before every call; the checks here only keep a
    // misuse from a dead target harmless.
    auto getter = [ref, get]() -> Vec3 {
        T* t = ref.get();
        return t ? detail::packTweenValue(get(*t)) : Vec3(0, 0, 0);
    };
    auto setter = [ref, set](const Vec3& v) {
        if (T* t = ref.get()) set(*t, detail::unpackTweenValue<V>(v));
    };
    return makeValue(TweenTarget(ref), std::move(getter), std::move(setter), detail::packTweenValue(end), duration);
}

}  // namespace eng
