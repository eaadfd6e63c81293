// The public face of the tweens: handles, the entry points, the factories of
// tweens and sequences, and the options. They find the system of the current
// world and hand over to it; the update itself is in tween.cpp.
#include <algorithm>
#include <utility>

#include "platform/base/log.h"
#include "platform/tween/tween.h"

namespace eng {

// [SECTION] handles and entry points
// [SECTION] factories
// [SECTION] options

namespace {
// Without a world or a tween system the answer is true, so a wait ends rather than polling for a
// tween that can no longer run. The system is looked up again on each poll, not kept between
// polls.
bool tweenFinished(uint64_t key) {
    const TweenSystem* s = Tweens::find();
    return !s || !s->isActive(TweenHandle::fromKey(key));
}
}  // namespace

// ---- [SECTION] handles and entry points ------------------------------------------

bool TweenHandle::isActive() const {
    const TweenSystem* s = Tweens::find();
    return s && s->isActive(*this);
}

// Goes through find(), so killing never creates a system; without one there is nothing to do.
void TweenHandle::kill(bool complete) const {
    if (TweenSystem* s = Tweens::find()) s->killTween(*this, complete);
}

// What is handed on is the handle's key as a plain number, from which tweenFinished rebuilds a
// handle on each poll.
PollAwaiter waitForTween(const TweenHandle& t) { return pollUntil(&tweenFinished, t.key()); }

// Null means either no current world or a world without tweens yet. Callers that only touch
// existing tweens use this, since it adds nothing to the world.
TweenSystem* Tweens::find() {
    World* w = World::currentOrNull();
    return w ? w->system<TweenSystem>() : nullptr;
}

// The factories come here, so the first tween made in a world also adds its system.
// World::current() is used rather than currentOrNull(): creating a tween needs a current world.
TweenSystem& Tweens::get() {
    World& w = World::current();
    if (TweenSystem* s = w.system<TweenSystem>()) return *s;
    return w.addSystem<TweenSystem>();
}

// ---- [SECTION] factories -------------------------------------------------------

Tween Tween::move(Entity& e, Vec3 end, float duration) {
    // The entity is passed twice: as the tween's target, and as a Ref, which makeValue leaves
    // empty because its accessors do the reading and writing.
    const TweenHandle h = Tweens::get().create(TweenSystem::Kind::Position, e, Ref<Entity>(&e), end, duration);
    return Tween(h.index(), h.generation());
}

// The single end value travels in x of the Vec3, although it is a height: endY = 3 is passed as
// (3, 0, 0). Code handling Kind::LocalY must read x, not y.
Tween Tween::moveLocalY(Entity& e, float endY, float duration) {
    const TweenHandle h =
        Tweens::get().create(TweenSystem::Kind::LocalY, e, Ref<Entity>(&e), Vec3(endY, 0, 0), duration);
    return Tween(h.index(), h.generation());
}

Tween Tween::jump(Entity& e, Vec3 end, float jumpPower, int jumps, float duration) {
    TweenSystem& sys = Tweens::get();
    const TweenHandle h = sys.create(TweenSystem::Kind::Jump, e, Ref<Entity>(&e), end, duration);
    // setJump needs the handle, so it can only follow create().
    sys.setJump(h, jumpPower, jumps);
    return Tween(h.index(), h.generation());
}

Tween Tween::scale(Entity& e, float end, float duration) { return scale(e, Vec3(end, end, end), duration); }

Tween Tween::scale(Entity& e, Vec3 end, float duration) {
    const TweenHandle h = Tweens::get().create(TweenSystem::Kind::Scale, e, Ref<Entity>(&e), end, duration);
    return Tween(h.index(), h.generation());
}

// The slot must exist before its accessors can be stored, hence create() first and setCallables()
// second. Neither accessor is called here.
Tween Tween::makeValue(TweenTarget owner, std::function<Vec3()> get, std::function<void(const Vec3&)> set, Vec3 end,
                       float duration) {
    TweenSystem& sys = Tweens::get();
    const TweenHandle h = sys.create(TweenSystem::Kind::Value, owner, {}, end, duration);
    sys.setCallables(h, std::move(get), std::move(set));
    return Tween(h.index(), h.generation());
}

// The typed accessors are wrapped into the one Vec3 form the slots store. These
// wrappers hold a std::function each, so they may allocate when made; the
// templated Tween::to in the header avoids that for accessors taking the target.
Tween Tween::to(TweenTarget owner, std::function<float()> get, std::function<void(float)> set, float end,
                float duration) {
    // A float rides in x, so an end of 5 becomes (5, 0, 0) and the setter receives v.x. An empty
    // getter reads as 0 and an empty setter is skipped, so the stored wrappers can be called
    // either way.
    return makeValue(
        owner, [g = std::move(get)] { return Vec3(g ? g() : 0.0f, 0, 0); },
        [s = std::move(set)](const Vec3& v) {
            if (s) s(v.x);
        },
        Vec3(end, 0, 0), duration);
}

Tween Tween::to(TweenTarget owner, std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end,
                float duration) {
    return makeValue(
        owner,
        [g = std::move(get)] {
            const Vec2 v = g ? g() : Vec2(0, 0);
            return Vec3(v.x, v.y, 0);
        },
        [s = std::move(set)](const Vec3& v) {
            if (s) s(Vec2(v.x, v.y));
        },
        Vec3(end.x, end.y, 0), duration);
}

Tween Tween::to(TweenTarget owner, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end,
                float duration) {
    return makeValue(
        owner, [g = std::move(get)] { return g ? g() : Vec3(0, 0, 0); },
        [s = std::move(set)](const Vec3& v) {
            if (s) s(v);
        },
        end, duration);
}

// A sequence is a slot like its items, with no target. Its duration of 0 is a placeholder that
// layOut() replaces from the items when the sequence first runs.
Sequence Sequence::create() {
    const TweenHandle h = Tweens::get().create(TweenSystem::Kind::Sequence, {}, {}, Vec3(0, 0, 0), 0.0f);
    return Sequence(h.index(), h.generation());
}

// The item starts where the longest of the earlier items ends. With one loop and no delays, append
// A (1 s), join B (0.5 s), append C gives starts of 0, 0 and 1. The sequence is returned even if
// the item was refused, so a chain carries on.
Sequence Sequence::append(const Tween& t) const {
    if (TweenSystem* s = Tweens::find()) s->addToSequence(*this, t, false);
    return *this;
}

// The item starts together with the one added just before it, whatever kind that is: after
// appendCallback it lines up with the callback, not with the tween before that.
Sequence Sequence::join(const Tween& t) const {
    if (TweenSystem* s = Tweens::find()) s->addToSequence(*this, t, true);
    return *this;
}

// An interval has no callback and playLoop() skips it; it works only by pushing back the start of
// what is appended next.
Sequence Sequence::appendInterval(float seconds) const {
    if (TweenSystem* s = Tweens::find()) s->addStep(*this, TweenSystem::Kind::Interval, seconds, {});
    return *this;
}

Sequence Sequence::appendCallback(std::function<void()> f) const {
    // A callback step lasts 0 seconds, so it does not move later items. addStep() keeps the
    // function as the step's onComplete.
    if (TweenSystem* s = Tweens::find()) s->addStep(*this, TweenSystem::Kind::Callback, 0.0f, std::move(f));
    return *this;
}

// ---- [SECTION] options -------------------------------------------------------

// Options apply to live tweens only: a tween that has ended ignores them, also
// when set from its own onComplete.

void TweenSystem::setCallables(const TweenHandle& h, std::function<Vec3()> get, std::function<void(const Vec3&)> set) {
    // callables_ is indexed by slot number alone, so the index is used only after find() has
    // accepted the handle.
    if (Slot* s = find(h); s && s->state == State::Live) {
        callables_[h.index_].get = std::move(get);
        callables_[h.index_].set = std::move(set);
    }
}

void TweenSystem::setEase(const TweenHandle& h, Ease e, float overshootOrAmplitude, float period) {
    if (Slot* s = find(h); s && s->state == State::Live) {
        s->ease = e;
        s->overshoot = overshootOrAmplitude;
        s->period = std::max(0.0f, period);
    }
}

// Negative delays become 0. On a sequence the delay is subtracted from the timeline in playLoop(),
// so it is repeated in each loop.
void TweenSystem::setDelay(const TweenHandle& h, float seconds) {
    if (Slot* s = find(h); s && s->state == State::Live) s->delay = std::max(0.0f, seconds);
}

void TweenSystem::setUnscaled(const TweenHandle& h, bool on) {
    if (Slot* s = find(h); s && s->state == State::Live) s->unscaled = on;
}

void TweenSystem::setId(const TweenHandle& h, uint64_t id) {
    if (Slot* s = find(h); s && s->state == State::Live) s->id = id;
}

// The check on parent covers a tween already in a sequence; addToSequence() makes the same
// correction for one whose endless loops were set before it was added.
void TweenSystem::setLoops(const TweenHandle& h, int count, LoopType type) {
    Slot* s = find(h);
    if (!s || s->state != State::Live) return;
    if (count < 0 && s->parent != kNone) {
        // An item that never ends would leave the rest of the sequence unreachable.
        Debug::LogWarning("a tween inside a sequence cannot loop without end; it plays once");
        count = 1;
    }
    // Any negative count is stored as -1, and 0 is raised to 1: -5 gives -1, 0 gives 1, 3 stays 3.
    s->loops = count < 0 ? -1 : std::max(1, count);
    s->loopType = type;
}

void TweenSystem::setJump(const TweenHandle& h, float power, int jumps) {
    if (Slot* s = find(h); s && s->state == State::Live) {
        s->jumpPower = power;
        s->jumps = std::max(0, jumps);
    }
}

void TweenSystem::setOnComplete(const TweenHandle& h, std::function<void()> f) {
    if (Slot* s = find(h); s && s->state == State::Live) callables_[h.index_].onComplete = std::move(f);
}

void TweenSystem::setOnUpdate(const TweenHandle& h, std::function<void()> f) {
    if (Slot* s = find(h); s && s->state == State::Live) {
        // The flag must be taken before f is moved from. It lets goToSequence() skip the call
        // without looking into callables_, so the two have to change together.
        s->hasOnUpdate = static_cast<bool>(f);
        callables_[h.index_].onUpdate = std::move(f);
    }
}

// Replaces the slot's target only; accessors stored by setCallables() stay as they are.
void TweenSystem::setTarget(const TweenHandle& h, TweenTarget target) {
    if (Slot* s = find(h); s && s->state == State::Live) s->target = target;
}

}  // namespace eng
