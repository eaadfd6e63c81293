/*
 * Exercises coroutine tasks that are owned by a component and resumed by the world once a frame.
 * The coroutines write lines to the shared hook log, and the tests compare those lines with the
 * exact order expected. Calling frame() advances one frame and returns the lines that frame added,
 * while hookLog() goes on collecting until it is cleared. Starting a task runs it immediately to
 * its first wait, so some lines appear before any frame has run. The later tests cover how tasks
 * end: by being stopped, by losing their owner, or by removing that owner themselves.
 */
#include "platform/scene/task.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/case_name.h"
#include "common/log_capture.h"
#include "common/test_components.h"
#include "platform/base/time.h"
#include "platform/scene/world.h"

namespace gstest {
namespace {

using eng::Entity;
using eng::TaskId;
using eng::Time;
using eng::World;
using Lines = std::vector<std::string>;

constexpr float kStep = 0.02f;

// Logs when its frame is freed, to show that a stopped task's frame is destroyed.
struct FrameGuard {
    std::string name;
    // Runs on every way out of a coroutine, whether its body ends or its suspended frame is
    // destroyed, so the line marks the moment the frame's locals go away.
    ~FrameGuard() { logLine(name + ".freed"); }
};

// Has no end of its own, so it goes away only by being stopped. The name is taken by value because
// a coroutine keeps its parameters in its frame; a reference to a temporary would dangle after the
// first wait.
eng::Task ticker(std::string name) {
    FrameGuard guard{name};
    for (;;) {
        co_await eng::nextFrame();
        logLine(name + ".tick");
    }
}

// Ticks `frames` times, then ends.
eng::Task counted(std::string name, int frames) {
    logLine(name + ".begin");
    // With frames at 0 the loop is skipped and the task begins and ends without suspending, which
    // other tests use as a task that is over at once.
    for (int i = 0; i < frames; ++i) {
        co_await eng::nextFrame();
        logLine(name + ".tick");
    }
    logLine(name + ".end");
}

class TaskTest : public HookLogTest {
protected:
    // An owner whose own hooks stay out of the log.
    Quiet& owner(const char* name = "Owner") { return world.createEntity(name).addComponent<Quiet>(); }
};

// ---- waits ---------------------------------------------------------------------

TEST_F(TaskTest, FrameWaitResumesInStepFiveOfTheNextFrame) {
    Recorder& r = world.createEntity("E").addComponent<Recorder>("r");
    r.onHook = [](Recorder& self, std::string_view hook) {
        // Limits the hook to the first frame; without it two new tasks would start in every frame
        // and muddle the second comparison.
        if (Time::frameCount != 0) return;
        if (hook == "Update") self.startCoroutine(counted("fromUpdate", 1));
        if (hook == "LateUpdate") self.startCoroutine(counted("fromLate", 1));
    };
    // A task runs at once up to its first wait.
    EXPECT_EQ(frame(), (Lines{"r.Start", "r.FixedUpdate", "r.Update", "fromUpdate.begin", "r.LateUpdate",
                              "fromLate.begin"}));
    // Both tasks resume between Update and LateUpdate, in the order they were started. The one
    // started in Update did not resume later in the same frame, although that point was still to
    // come: the wait means the next frame, not the next chance.
    EXPECT_EQ(frame(), (Lines{"r.FixedUpdate", "r.Update", "fromUpdate.tick", "fromUpdate.end", "fromLate.tick",
                              "fromLate.end", "r.LateUpdate"}));
    EXPECT_EQ(world.tasks().runningCount(), 0u);
}

// Writes through a pointer to a variable of the caller, which must stay alive for as long as the
// task may still run.
eng::Task waitSeconds(float s, long long* resumedAt) {
    co_await eng::seconds(s);
    *resumedAt = Time::frameCount;
}

struct SecondsCase {
    const char* name;
    float frameTime;
    float seconds;
    float timeScale;
    long long frames;  // after the frame the wait began in; -1: not within 4000 frames
};

void PrintTo(const SecondsCase& c, std::ostream* os) {
    *os << c.seconds << " s at " << c.frameTime << " s a frame, time scale " << c.timeScale;
}

class TaskSecondsTest : public TaskTest, public testing::WithParamInterface<SecondsCase> {};

// Frame 0 is over when the wait starts, so the number of the frame it resumes in equals the number
// of frames waited. The value -1 means that it has not resumed.
TEST_P(TaskSecondsTest, WaitsForGameTime) {
    const SecondsCase c = GetParam();
    Time::timeScale = c.timeScale;
    Quiet& q = owner();
    world.runFrame(c.frameTime);  // the wait begins after frame 0
    long long resumedAt = -1;
    q.startCoroutine(waitSeconds(c.seconds, &resumedAt));
    // Stops at the first resumption or after 4000 frames. The limit has to stay above the longest
    // finite case, which needs 3000.
    for (int f = 0; f < 4000 && resumedAt < 0; ++f) world.runFrame(c.frameTime);
    EXPECT_EQ(resumedAt, c.frames);
}

// The expected count is the wait divided by the scaled frame time: 0.5 s at 1/60 s a frame gives
// 30, and a time scale of 0.5 halves each step and gives 60. Values such as 0.1 and 0.3 are not
// exact in floats, so a wait that compared plain sums could end one frame early or late; 3 and
// 3000 leave no room for that. With a time scale of 0 no game time passes and the result stays -1.
INSTANTIATE_TEST_SUITE_P(TaskSeconds, TaskSecondsTest,
                         testing::Values(SecondsCase{"HalfASecondAt60Fps", 1.0f / 60.0f, 0.5f, 1, 30},
                                         // frame times and waits that floats store a hair off
                                         SecondsCase{"HalfASecondAt50Fps", 0.02f, 0.5f, 1, 25},
                                         SecondsCase{"ThreeTenthsAt10Fps", 0.1f, 0.3f, 1, 3},
                                         SecondsCase{"AMinuteAt50Fps", 0.02f, 60.0f, 1, 3000},
                                         // game time, not real time
                                         SecondsCase{"HalfTimeScaleTakesTwiceTheFrames", 1.0f / 60.0f, 0.5f, 0.5f, 60},
                                         SecondsCase{"ZeroTimeScaleNeverEnds", 0.02f, 0.5f, 0, -1},
                                         // zero still waits for the next frame
                                         SecondsCase{"ZeroWaitsForTheNextFrame", 1.0f / 60.0f, 0, 1, 1}),
                         gstest::CaseName{});

// Awaits one inner task that suspends twice and one that does not suspend at all, to cover both
// ways back into the caller.
eng::Task outerTask() {
    logLine("outer.begin");
    co_await counted("inner", 2);
    logLine("outer.after");
    co_await counted("quick", 0);
    logLine("outer.afterQuick");
}

TEST_F(TaskTest, NestedTaskRunsAtOnceAndItsCallerContinuesTheMomentItEnds) {
    Quiet& q = owner();
    const TaskId id = q.startCoroutine(outerTask());
    // Starting the outer task also ran the inner one up to its first wait, all before any frame.
    EXPECT_EQ(hookLog(), (Lines{"outer.begin", "inner.begin"}));
    EXPECT_EQ(frame(), (Lines{"inner.tick"}));
    // The second tick ends the inner loop, and control passes straight back to the outer task. The
    // task called quick has no waits, so everything up to the last line happens within this one
    // frame.
    EXPECT_EQ(frame(), (Lines{"inner.tick", "inner.end", "outer.after", "quick.begin", "quick.end",
                              "outer.afterQuick"}));
    EXPECT_FALSE(world.tasks().running(id));
}

// Waits first so that the exception is raised while the world is resuming tasks, not inside the
// call that started it.
eng::Task throwsAfterAFrame() {
    co_await eng::nextFrame();
    throw std::runtime_error("boom");
}

eng::Task survivesThrowingInner() {
    co_await throwsAfterAFrame();
    logLine("outer.carriedOn");
    co_await eng::nextFrame();
    logLine("outer.end");
}

// The exception is logged once and goes no further: the awaiting task continues in the same frame
// as if the inner one had ended normally, and it can still wait and finish afterwards.
TEST_F(TaskTest, ThrowingTaskIsReportedAndItsCallerCarriesOn) {
    LogCapture log;
    owner().startCoroutine(survivesThrowingInner());
    EXPECT_EQ(frame(), (Lines{"outer.carriedOn"}));
    EXPECT_EQ(log.count("task stopped by an exception: boom"), 1);
    EXPECT_EQ(frame(), (Lines{"outer.end"}));
}

eng::Task waitsForTask(std::string name, TaskId id) {
    logLine(name + ".begin");
    // Waits on an id instead of awaiting a Task, so the task waited for runs on its own and may
    // belong to a different component.
    co_await eng::waitFor(id);
    logLine(name + ".done");
}

TEST_F(TaskTest, WaitForTaskIdResumesWhenThatTaskEndsOrIsStopped) {
    Quiet& a = owner("A");
    Quiet& b = owner("B");
    const TaskId work = a.startCoroutine(counted("work", 2));
    b.startCoroutine(waitsForTask("waiter", work));
    EXPECT_EQ(frame(), (Lines{"work.tick"}));
    // The waiter resumes in the same frame in which the work ends, not one frame later.
    EXPECT_EQ(frame(), (Lines{"work.tick", "work.end", "waiter.done"}));

    hookLog().clear();
    b.startCoroutine(waitsForTask("late", work));  // already over: no wait at all
    b.startCoroutine(waitsForTask("none", TaskId{}));
    EXPECT_EQ(hookLog(), (Lines{"late.begin", "late.done", "none.begin", "none.done"}));

    const TaskId endless = a.startCoroutine(ticker("endless"));
    b.startCoroutine(waitsForTask("stopped", endless));
    // Drops the "stopped.begin" line, so the next check sees only what stopping produces.
    hookLog().clear();
    a.stopCoroutine(endless);
    EXPECT_EQ(hookLog(), (Lines{"endless.freed"}));
    // When the awaited task is stopped between frames, the waiter is not resumed inside that call;
    // it carries on in the next frame.
    EXPECT_EQ(frame(), (Lines{"stopped.done"}));
}

// Globals, because the poll is a plain function with an integer key and has no other way to reach
// the test's state.
bool g_pollReady = false;
int g_polls = 0;
bool pollFlag(uint64_t key) {
    ++g_polls;
    // Checks that the key given to pollUntil arrives unchanged.
    EXPECT_EQ(key, 42u);
    return g_pollReady;
}

eng::Task waitsForPoll(std::string name) {
    co_await eng::pollUntil(&pollFlag, 42);
    logLine(name + ".done");
}

TEST_F(TaskTest, PollWaitAsksOncePerStepFiveAndResumesThere) {
    // The globals keep their values between tests and repeated runs, so both are set back before
    // counting.
    g_pollReady = false;
    g_polls = 0;
    Recorder& r = world.createEntity("E").addComponent<Recorder>("r");
    // Gets the one-time Start hook out of the way, so the later comparison holds just the hooks
    // that repeat.
    frame();
    r.startCoroutine(waitsForPoll("poll"));
    EXPECT_EQ(g_polls, 1);  // asked once on the way in
    frame();
    frame();
    // One poll when the wait was entered plus one in each of the two frames makes 3. The frame
    // that finds the flag set adds the fourth.
    EXPECT_EQ(g_polls, 3);
    g_pollReady = true;
    EXPECT_EQ(frame(), (Lines{"r.FixedUpdate", "r.Update", "poll.done", "r.LateUpdate"}));
    EXPECT_EQ(g_polls, 4);

    // Already true when awaited: carries straight on.
    hookLog().clear();
    r.startCoroutine(waitsForPoll("ready"));
    EXPECT_EQ(hookLog(), (Lines{"ready.done"}));
}

// ---- stopping ---------------------------------------------------------------------

TEST_F(TaskTest, StopTakesOneTaskAndStopAllTakesOnlyTheOwnersTasks) {
    // Two tasks on one owner and one on another make it possible to tell apart stopping one task,
    // stopping all tasks of an owner, and touching tasks of someone else.
    Quiet& a = owner("A");
    Quiet& b = owner("B");
    const TaskId one = a.startCoroutine(ticker("one"));
    const TaskId two = a.startCoroutine(ticker("two"));
    const TaskId other = b.startCoroutine(ticker("other"));
    EXPECT_EQ(world.tasks().runningCount(), 3u);
    EXPECT_EQ(frame(), (Lines{"one.tick", "two.tick", "other.tick"}));

    a.stopCoroutine(one);
    EXPECT_EQ(hookLog().back(), "one.freed");  // its frame goes at once
    EXPECT_FALSE(world.tasks().running(one));
    EXPECT_TRUE(world.tasks().running(two));
    EXPECT_EQ(frame(), (Lines{"two.tick", "other.tick"}));

    a.stopCoroutine(one);  // stale ids are harmless
    a.stopAllCoroutines();
    EXPECT_EQ(hookLog().back(), "two.freed");
    EXPECT_EQ(frame(), (Lines{"other.tick"}));
    EXPECT_TRUE(world.tasks().running(other));
    EXPECT_EQ(world.tasks().runningCount(), 1u);
}

struct StopCase {
    const char* name;
    // Receives the parent and child as well as the owner, so a case can act on the owner directly
    // or on something above it.
    std::function<void(World&, Entity& parent, Entity& child, Recorder& owner)> act;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class TaskStopTest : public TaskTest, public testing::WithParamInterface<StopCase> {};

// The owner sits on a child entity so that acting on the parent has to reach it through the
// hierarchy. A frame runs before and after the action, so it does not matter whether a case takes
// effect at once or during that frame.
TEST_P(TaskStopTest, OwnerGoingAwayOrInactiveStopsItsTasksForGood) {
    Entity& parent = world.createEntity("Parent");
    Entity& child = world.createEntity("Child");
    child.setParent(&parent);
    Recorder& r = child.addComponent<Recorder>("r");
    const TaskId id = r.startCoroutine(ticker("task"));
    // Some cases destroy these entities, so plain references could not be used afterwards; a Ref
    // can be tested first and turns false once its target is gone.
    const eng::Ref<Entity> parentRef(&parent), childRef(&child);
    frame();
    GetParam().act(world, parent, child, r);
    frame();
    EXPECT_FALSE(world.tasks().running(id));
    // Exactly one: zero would mean the frame leaked, and the guard must not be destroyed twice.
    EXPECT_EQ(std::count(hookLog().begin(), hookLog().end(), "task.freed"), 1);
    hookLog().clear();
    // Switching back on does not bring the task back.
    if (parentRef) parentRef->setActive(true);
    if (childRef) childRef->setActive(true);
    frame();
    frame();
    // The log was cleared before switching back on, so any tick counted here would come from a
    // task that had been revived.
    EXPECT_EQ(std::count(hookLog().begin(), hookLog().end(), "task.tick"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    TaskStop, TaskStopTest,
    testing::Values(StopCase{"DestroyComponent", [](World& w, Entity&, Entity&, Recorder& r) { w.destroy(r); }},
                    StopCase{"DestroyComponentNow", [](World& w, Entity&, Entity&, Recorder& r) { w.destroyImmediate(r); }},
                    StopCase{"DestroyParent", [](World& w, Entity& p, Entity&, Recorder&) { w.destroy(p); }},
                    StopCase{"DeactivateEntity", [](World&, Entity&, Entity& c, Recorder&) { c.setActive(false); }},
                    StopCase{"DeactivateParent", [](World&, Entity& p, Entity&, Recorder&) { p.setActive(false); }}),
    [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// If the body had run, counted with 0 frames would have logged its begin and end at once, so an
// empty log shows that it did not start. The caller gets an id that tests false, and the error
// names the entity.
TEST_F(TaskTest, StartOnAnInactiveEntityIsRefusedWithAnError) {
    LogCapture log;
    Entity& e = world.createEntity("Sleeper");
    Quiet& q = e.addComponent<Quiet>();
    e.setActive(false);
    const TaskId id = q.startCoroutine(counted("refused", 0));
    EXPECT_FALSE(id);
    EXPECT_TRUE(hookLog().empty());  // its body never ran
    EXPECT_TRUE(log.contains("\"Sleeper\" is not active"));
    EXPECT_EQ(world.tasks().runningCount(), 0u);
}

// ---- tasks that end their own owner -------------------------------------------------

eng::Task stopsItself(Recorder* self, const TaskId* id) {
    // The wait is needed for the id: the caller stores it only after startCoroutine returns, so
    // reading it before the first suspension would find it still empty.
    co_await eng::nextFrame();
    self->stopCoroutine(*id);
    logLine("stopped itself, runs on to the next wait");
    co_await eng::nextFrame();
    logLine("never");
}

// Stops everything before its first wait, that is, while startCoroutine is still on the stack and
// the task is in the middle of its first step.
eng::Task stopsAllInFirstStep(eng::Component* self) {
    FrameGuard guard{"firstStep"};
    self->stopAllCoroutines();
    co_await eng::nextFrame();
    logLine("never");
}

TEST_F(TaskTest, TaskThatStopsItselfEndsAtItsNextWait) {
    Recorder& r = world.createEntity("E").addComponent<Recorder>("r");
    frame();
    TaskId id;
    // The address of id is passed before id has a value. It has to outlive the task's first
    // resumption, which a local of this test does.
    id = r.startCoroutine(stopsItself(&r, &id));
    Quiet& q = owner();
    q.startCoroutine(stopsAllInFirstStep(&q));
    // A running body cannot be destroyed halfway, so the frame was freed when it reached its wait,
    // still within startCoroutine.
    EXPECT_EQ(hookLog().back(), "firstStep.freed");
    hookLog().clear();
    frame();
    frame();
    EXPECT_EQ(hookLog(), (Lines{"r.FixedUpdate", "r.Update", "stopped itself, runs on to the next wait",
                                "r.LateUpdate", "r.FixedUpdate", "r.Update", "r.LateUpdate"}));
    EXPECT_FALSE(world.tasks().running(id));
}

// With waitFirst false the entity is destroyed during startCoroutine; with true it happens while
// the world is resuming tasks. The guard copies the label, so it does not depend on the component
// when the frame is freed.
eng::Task destroysOwnEntity(Recorder* self, bool waitFirst) {
    FrameGuard guard{self->label};
    if (waitFirst) co_await eng::nextFrame();
    self->world().destroyImmediate(self->entity());
    // The component's memory outlives the frame, so reading it here is safe.
    logLine(self->label + " carried on");
    // Reached after the owner is gone, so the task ends here and the next line must not appear in
    // the log.
    co_await eng::nextFrame();
    logLine("never");
}

// The owner disappears while this outer task is waiting on the inner one, so both have to end
// together and the line below must not run.
eng::Task destroysThroughNestedTask(Recorder* self) {
    co_await destroysOwnEntity(self, true);
    logLine("outer never");
}

TEST_F(TaskTest, TaskThatDestroysItsOwnEntityAtOnceIsSafe) {
    Recorder& early = world.createEntity("Early").addComponent<Recorder>("early");
    Recorder& later = world.createEntity("Later").addComponent<Recorder>("later");
    Recorder& nested = world.createEntity("Nested").addComponent<Recorder>("nested");
    frame();
    hookLog().clear();
    early.startCoroutine(destroysOwnEntity(&early, false));
    // The order shows the sequence: the destroy hook runs inside the call, the body continues to
    // its next wait, and only then is the frame freed.
    EXPECT_EQ(hookLog(), (Lines{"early.OnDestroy", "early carried on", "early.freed"}));
    later.startCoroutine(destroysOwnEntity(&later, true));
    nested.startCoroutine(destroysThroughNestedTask(&nested));
    hookLog().clear();
    const Lines f = frame();
    // Both components still get FixedUpdate and Update, since tasks resume after those. No
    // LateUpdate follows for either, because their entities are destroyed before that point.
    EXPECT_EQ(f, (Lines{"later.FixedUpdate", "nested.FixedUpdate", "later.Update", "nested.Update", "later.OnDestroy",
                        "later carried on", "later.freed", "nested.OnDestroy", "nested carried on", "nested.freed"}));
    // With all three entities gone, another frame must log nothing. The two counts then confirm
    // that neither a task nor an entity was left behind.
    EXPECT_TRUE(frame().empty());
    EXPECT_EQ(world.tasks().runningCount(), 0u);
    EXPECT_EQ(world.entityCount(), 0u);
}

}  // namespace
}  // namespace gstest
