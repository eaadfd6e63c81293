// Sequences: a timeline of items (tweens, intervals, callbacks), each a slot of
// the tween array linked into its sequence, driven by the sequence's time.
//
// Items are laid out when the sequence first runs, so options set on them
// between append and that run still count. Each item reads its start value when
// the timeline first reaches it, not when the sequence starts: the second of two
// scale tweens starts from where the first one ended. On every later loop the
// items replay between the values they read the first time, which keeps loops
// identical. Sequences are never nested, so a sequence only moves forwards; its
// items move backwards on the odd loops of a yoyo.
#include <algorithm>
#include <cmath>

#include "platform/base/log.h"
#include "platform/tween/tween.h"

namespace eng {

namespace {
// A frame longer than this many loops of a sequence plays only the last one:
// the skipped loops would replay the same values.
constexpr long long kMaxLoopsPerStep = 64;
}  // namespace

void TweenSystem::addToSequence(const TweenHandle& seq, const TweenHandle& item, bool join) {
    Slot* q = find(seq);
    Slot* t = find(item);
    if (!q || q->state != State::Live || q->kind != Kind::Sequence || !t || t->state != State::Live) return;
    if (q->started) {
        Debug::LogError("a tween was not added to a sequence that has already started");
        return;
    }
    if (t->kind == Kind::Sequence || t->parent != kNone || t->started || t->elapsed > 0) {
        Debug::LogError("only a tween that has not run and is in no other sequence can be added to a sequence");
        return;
    }
    if (t->loops < 0) {
        Debug::LogWarning("a tween inside a sequence cannot loop without end; it plays once");
        t->loops = 1;
    }
    link(seq.index_, item.index_, join);
}

void TweenSystem::addStep(const TweenHandle& seq, Kind kind, float seconds, std::function<void()> f) {
    {
        const Slot* q = find(seq);
        if (!q || q->state != State::Live || q->kind != Kind::Sequence) return;
        if (q->started) {
            Debug::LogError("a step was not added to a sequence that has already started");
            return;
        }
    }
    // create() may grow the array: no Slot pointer is held across it.
    const TweenHandle step = create(kind, {}, {}, Vec3(0, 0, 0), seconds);
    callables_[step.index_].onComplete = std::move(f);
    link(seq.index_, step.index_, false);
}

void TweenSystem::link(uint32_t seq, uint32_t item, bool join) {
    Slot& t = slots_[item];
    Slot& q = slots_[seq];
    t.parent = seq;
    t.joined = join;
    t.prev = q.last;
    t.next = kNone;
    if (q.last != kNone)
        slots_[q.last].next = item;
    else
        q.first = item;
    q.last = item;
}

void TweenSystem::layOut(uint32_t seq) {
    double end = 0;
    double lastStart = 0;
    for (uint32_t c = slots_[seq].first; c != kNone; c = slots_[c].next) {
        Slot& item = slots_[c];
        const double start = item.joined ? lastStart : end;
        item.itemStart = start;
        end = std::max(end, start + totalOf(item));
        lastStart = start;
    }
    Slot& q = slots_[seq];
    q.duration = static_cast<float>(end);
    q.started = true;
}

void TweenSystem::goToSequence(uint32_t seq, double pos, uint32_t root, uint32_t run) {
    if (!slots_[seq].started) layOut(seq);
    const Slot& q = slots_[seq];
    const double len = loopLength(q);
    const int loops = q.loops;
    pos = std::clamp(pos, 0.0, totalOf(q));
    const double from = q.elapsed;
    if (pos < from) return;
    slots_[seq].elapsed = pos;

    if (len <= 0) {
        // Nothing takes time: every item is reached at once.
        playLoop(seq, 0, 0.0, root, run);
        if (ok(root, run) && slots_[seq].hasOnUpdate) invoke(seq, &Callables::onUpdate, root, run);
        return;
    }
    // As for tweens, a time on a loop boundary belongs to the loop it ends.
    const auto loopOf = [len, loops](double p) -> long long {
        if (p <= 0) return 0;
        long long l = static_cast<long long>(std::ceil(p / len)) - 1;
        return loops > 0 ? std::min<long long>(l, loops - 1) : l;
    };
    long long first = loopOf(from);
    const long long last = loopOf(pos);
    bool beginFirst = false;
    if (last - first > kMaxLoopsPerStep) {
        first = last;
        beginFirst = true;
    }
    for (long long l = first; l <= last; ++l) {
        if (l > first || beginFirst) {
            beginLoop(seq, l, root, run);
            if (!ok(root, run)) return;
        }
        const double inLoop = l == last ? pos - static_cast<double>(l) * len : len;
        playLoop(seq, l, inLoop, root, run);
        if (!ok(root, run)) return;
    }
    if (slots_[seq].hasOnUpdate) invoke(seq, &Callables::onUpdate, root, run);
}

void TweenSystem::beginLoop(uint32_t seq, long long loop, uint32_t root, uint32_t run) {
    if (slots_[seq].loopType == LoopType::Yoyo) {
        // The odd loops play the items back to their starts, so an even loop
        // begins where the first one did; only the callbacks are re-armed.
        if (loop % 2 == 0)
            for (uint32_t c = slots_[seq].first; c != kNone; c = slots_[c].next) slots_[c].done = false;
        return;
    }
    // Restart (and Incremental, which a sequence does not distinguish): every
    // item that has run goes back to its start value, the last one first, so
    // that where items share a target the first item's start wins.
    for (uint32_t c = slots_[seq].last; c != kNone; c = slots_[c].prev) {
        Slot& item = slots_[c];
        item.done = false;
        item.elapsed = 0;
        if (!item.started || item.kind == Kind::Interval || item.kind == Kind::Callback) continue;
        if (!targetAlive(item)) {
            dropRoot(root);
            return;
        }
        apply(c, valueAt(item, 0.0));
        if (!ok(root, run)) return;
    }
}

void TweenSystem::playLoop(uint32_t seq, long long loop, double inLoop, uint32_t root, uint32_t run) {
    const Slot& q = slots_[seq];
    const bool backward = q.loopType == LoopType::Yoyo && (loop % 2) == 1;
    // The sequence's delay is a rest at the start of its timeline, each loop.
    const double len = loopLength(q);
    const double timeline = (backward ? len - inLoop : inLoop) - static_cast<double>(q.delay);
    if (!backward) {
        for (uint32_t c = q.first; c != kNone; c = slots_[c].next) {
            const Slot& item = slots_[c];
            const double p = timeline - item.itemStart;
            if (item.kind == Kind::Interval || (p < 0 && (!item.started || item.elapsed == 0))) continue;
            goToLeaf(c, p, root, run, true);
            if (!ok(root, run)) return;
        }
    } else {
        for (uint32_t c = q.last; c != kNone; c = slots_[c].prev) {
            const Slot& item = slots_[c];
            if (!item.started || item.kind == Kind::Interval || item.kind == Kind::Callback) continue;
            goToLeaf(c, timeline - item.itemStart, root, run, false);
            if (!ok(root, run)) return;
        }
    }
}

}  // namespace eng
