#include "platform/tween/tween.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "platform/base/log.h"
#include "platform/base/time.h"

namespace eng {

// [SECTION] storage
// [SECTION] update
// [SECTION] killing and freeing
// [SECTION] values

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Frame times summed in doubles land a hair short of a duration they should
// reach (18 frames of 1/60 s and 0.3 s); this close counts as there.
constexpr double kSlack = 1e-6;
constexpr float kPi = 3.14159265358979f;

}  // namespace

// The handles, factories and options are in tween_api.cpp, sequences in
// tween_sequence.cpp.

TweenSystem::Busy::~Busy() {
    if (--s.busy_ == 0) s.flushFrees();
}

// ---- [SECTION] storage ---------------------------------------------------------

TweenHandle TweenSystem::create(Kind kind, TweenTarget target, Ref<Entity> subject, Vec3 end, float duration) {
    // The table's generations are shared with entities and components, so a
    // handle kept from an earlier world never names a tween of a later one.
    const auto id = slots_.insert();
    const uint32_t i = id.index;
    if (i == callables_.size()) callables_.emplace_back();
    Slot& s = slots_[i];
    s.state = State::Live;
    s.kind = kind;
    s.target = target;
    s.subject = subject;
    s.to = end;
    s.duration = std::max(0.0f, duration);
    s.createdFrame = Time::frameCount;
    ++live_;
    return TweenHandle(i, id.generation);
}

TweenSystem::Slot* TweenSystem::find(const TweenHandle& h) {
    return slots_.find(h.index_, h.generation_);
}

const TweenSystem::Slot* TweenSystem::find(const TweenHandle& h) const {
    return const_cast<TweenSystem*>(this)->find(h);
}

bool TweenSystem::isActive(const TweenHandle& h) const {
    const Slot* s = find(h);
    return s && s->state == State::Live && targetAlive(*s);
}

size_t TweenSystem::activeCount() const {
    size_t n = 0;
    for (uint32_t i = 0; i < slots_.size(); ++i) {
        const Slot& s = slots_[i];
        if (s.state == State::Live && s.parent == kNone && targetAlive(s)) ++n;
    }
    return n;
}

// ---- [SECTION] update ------------------------------------------------------------

void TweenSystem::afterTasks(float dt) {
    if (live_ == 0) return;
    Busy busy(*this);
    const long long frame = Time::frameCount;
    const double unscaledDt = Time::unscaledDeltaTime;
    // By index, with the size read every time: callbacks may add tweens (which
    // are skipped, being made this frame) and grow the array under us.
    for (uint32_t i = 0; i < slots_.size(); ++i) {
        const Slot& s = slots_[i];
        if (s.state != State::Live || s.parent != kNone || s.createdFrame >= frame) continue;
        advanceRoot(i, s.unscaled ? unscaledDt : static_cast<double>(dt));
    }
}

void TweenSystem::advanceRoot(uint32_t i, double step) {
    Slot& s = slots_[i];
    if (!targetAlive(s)) {
        dropRoot(i);
        return;
    }
    // A sequence's length is known once it is laid out, at its first run.
    if (s.kind == Kind::Sequence && !s.started) layOut(i);
    const uint32_t run = s.run;
    const double total = totalOf(slots_[i]);
    double pos = slots_[i].elapsed + std::max(0.0, step);
    if (pos + kSlack >= total) pos = total;
    goTo(i, pos, i, run);
    if (ok(i, run) && pos >= total) finishRoot(i);
}

bool TweenSystem::ok(uint32_t root, uint32_t run) const {
    const Slot& s = slots_[root];
    return s.state == State::Live && s.run == run;
}

bool TweenSystem::targetAlive(const Slot& s) const {
    if (s.target.component.generation() != 0) {
        const Component* c = s.target.component.get();
        if (!c || c->destroyed()) return false;
    }
    if (s.target.entity.generation() != 0) {
        const Entity* e = s.target.entity.get();
        if (!e || e->destroyed()) return false;
    }
    // The built-in kinds target the entity they move: one look-up is enough.
    if (s.subject.generation() != 0 && !(s.subject == s.target.entity)) {
        const Entity* e = s.subject.get();
        if (!e || e->destroyed()) return false;
    }
    return true;
}

uint32_t TweenSystem::rootOf(uint32_t i) const {
    while (slots_[i].parent != kNone) i = slots_[i].parent;
    return i;
}

double TweenSystem::loopLength(const Slot& s) {
    return static_cast<double>(s.delay) + static_cast<double>(s.duration);
}

double TweenSystem::totalOf(const Slot& s) {
    if (s.kind == Kind::Sequence) {
        const double len = loopLength(s);
        if (len <= 0) return 0;
        return s.loops < 0 ? kInfinity : len * s.loops;
    }
    if (s.kind == Kind::Callback) return 0;
    if (s.duration <= 0) return s.delay;
    return s.loops < 0 ? kInfinity : static_cast<double>(s.delay) + static_cast<double>(s.duration) * s.loops;
}

double TweenSystem::completionPoint(const Slot& s) const {
    const double total = totalOf(s);
    if (total < kInfinity) return total;
    // Endless: the end of the loop it is in (of the first, before it began).
    if (s.kind == Kind::Sequence) {
        const double len = loopLength(s);
        return std::max(1.0, std::ceil(s.elapsed / len)) * len;
    }
    const double d = s.duration;
    return s.delay + std::max(1.0, std::ceil((s.elapsed - s.delay) / d)) * d;
}

void TweenSystem::finishRoot(uint32_t i) {
    assert(busy_ > 0 && "finishRoot runs a callback: the caller holds a Busy");
    const bool alive = targetAlive(slots_[i]);
    markDead(i);
    std::function<void()> done = std::move(callables_[i].onComplete);
    callables_[i].onComplete = nullptr;
    release(i);
    if (done && alive) done();
}

// ---- [SECTION] killing and freeing -----------------------------------------------

void TweenSystem::killTween(const TweenHandle& h, bool complete) {
    const Slot* s = find(h);
    if (!s || s->state != State::Live) return;
    const uint32_t root = rootOf(h.index_);
    if (complete)
        completeRoot(root);
    else
        dropRoot(root);
}

void TweenSystem::completeRoot(uint32_t i) {
    if (slots_[i].state != State::Live) return;
    if (!targetAlive(slots_[i])) {
        dropRoot(i);
        return;
    }
    Busy busy(*this);
    if (slots_[i].kind == Kind::Sequence && !slots_[i].started) layOut(i);
    // A new run: a pass of this tween further up the stack (we may be inside
    // one of its callbacks) sees the change and stops.
    const uint32_t run = ++slots_[i].run;
    goTo(i, completionPoint(slots_[i]), i, run);
    if (ok(i, run)) finishRoot(i);
}

void TweenSystem::dropRoot(uint32_t i) {
    if (slots_[i].state != State::Live) return;
    markDead(i);
    release(i);
}

void TweenSystem::markDead(uint32_t i) {
    Slot& s = slots_[i];
    if (s.state == State::Live) --live_;
    s.state = State::Dead;
    ++s.run;
    for (uint32_t c = s.first; c != kNone; c = slots_[c].next) {
        if (slots_[c].state == State::Live) --live_;
        slots_[c].state = State::Dead;
    }
}

void TweenSystem::release(uint32_t i) {
    if (busy_ > 0)
        pendingFree_.push_back(i);
    else
        freeNow(i);
}

void TweenSystem::freeNow(uint32_t i) {
    for (uint32_t c = slots_[i].first; c != kNone;) {
        const uint32_t next = slots_[c].next;
        freeNow(c);
        c = next;
    }
    Callables& f = callables_[i];
    f.get = nullptr;
    f.set = nullptr;
    f.onComplete = nullptr;
    f.onUpdate = nullptr;
    slots_.erase(i);
}

void TweenSystem::flushFrees() {
    // Freeing destroys callables, whose captures may in turn kill tweens; the
    // list is read by index so that it may grow meanwhile.
    ++busy_;  // what those captures release joins this list
    for (size_t k = 0; k < pendingFree_.size(); ++k) freeNow(pendingFree_[k]);
    pendingFree_.clear();
    --busy_;
}

bool TweenSystem::matches(const Slot& s, const TweenTarget& t) const {
    if (t.component.generation() != 0 && s.target.component == t.component) return true;
    if (t.entity.generation() != 0 && (s.target.entity == t.entity || s.subject == t.entity)) return true;
    return false;
}

int TweenSystem::killMatching(bool (*pred)(const Slot&, const void*), const void* ctx, bool complete) {
    if (live_ == 0) return 0;
    Busy busy(*this);
    // Tweens made by the completion callbacks below are not this call's to kill.
    const uint32_t before = nextSlotGeneration();
    int n = 0;
    for (uint32_t i = 0; i < slots_.size(); ++i) {
        const Slot& s = slots_[i];
        if (s.state != State::Live || slots_.generation(i) >= before || !pred(s, ctx)) continue;
        const uint32_t root = rootOf(i);
        ++n;
        if (complete)
            completeRoot(root);
        else
            dropRoot(root);
    }
    return n;
}

int TweenSystem::kill(TweenTarget target, bool complete) {
    if (target.component.generation() == 0 && target.entity.generation() == 0) return 0;
    struct Ctx {
        const TweenSystem* sys;
        TweenTarget t;
    } ctx{this, target};
    return killMatching(
        [](const Slot& s, const void* c) {
            const Ctx& x = *static_cast<const Ctx*>(c);
            return x.sys->matches(s, x.t);
        },
        &ctx, complete);
}

int TweenSystem::killById(uint64_t id, bool complete) {
    if (id == 0) return 0;
    return killMatching([](const Slot& s, const void* c) { return s.id == *static_cast<const uint64_t*>(c); }, &id,
                        complete);
}

int TweenSystem::killAll(bool complete) {
    return killMatching([](const Slot& s, const void*) { return s.parent == kNone; }, nullptr, complete);
}

void TweenSystem::componentDestroyed(Component& c) {
    if (live_ == 0) return;
    const Ref<Component> component(&c);
    // Entity destruction runs this for each of its components, with the entity
    // already marked; an entity without components is caught by the next
    // update instead, since its handles read as null by then.
    const bool entityGoing = c.entity().destroyed();
    const Ref<Entity> entity(&c.entity());
    for (uint32_t i = 0; i < slots_.size(); ++i) {
        const Slot& s = slots_[i];
        if (s.state != State::Live) continue;
        const bool hit = s.target.component == component ||
                         (entityGoing && (s.target.entity == entity || s.subject == entity));
        if (hit) dropRoot(rootOf(i));
    }
}

// ---- [SECTION] values ------------------------------------------------------------

void TweenSystem::goTo(uint32_t i, double pos, uint32_t root, uint32_t run) {
    if (slots_[i].kind == Kind::Sequence)
        goToSequence(i, pos, root, run);
    else
        goToLeaf(i, pos, root, run, true);
}

void TweenSystem::goToLeaf(uint32_t i, double pos, uint32_t root, uint32_t run, bool forward) {
    Slot* s = &slots_[i];
    pos = std::clamp(pos, 0.0, totalOf(*s));
    if (s->kind == Kind::Interval) {
        s->elapsed = pos;
        return;
    }
    if (s->kind == Kind::Callback) {
        // Fires when a forward pass reaches it, once per loop of its sequence.
        s->elapsed = pos;
        if (forward && !s->done) {
            s->done = true;
            invoke(i, &Callables::onComplete, root, run);
        }
        return;
    }
    if (s->started && pos == s->elapsed) return;
    // A root's target was checked by its caller; an item's is checked here.
    if (i != root && !targetAlive(*s)) {
        dropRoot(root);
        return;
    }
    if (pos < s->delay) {
        // Still waiting; or, played backwards by its sequence, back before its start.
        const bool wasStarted = s->started;
        s->elapsed = pos;
        if (wasStarted) apply(i, valueAt(*s, 0.0));
        return;
    }
    if (!s->started) {
        const Vec3 from = readValue(i);  // a getter may run here
        if (!ok(root, run)) return;
        if (!targetAlive(slots_[i])) {  // destroyed by that getter
            dropRoot(root);
            return;
        }
        s = &slots_[i];
        s->from = from;
        s->started = true;
    }
    s->elapsed = pos;
    apply(i, valueAt(*s, pos - s->delay));
    if (!ok(root, run)) return;
    if (slots_[i].hasOnUpdate) {
        invoke(i, &Callables::onUpdate, root, run);
        if (!ok(root, run)) return;
    }
    s = &slots_[i];
    if (forward && i != root && !s->done && pos >= totalOf(*s)) {
        s->done = true;
        invoke(i, &Callables::onComplete, root, run);
    }
}

void TweenSystem::invoke(uint32_t i, std::function<void()> Callables::*which, uint32_t root, uint32_t run) {
    if (!(callables_[i].*which)) return;
    if (!targetAlive(slots_[i]) || !targetAlive(slots_[root])) {
        dropRoot(root);
        return;
    }
    // Moved out while it runs, so that a callback replacing itself (or freeing
    // its tween) never destroys the function being executed.
    std::function<void()> f = std::move(callables_[i].*which);
    callables_[i].*which = nullptr;
    const uint32_t generation = slots_.generation(i);
    f();
    if (ok(root, run) && slots_.generation(i) == generation && !(callables_[i].*which))
        callables_[i].*which = std::move(f);
}

Vec3 TweenSystem::valueAt(const Slot& s, double t) const {
    const double d = s.duration;
    long long loop = 0;
    double p = 1.0;
    if (d <= 0) {
        loop = s.loops > 0 ? s.loops - 1 : 0;
    } else if (t <= 0) {
        p = 0.0;
    } else {
        // A time on a loop boundary is the end of the loop before it, so that
        // the last frame of a loop shows that loop's end value.
        const double q = t / d;
        long long whole = static_cast<long long>(q);  // q > 0: truncation is floor
        if (static_cast<double>(whole) < q) ++whole;  // and this makes it ceil
        loop = whole - 1;
        if (s.loops > 0) loop = std::min<long long>(loop, s.loops - 1);
        p = std::clamp(q - static_cast<double>(loop), 0.0, 1.0);
    }
    const bool backward = s.loopType == LoopType::Yoyo && (loop % 2) == 1;
    const float k = static_cast<float>(backward ? 1.0 - p : p);
    // The period is set in seconds, the curve wants it in units of the duration.
    const float period = s.period > 0 && d > 0 ? s.period / s.duration : 0.0f;
    const float e = ease(s.ease, k, s.overshoot, period);
    Vec3 from = s.from;
    Vec3 to = s.to;
    if (s.loopType == LoopType::Incremental && loop > 0) {
        const Vec3 shift = (to - from) * static_cast<float>(loop);
        from += shift;
        to += shift;
    }
    // The ends are the stored values exactly, not a sum that rounds near them.
    Vec3 v = e == 1.0f ? to : e == 0.0f ? from : from + (to - from) * e;
    if (s.kind == Kind::Jump && k > 0.0f && k < 1.0f)
        v.y += s.jumpPower * std::abs(std::sin(kPi * static_cast<float>(s.jumps) * k));
    return v;
}

Vec3 TweenSystem::readValue(uint32_t i) {
    const Slot& s = slots_[i];
    Entity* e = s.subject.get();
    switch (s.kind) {
        case Kind::Position:
        case Kind::Jump:
            if (e) return e->position();
            break;
        case Kind::LocalY:
            if (e) return Vec3(e->localPosition().y, 0, 0);
            break;
        case Kind::Scale:
            if (e) return e->localScale();
            break;
        case Kind::Value:
            if (callables_[i].get) return callables_[i].get();
            break;
        default: break;
    }
    return s.from;
}

void TweenSystem::apply(uint32_t i, const Vec3& v) {
    const Slot& s = slots_[i];
    Entity* e = s.subject.get();
    switch (s.kind) {
        case Kind::Position:
        case Kind::Jump:
            if (e) e->setPosition(v);
            break;
        case Kind::LocalY:
            if (e) {
                Vec3 p = e->localPosition();
                p.y = v.x;
                e->setLocalPosition(p);
            }
            break;
        case Kind::Scale:
            if (e) e->setLocalScale(v);
            break;
        case Kind::Value:
            // Called in place: the deque keeps it where it is even if it makes tweens.
            if (callables_[i].set) callables_[i].set(v);
            break;
        default: break;
    }
}

}  // namespace eng
