/*
 * Drives tweens and sequences through whole world frames of 1/60 s and checks the values written,
 * the callbacks made and the handles left active. Most tests use a fixture that owns a world with
 * a TweenSystem; they create targets and tweens, call step, and compare with values worked out
 * from the number of frames run. A tween made outside a frame has its first run in the next step,
 * so n steps put it at n/60 s, while one made inside the update waits for the following frame. The
 * later tests change things while tweens run: kills, destroyed targets, waiting tasks and
 * callbacks that create or end tweens.
 */
#include "platform/tween/tween.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/case_name.h"
#include "common/log_capture.h"
#include "common/test_components.h"
#include "platform/base/time.h"
#include "platform/scene/world.h"

namespace gstest {
namespace {

using eng::Ease;
using eng::Entity;
using eng::LoopType;
using eng::Sequence;
using eng::Time;
using eng::Tween;
using eng::Vec2;
using eng::Vec3;
using Lines = std::vector<std::string>;

// Durations in these tests are whole multiples of this, so ends fall on a known run: 0.5 s is 30
// runs, 0.15 s is 9 and 0.1 s is 6.
constexpr float kFrame = 1.0f / 60.0f;

// A component with values to animate through accessors; `sets` counts writes.
class Gauge : public eng::Component {
public:
    float value = 0;
    Vec2 offset{0, 0};
    // Tells a tween that wrote an unchanged value from one that did not write at all.
    int sets = 0;
};

// The gauge comes in as an argument, so this pair of accessors holds no reference of its own to
// the target.
float gaugeValue(Gauge& g) { return g.value; }
void setGaugeValue(Gauge& g, float v) {
    g.value = v;
    ++g.sets;
}

class TweenTest : public testing::Test {
protected:
    // Tests here write static state such as Time::timeScale and count on Time::frameCount being 0
    // in their first frame, so the reset runs on both sides of each test.
    void SetUp() override { resetTestState(); }
    void TearDown() override { resetTestState(); }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.runFrame(kFrame);
    }
    // The world owns the gauge; the reference is good until the gauge or its entity is destroyed.
    Gauge& gauge(const char* name = "Gauge", float value = 0) {
        Gauge& g = world.createEntity(name).addComponent<Gauge>();
        g.value = value;
        return g;
    }
    // Linear makes expected values plain proportions of time; the default easing would bend them.
    static Tween tweenValue(Gauge& g, float end, float duration) {
        return Tween::to(g, gaugeValue, setGaugeValue, end, duration).setEase(Ease::Linear);
    }

    // Must be declared before tweens, whose initializer adds the system to this world.
    eng::World world;
    eng::TweenSystem& tweens = world.addSystem<eng::TweenSystem>();
};

// ---- timing ----------------------------------------------------------------------

TEST_F(TweenTest, MadeInAFrameItReadsItsStartInStepSixOfTheNextAndEndsOnTime) {
    Recorder& r = world.createEntity("R").addComponent<Recorder>("r");
    Entity& mover = world.createEntity("Mover");
    // Declared outside the hook so the handle can be checked after the frame that makes the tween.
    Tween t;
    int completes = 0;
    r.onHook = [&](Recorder&, std::string_view hook) {
        // Limits the hook to frame 0; otherwise each later frame would make another tween and move
        // the entity back to 4.
        if (Time::frameCount != 0) return;
        if (hook == "Update")
            t = Tween::move(mover, Vec3(10, 0, 0), 0.5f)
                    .setEase(Ease::Linear)
                    .onUpdate([] { logLine("tween.update"); })
                    .onComplete([&] {
                        ++completes;
                        logLine("tween.complete");
                    });
        // After step 6 of the frame the tween was made in: still before its first run.
        if (hook == "LateUpdate") mover.setPosition(Vec3(4, 0, 0));
    };
    step();
    // Still exactly 4: a run in frame 0, after LateUpdate, would have moved it on.
    EXPECT_EQ(mover.position(), Vec3(4, 0, 0));

    // Leaves just the next frame in the log, so the comparison fixes the tween's place between
    // Update and LateUpdate.
    hookLog().clear();
    step();
    EXPECT_EQ(hookLog(), (Lines{"r.FixedUpdate", "r.Update", "tween.update", "r.LateUpdate"}));
    // Started from 4, and already advanced by this frame's time.
    EXPECT_NEAR(mover.position().x, 4.0f + 6.0f * kFrame / 0.5f, 1e-5f);

    step(28);  // 29 runs: 0.483 s
    EXPECT_EQ(completes, 0);
    EXPECT_TRUE(t.isActive());
    hookLog().clear();
    // The end must come on this run whatever rounding the sum of thirty frame times has gathered.
    // The last update is reported before the completion, both within the same frame.
    step();  // the 30th run reaches 0.5 s
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(mover.position(), Vec3(10, 0, 0));
    EXPECT_FALSE(t.isActive());
    EXPECT_EQ(hookLog(), (Lines{"r.Update", "tween.update", "tween.complete", "r.LateUpdate"}));
}

TEST_F(TweenTest, DelayIsWaitedOnceAndTheStartIsReadWhenItEnds) {
    Gauge& g = gauge();
    int completes = 0;
    tweenValue(g, 10, 0.5f).setDelay(0.25f).onComplete([&] { ++completes; });
    step(10);
    // The start must not be read before the delay is over, or the tween would run from 0 and this
    // 2 would be lost.
    g.value = 2;  // changed while the tween waits
    // 14 runs are 0.233 s. The checks step over run 15, where the delay is exactly used up.
    step(4);      // 14 runs: still inside the delay
    // Waiting writes nothing; writing even the start value would overwrite what others set
    // meanwhile.
    EXPECT_EQ(g.sets, 0);
    step(2);  // 16 runs: 1/60 s past the delay
    // The part of the frame past the delay counts for the tween: one run of 30 over the way from 2
    // to 10 gives 2 + 8 / 30 = 2.267.
    EXPECT_NEAR(g.value, 2.0f + 8.0f * kFrame / 0.5f, 1e-4f);
    step(28);  // 44 runs
    EXPECT_EQ(completes, 0);
    step();  // 45 runs: 0.25 + 0.5 s
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(g.value, 10.0f);
}

// ---- loops -----------------------------------------------------------------------

struct LoopCase {
    const char* name;
    LoopType type;
    // -1 loops without end.
    int loops;
    float at6, at12, at18;  // value after that many runs (one loop is 9)
    bool activeAfter;
};
void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

class TweenLoopTest : public TweenTest, public testing::WithParamInterface<LoopCase> {};

// Goes from 70 to 80 in 9 runs, so run 6 gives 70 + 10 * 6 / 9 = 76.667. Run 12 is 3 runs into the
// second loop: Restart is at 70 + 3.333, Yoyo at 80 - 3.333 and Incremental, which goes on from
// 80, at 83.333.
TEST_P(TweenLoopTest, PlaysEachLoopAsItsTypeSays) {
    const LoopCase c = GetParam();
    Gauge& g = gauge("Gauge", 70);
    int updates = 0, completes = 0;
    const Tween t = tweenValue(g, 80, 0.15f)
                        .setLoops(c.loops, c.type)
                        .onUpdate([&] { ++updates; })
                        .onComplete([&] { ++completes; });
    step(6);
    EXPECT_NEAR(g.value, c.at6, 1e-3f);
    step(6);
    EXPECT_NEAR(g.value, c.at12, 1e-3f);
    step(6);
    EXPECT_NEAR(g.value, c.at18, 1e-3f);
    // One update per run, also on run 9, where one loop ends and the next begins.
    EXPECT_EQ(updates, 18);
    EXPECT_EQ(t.isActive(), c.activeAfter);
    EXPECT_EQ(completes, c.activeAfter ? 0 : 1);
    // Ten more seconds: a finished tween must not come back, and an endless one must not run out.
    step(600);
    EXPECT_EQ(t.isActive(), c.activeAfter);
}

INSTANTIATE_TEST_SUITE_P(TweenLoops, TweenLoopTest,
                         testing::Values(LoopCase{"RestartTwice", LoopType::Restart, 2, 76.667f, 73.333f, 80, false},
                                         // there and back: the swell of the backpack count
                                         LoopCase{"YoyoTwice", LoopType::Yoyo, 2, 76.667f, 76.667f, 70, false},
                                         LoopCase{"IncrementalTwice", LoopType::Incremental, 2, 76.667f, 83.333f, 90,
                                                  false},
                                         LoopCase{"YoyoForever", LoopType::Yoyo, -1, 76.667f, 76.667f, 70, true}),
                         gstest::CaseName{});

// A completing kill jumps to the end of the loop being played, not to the tween's end value. After
// 3 runs the first tween is heading for 1; after 13 the second is 4 runs into its way back and
// lands on 0. Each calls onComplete once although its loops never end by themselves.
TEST_F(TweenTest, CompletingAnEndlessTweenEndsItsCurrentLoop) {
    Gauge& forth = gauge("Forth", 0);
    Gauge& back = gauge("Back", 0);
    int completes = 0;
    const Tween a = tweenValue(forth, 1, 0.15f).setLoops(-1, LoopType::Yoyo).onComplete([&] { ++completes; });
    const Tween b = tweenValue(back, 1, 0.15f).setLoops(-1, LoopType::Yoyo).onComplete([&] { ++completes; });
    step(3);  // both in the first, forward loop
    a.kill(true);
    step(10);  // b in its second, backward loop
    b.kill(true);
    EXPECT_EQ(forth.value, 1.0f);
    EXPECT_EQ(back.value, 0.0f);
    EXPECT_EQ(completes, 2);
}

// ---- sequences -------------------------------------------------------------------

TEST_F(TweenTest, SequenceDelayIsALeadingRestOnEveryLoop) {
    Entity& panel = world.createEntity("Panel");
    int callbacks = 0, completes = 0;
    const Sequence s = Sequence::create()
                           .setDelay(0.5f)
                           .append(Tween::scale(panel, 2.0f, 0.5f).setEase(Ease::Linear))
                           .append(Tween::scale(panel, 1.0f, 0.5f).setEase(Ease::Linear))
                           .appendCallback([&] { ++callbacks; })
                           .setLoops(2)
                           .onComplete([&] { ++completes; });
    struct Check {
        // Counted from the start of the test, not from the previous check; the loop below steps by
        // the difference.
        int runs;
        float scale;
        int callbacks;
    };
    // One loop is 1.5 s: 0.5 rest, 0.5 up, 0.5 down.
    const Check checks[] = {{15, 1.0f, 0}, {45, 1.5f, 0},  {75, 1.5f, 0},  {90, 1.0f, 1},
                            {105, 1.0f, 1}, {135, 1.5f, 1}, {165, 1.5f, 1}, {180, 1.0f, 2}};
    int ran = 0;
    for (const Check& c : checks) {
        step(c.runs - ran);
        ran = c.runs;
        EXPECT_NEAR(panel.localScale().x, c.scale, 1e-4f) << "after " << c.runs << " frames";
        EXPECT_EQ(callbacks, c.callbacks) << "after " << c.runs << " frames";
    }
    // Completion belongs to the whole sequence, while the appended callback has fired once per
    // loop.
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(s.isActive());
}

// The joined scale shares runs 1 to 30 with the first move, the interval takes runs 31 to 60 and
// the last move runs 61 to 90. The checks fall at runs 15, 45, 75 and 90.
TEST_F(TweenTest, SequenceItemsRunInTurnJoinedOnesTogetherEachFromWhereItIsReached) {
    Entity& m = world.createEntity("M");
    int called = 0;
    const Sequence s = Sequence::create()
                           .append(Tween::move(m, Vec3(10, 0, 0), 0.5f).setEase(Ease::Linear))
                           .join(Tween::scale(m, 3.0f, 0.5f).setEase(Ease::Linear))
                           .appendInterval(0.5f)
                           .append(Tween::move(m, Vec3(0, 0, 0), 0.5f).setEase(Ease::Linear))
                           .appendCallback([&] { ++called; });
    step(15);
    EXPECT_NEAR(m.position().x, 5, 1e-4f);
    EXPECT_NEAR(m.localScale().x, 2, 1e-4f);
    step(30);  // in the interval
    // Exact, since a finished item leaves its end value and the interval writes nothing.
    EXPECT_EQ(m.position().x, 10);
    EXPECT_EQ(m.localScale().x, 3);
    step(30);  // the last move started from 10, where the first one ended
    // Had the start been read when the sequence was built, this move would go from 0 to 0 and x
    // would be 0 here.
    EXPECT_NEAR(m.position().x, 5, 1e-4f);
    EXPECT_EQ(called, 0);
    step(15);
    EXPECT_EQ(m.position().x, 0);
    EXPECT_EQ(called, 1);
    EXPECT_FALSE(s.isActive());
}

TEST_F(TweenTest, ATweenThatHasRunCannotJoinASequence) {
    // Created first, so it is in place when the refused append logs its error.
    LogCapture log;
    Gauge& g = gauge();
    const Tween running = tweenValue(g, 1, 1.0f);
    step();
    const Sequence s = Sequence::create().append(running);
    EXPECT_EQ(log.countChannel(eng::LogChannel::Error), 1);
    // With the one run before the append this makes 60 runs, exactly the tween's 1 s, so the
    // refusal has neither stopped it nor set it back.
    step(59);
    EXPECT_FALSE(running.isActive());  // it went on alone and ended
    EXPECT_EQ(g.value, 1.0f);
    EXPECT_FALSE(s.isActive());  // an empty sequence ends in its first run
}

// ---- killing ---------------------------------------------------------------------

enum class KillBy { Handle, Target, Id };
struct KillCase {
    const char* name;
    KillBy by;
    bool complete;
};
void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

class TweenKillTest : public TweenTest, public testing::WithParamInterface<KillCase> {};

TEST_P(TweenKillTest, StopsWhereItIsOrJumpsToTheEnd) {
    const KillCase c = GetParam();
    Entity& e = world.createEntity("E");
    Entity& bystander = world.createEntity("Bystander");
    int updates = 0, completes = 0;
    const Tween t = Tween::move(e, Vec3(10, 0, 0), 1.0f)
                        .setEase(Ease::Linear)
                        .setId(7)
                        .onUpdate([&] { ++updates; })
                        .onComplete([&] { ++completes; });
    // Differs from the first tween in both target and id, so a kill that reached too far would end
    // it too.
    const Tween other = Tween::move(bystander, Vec3(10, 0, 0), 1.0f).setId(8);
    step(15);
    // Read from the entity rather than worked out, so the exact comparisons below show that a
    // plain kill writes nothing.
    const float before = e.position().x;
    EXPECT_NEAR(before, 2.5f, 1e-4f);
    switch (c.by) {
        case KillBy::Handle: t.kill(c.complete); break;
        // The result counts the tweens killed; the bystander's must not be in it.
        case KillBy::Target: EXPECT_EQ(tweens.kill(e, c.complete), 1); break;
        case KillBy::Id: EXPECT_EQ(tweens.killById(7, c.complete), 1); break;
    }
    EXPECT_EQ(e.position().x, c.complete ? 10.0f : before);
    EXPECT_EQ(completes, c.complete ? 1 : 0);
    // Completing makes one more update call, for the jump to the end: 15 runs plus 1. A plain kill
    // makes none.
    EXPECT_EQ(updates, c.complete ? 16 : 15);
    EXPECT_FALSE(t.isActive());
    EXPECT_TRUE(other.isActive());
    // Would show a killed tween still moving its entity.
    step(15);
    EXPECT_EQ(e.position().x, c.complete ? 10.0f : before);
    EXPECT_EQ(completes, c.complete ? 1 : 0);
    t.kill(true);  // stale: nothing happens
    EXPECT_EQ(completes, c.complete ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(TweenKills, TweenKillTest,
                         testing::Values(KillCase{"ByHandle", KillBy::Handle, false},
                                         KillCase{"ByHandleCompleting", KillBy::Handle, true},
                                         KillCase{"ByTarget", KillBy::Target, false},
                                         KillCase{"ByTargetCompleting", KillBy::Target, true},
                                         KillCase{"ById", KillBy::Id, false},
                                         KillCase{"ByIdCompleting", KillBy::Id, true}),
                         gstest::CaseName{});

TEST_F(TweenTest, KillingATweenOfASequenceKillsTheSequence) {
    Entity& panel = world.createEntity("Panel");
    // The handle is kept to show that it goes inactive together with the sequence its tween was
    // appended to.
    const Tween grow = Tween::scale(panel, 2.0f, 0.5f);
    const Sequence s = Sequence::create().append(grow).append(Tween::scale(panel, 1.0f, 0.5f)).setLoops(-1);
    step(10);
    // Both items act on the panel, but the result is 1: the sequence ends as one unit. Its endless
    // loops do not keep it alive.
    EXPECT_EQ(tweens.kill(panel), 1);
    EXPECT_FALSE(s.isActive());
    EXPECT_FALSE(grow.isActive());
    EXPECT_EQ(tweens.activeCount(), 0u);
}

// ---- targets that die ------------------------------------------------------------

TEST_F(TweenTest, DestroyedTargetsDropTheirTweensWithoutCallingAnything) {
    Entity& doomed = world.createEntity("Doomed");
    Gauge& onDoomed = doomed.addComponent<Gauge>();
    Entity& child = world.createEntity("Child");  // no components: nothing tells the system
    child.setParent(&doomed);
    Gauge& lone = gauge("Lone");  // only the component is destroyed, its entity lives
    int calls = 0;
    const auto count = [&] { ++calls; };
    // Tweens and sequences share this handle type, so one list can hold both kinds.
    std::vector<eng::TweenHandle> victims = {
        tweenValue(onDoomed, 10, 1.0f).onUpdate(count).onComplete(count),
        Tween::move(child, Vec3(5, 0, 0), 1.0f).onComplete(count),
    };
    // Destroys in the middle of the update: the tweens before it in the array
    // have run this frame, those after it have not.
    Gauge& trigger = gauge("Trigger");
    tweenValue(trigger, 1, 1.0f).onUpdate([&] {
        // step(10) covers frames 0 to 9, so this fires in the single step that follows, during the
        // trigger's own update callback.
        if (Time::frameCount == 10) world.destroyImmediate(doomed);
    });
    victims.push_back(Tween::scale(doomed, 2.0f, 1.0f).onComplete(count));
    victims.push_back(
        Sequence::create().append(Tween::moveLocalY(doomed, 5, 0.2f)).appendCallback(count).setLoops(-1));
    // Accessors holding a plain reference, as a toolkit's shortcuts may: only
    // the system stands between them and freed memory.
    victims.push_back(Tween::to(
                          lone, [&lone] { return lone.value; }, [&lone](float v) { lone.value = v; }, 10.0f, 1.0f)
                          .onUpdate(count)
                          .onComplete(count));
    step(10);
    // Deferred, unlike destroyImmediate: the lone gauge still exists through the next frame's
    // tween update and is gone after it.
    world.destroy(lone);  // at the end of the next frame
    const int before = calls;
    step();
    // No completion can be among these two: after at most 11 runs the 1 s tweens are far from
    // their ends, and the 0.2 s sequence would need 12 runs.
    EXPECT_EQ(calls - before, 2);  // the first victim's update, before the destroy, and the lone one's
    const int after = calls;
    step(120);  // the destroyed components' memory is gone: a call would be caught under ASan
    EXPECT_EQ(calls, after);
    for (const auto& v : victims) EXPECT_FALSE(v.isActive());
    // The trigger's own 1 s tween has ended by now too, so nothing at all may be left.
    EXPECT_EQ(tweens.activeCount(), 0u);
}

// ---- tasks -----------------------------------------------------------------------

eng::Task waitsForTween(eng::TweenHandle t, long long* resumedAt) {
    co_await eng::waitForTween(t);
    *resumedAt = Time::frameCount;
}

enum class Ending { Completes, Killed, KilledCompleting, TargetDestroyed };
const char* endingName(Ending e) {
    switch (e) {
        case Ending::Completes: return "Completes";
        case Ending::Killed: return "Killed";
        case Ending::KilledCompleting: return "KilledCompleting";
        case Ending::TargetDestroyed: return "TargetDestroyed";
    }
    return "Unnamed";
}
void PrintTo(Ending e, std::ostream* os) { *os << endingName(e); }

class TweenWaitTest : public TweenTest, public testing::WithParamInterface<Ending> {};

// Six runs end the tween in frame 5, so the task goes on in frame 6. The other endings happen
// between frames 2 and 3, so it goes on in frame 3; a kill or a lost target must wake the waiter
// just as completion does, or it would hang.
TEST_P(TweenWaitTest, TaskResumesInTheFrameAfterTheTweenEnds) {
    Quiet& owner = world.createEntity("Owner").addComponent<Quiet>();
    Gauge& g = gauge();
    const Tween t = tweenValue(g, 1, 0.1f);  // runs in frames 0..5
    // No frame has this number, so a task that never resumed is easy to tell from one that resumed
    // early.
    long long resumedAt = -100;
    owner.startCoroutine(waitsForTween(t, &resumedAt));
    step(3);  // frames 0..2
    switch (GetParam()) {
        case Ending::Completes: break;
        case Ending::Killed: t.kill(); break;
        case Ending::KilledCompleting: t.kill(true); break;
        case Ending::TargetDestroyed: world.destroyImmediate(g.entity()); break;
    }
    step(10);
    EXPECT_EQ(resumedAt, GetParam() == Ending::Completes ? 6 : 3);
}

INSTANTIATE_TEST_SUITE_P(TweenWaits, TweenWaitTest,
                         testing::Values(Ending::Completes, Ending::Killed, Ending::KilledCompleting,
                                         Ending::TargetDestroyed),
                         [](const auto& info) { return std::string(endingName(info.param)); });

TEST_F(TweenTest, WaitingForAnEndedOrEmptyHandleDoesNotWait) {
    Quiet& owner = world.createEntity("Owner").addComponent<Quiet>();
    long long resumedAt = -100;
    owner.startCoroutine(waitsForTween(Tween{}, &resumedAt));
    // No step is made: the task must run to its end inside startCoroutine. Had it suspended,
    // resumedAt would still be -100.
    EXPECT_EQ(resumedAt, Time::frameCount);
}

// ---- callbacks that change the tweens --------------------------------------------

TEST_F(TweenTest, CallbacksMayMakeKillAndCompleteTweensDuringTheUpdate) {
    Gauge& a = gauge("A");
    Gauge& b = gauge("B");
    Gauge& c = gauge("C");
    int completes = 0;
    Tween chained;
    // Declared before it is assigned because its own update callback captures it by reference.
    Tween ta;
    // Made before the tween on a, so in frame 2 it has already run when that tween's callback
    // kills it.
    const Tween tb = tweenValue(b, 10, 1.0f);
    ta = tweenValue(a, 10, 1.0f)
             .onUpdate([&] {
                 if (Time::frameCount == 2) {
                     tb.kill();
                     // Enough new tweens to grow the array while this callback runs.
                     for (int i = 0; i < 200; ++i) tweenValue(c, 10, 1.0f);
                 }
                 // A completing kill makes an extra update call, as TweenKillTest counts, and here
                 // it comes from within that very callback. It must still complete just once.
                 if (Time::frameCount == 4) ta.kill(true);  // completes itself from inside
             })
             .onComplete([&] {
                 ++completes;
                 chained = tweenValue(a, 0, 0.1f);
             });
    step(3);  // frames 0..2
    const float bStopped = b.value;
    EXPECT_EQ(c.sets, 0);  // made during frame 2: they run from frame 3
    step();
    // One write from each of the 200 tweens, so none was lost or run twice when the array grew.
    EXPECT_EQ(c.sets, 200);
    step();  // frame 4
    EXPECT_EQ(completes, 1);
    // The completion wrote 10, and neither the ended tween nor the chained one may write again in
    // this frame.
    EXPECT_EQ(a.value, 10.0f);
    EXPECT_TRUE(chained.isActive());
    step();  // frame 5: the chained tween's first run
    // 10 to 0 in 6 runs: the first leaves about 8.33.
    EXPECT_LT(a.value, 10.0f);
    EXPECT_EQ(b.value, bStopped);
    EXPECT_EQ(completes, 1);
}

// ---- kinds and options -----------------------------------------------------------

TEST_F(TweenTest, JumpArcsOverTheWayToItsEnd) {
    Entity& one = world.createEntity("One");
    Entity& two = world.createEntity("Two");
    Tween::jump(one, Vec3(4, 0, 0), 2.0f, 1, 0.5f).setEase(Ease::Linear);
    Tween::jump(two, Vec3(4, 1, 0), 2.0f, 2, 0.5f).setEase(Ease::Linear);
    step(15);  // half-way
    EXPECT_NEAR(one.position().x, 2.0f, 1e-4f);
    EXPECT_NEAR(one.position().y, 2.0f, 1e-4f);  // the top of its only arc
    EXPECT_NEAR(two.position().y, 0.5f, 1e-4f);  // between its two arcs
    step(15);
    EXPECT_EQ(one.position(), Vec3(4, 0, 0));
    EXPECT_EQ(two.position(), Vec3(4, 1, 0));
}

TEST_F(TweenTest, LocalHeightLeavesTheOtherAxesToOthers) {
    Entity& parent = world.createEntity("Parent");
    parent.setPosition(Vec3(0, 100, 0));
    Entity& label = world.createEntity("Label");
    label.setParent(&parent, false);
    Tween::moveLocalY(label, 50, 0.5f);
    for (int i = 0; i < 30; ++i) {
        // Moves x before each tween run. A tween that wrote the whole position from its start
        // would undo this and leave x at 0.
        label.setLocalPosition(label.localPosition() + Vec3(1, 0, 0));
        step();
    }
    EXPECT_EQ(label.localPosition(), Vec3(30, 50, 0));
    // The parent's 100 plus the local 50: the tween worked in local space.
    EXPECT_NEAR(label.position().y, 150, 1e-4f);
}

TEST_F(TweenTest, PerAxisScaleAndVectorAccessorsReachTheirEnds) {
    Entity& e = world.createEntity("E");
    Gauge& g = gauge();
    Vec3 v3(1, 1, 1);
    Tween::scale(e, Vec3(1, 2, 3), 0.5f);
    Tween::to(g, [&] { return g.offset; }, [&](Vec2 v) { g.offset = v; }, Vec2(3, -4), 0.5f);
    // Here the entity is just the target the tween is tied to; the value animated is the local v3.
    // It is captured by reference, so the tween has to end before the test returns.
    Tween::to(e, [&] { return v3; }, [&](Vec3 v) { v3 = v; }, Vec3(0, 5, 0), 0.5f);
    step(30);
    EXPECT_EQ(e.localScale(), Vec3(1, 2, 3));
    EXPECT_EQ(g.offset, Vec2(3, -4));
    EXPECT_EQ(v3, Vec3(0, 5, 0));
    EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(TweenTest, EaseOptionsAndUnscaledTime) {
    // Scaled time now stands still, so just the tweens with setUnscaledTime may advance.
    Time::timeScale = 0;
    Gauge& scaled = gauge("Scaled");
    Gauge& plain = gauge("Plain");
    Gauge& elastic = gauge("Elastic");
    Tween::to(scaled, gaugeValue, setGaugeValue, 1.0f, 0.5f);
    Tween::to(plain, gaugeValue, setGaugeValue, 1.0f, 0.5f).setUnscaledTime();
    // Amplitude 1.3 and a period of 0.2 s, on a 0.4 s tween.
    Tween::to(elastic, gaugeValue, setGaugeValue, 1.0f, 0.4f).setEase(Ease::OutElastic, 1.3f, 0.2f).setUnscaledTime();
    // 0.2 s of unscaled time: 0.4 of the plain tween's 0.5 s and 0.5 of the elastic one's 0.4 s.
    step(12);
    EXPECT_EQ(scaled.value, 0.0f);
    EXPECT_NEAR(plain.value, eng::ease(eng::kDefaultEase, 0.4f), 1e-4f);
    EXPECT_NEAR(plain.value, 0.64f, 1e-4f);  // the default easing is OutQuad
    // setEase takes the period in seconds and ease wants a fraction of the duration: 0.2 / 0.4 =
    // 0.5.
    EXPECT_NEAR(elastic.value, eng::ease(Ease::OutElastic, 0.5f, 1.3f, 0.5f), 1e-4f);
}

// Uses a world of its own because the fixture adds the system up front, which would hide the case
// of a world without one: find returns null there, while get creates it.
TEST(TweenAccess, GetAddsTheSystemToTheCurrentWorldOnce) {
    eng::World world;
    EXPECT_EQ(eng::Tweens::find(), nullptr);
    eng::TweenSystem& s = eng::Tweens::get();
    EXPECT_EQ(&s, world.system<eng::TweenSystem>());
    EXPECT_EQ(&eng::Tweens::get(), &s);
    Entity& e = world.createEntity("E");
    Tween::move(e, Vec3(1, 0, 0), 0.1f);
    for (int i = 0; i < 6; ++i) world.runFrame(kFrame);
    EXPECT_EQ(e.position(), Vec3(1, 0, 0));
}

}  // namespace
}  // namespace gstest
