/*
 * Checks the engine's world by driving it frame by frame and comparing a shared text log with an
 * exact expected list of hook lines. Test components append a line for a hook as it runs, and
 * StepSystem adds the services' part of the frame, so an expectation covers both which hooks ran
 * and their order. frame() hands back just the lines of the frame it ran, while hookLog() holds
 * the lines gathered since it was last cleared. Callbacks set on recorders change the world in the
 * middle of a walk, mostly at a chosen Time::frameCount, which is 0 in a test's first frame.
 */
#include "platform/scene/world.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/case_name.h"
#include "common/test_components.h"
#include "platform/base/time.h"
#include "platform/scene/data_error.h"
#include "platform/scene/task.h"

namespace gstest {
namespace {

using eng::Component;
using eng::Entity;
using eng::Ref;
using eng::Time;
using eng::Vec3;
using eng::World;
using Lines = std::vector<std::string>;

// One frame of 0.02 s is exactly one fixed step of 0.02 s, which keeps the
// expected hook lists short and exact.
constexpr float kStep = 0.02f;

// Records the engine services' part of the frame into the hook log.
struct StepSystem : eng::WorldSystem {
    // The float argument is ignored: only the place of the call in the frame is under test, and a
    // component's FixedUpdate is expected just before it.
    void fixedStep(float) override { logLine("system.fixedStep"); }
    void afterTasks(float) override { logLine("system.afterTasks"); }
    void render() override { logLine("system.render"); }
    // Told of components of other types too, so the cast picks out recorders. The label is still
    // readable here although OnDestroy has already run, which is what lets the first test expect
    // "a.OnDestroy" followed by "a.dropped".
    void componentDestroyed(Component& c) override {
        if (auto* r = dynamic_cast<Recorder*>(&c)) logLine(r->label + ".dropped");
    }
};

// Has no end of its own, so it runs until the world stops it, which is how tests see that a task
// died with its owner. The name is taken by value because the coroutine outlives the call: a
// reference to the caller's temporary string would dangle at the first resume.
eng::Task logEveryFrame(std::string name) {
    for (;;) {
        // Waiting comes before logging, so starting the task adds no line by itself. A task
        // started before a frame first logs "resumed" within that frame.
        co_await eng::nextFrame();
        logLine(name + ".resumed");
    }
}

// Rotations go through float trigonometry, so a turned axis comes out as something like 1e-8 where
// 0 is meant. The tolerance is absolute and applies to each axis separately.
void expectNear(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// Adds nothing to its base. It gives these tests a suite name of their own and a base for the
// parameterised suite further down.
class WorldTest : public HookLogTest {
};

// ---- order of one frame ---------------------------------------------------------

TEST_F(WorldTest, FrameRunsHooksTasksAndSystemsInTheDocumentedOrder) {
    world.addSystem<StepSystem>();
    // Without this flag the expected list would have no OnDrawGizmos line; the other tests leave
    // it alone and list none.
    world.debugDraw = true;
    Entity& e = world.createEntity("Root");
    Recorder& r = e.addComponent<Recorder>("a");
    r.startCoroutine(logEveryFrame("task"));
    // Awake runs inside addComponent, before a frame has been run, while Start waits for the next
    // frame.
    EXPECT_EQ(hookLog(), (Lines{"a.Awake"}));

    EXPECT_EQ(frame(), (Lines{"a.Start", "a.FixedUpdate", "system.fixedStep", "a.Update", "task.resumed",
                              "system.afterTasks", "a.LateUpdate", "a.OnDrawGizmos", "system.render"}));

    // Only asks for destruction. The entity still gets a complete frame, its task and gizmos
    // included, and its OnDestroy comes after the systems have rendered.
    world.destroy(e);
    EXPECT_EQ(frame(), (Lines{"a.FixedUpdate", "system.fixedStep", "a.Update", "task.resumed", "system.afterTasks",
                              "a.LateUpdate", "a.OnDrawGizmos", "system.render", "a.OnDestroy", "a.dropped"}));

    // Gone: neither its hooks nor its task run again.
    EXPECT_EQ(frame(), (Lines{"system.fixedStep", "system.afterTasks", "system.render"}));
}

// ---- creation hooks --------------------------------------------------------------

TEST_F(WorldTest, TemplateCopyIsBuiltWholeBeforeItsCreationHooksRunInHierarchyOrder) {
    FixtureAssets assets;
    const eng::Template rig = eng::AssetStore::instance().loadTemplate("templates/rig.json");
    // Loading the template logs OnValidate lines, which are removed here so that the next
    // comparison starts at the copy's own hooks.
    hookLog().clear();
    Lines seen;
    // The copy's recorders do not exist yet, so they cannot be given an onHook. The static anyHook
    // watches them from their first hook on.
    Recorder::anyHook = [&seen](Recorder& r, std::string_view hook) {
        if (hook != "Awake") return;
        Entity& root = r.entity().root();
        const FieldBag* bag = root.getComponent<FieldBag>();
        // The copy counts as whole only if the deepest and the inactive children can be found and
        // both references of the root's FieldBag are already filled in. A world that woke each
        // entity as it was made would fail this in rig's Awake, when Hand is not there yet.
        const bool whole = root.find("Arm/Hand") && root.find("Hidden") && bag && bag->target && bag->buddy;
        seen.push_back(r.label + (whole ? " sees the whole copy" : " sees part of it"));
    };

    Entity& copy = world.instantiate(rig);
    EXPECT_EQ(hookLog(), (Lines{"rig.Awake", "arm.Awake", "hand.Awake"}));
    EXPECT_EQ(seen, (Lines{"rig sees the whole copy", "arm sees the whole copy", "hand sees the whole copy"}));
    // A reference inside a template has to be redirected to the matching entity of the same copy,
    // so it is compared with the copy's own Hand by address.
    EXPECT_EQ(copy.getComponent<FieldBag>()->target.get(), copy.find("Arm/Hand"));

    // The inactive child wakes when it is first activated, and starts the frame after.
    Entity& hidden = *copy.find("Hidden");
    EXPECT_EQ(frame(), (Lines{"rig.Start", "arm.Start", "hand.Start", "rig.FixedUpdate", "arm.FixedUpdate",
                              "hand.FixedUpdate", "rig.Update", "arm.Update", "hand.Update", "rig.LateUpdate",
                              "arm.LateUpdate", "hand.LateUpdate"}));
    hookLog().clear();
    hidden.setActive(true);
    EXPECT_EQ(hookLog(), (Lines{"hidden.Awake"}));
    // Only the first line matters here: Start precedes the FixedUpdate lines of the components
    // that were already running.
    EXPECT_EQ(frame()[0], "hidden.Start");
}

// Validation hooks belong to checking a designer's file: a template's first
// load and a scene's build run them, the game's own copies do not, so a copy
// that its maker is still to give data is never validated from nothing.
TEST_F(WorldTest, ValidationHooksRunWhereDataIsCheckedNotOnRunTimeCopies) {
    // The log is read straight after loading, with no clear in between, since the lines logged by
    // the load are the subject. No Awake is among them: the entities built for the check are not
    // woken.
    FixtureAssets assets;
    const eng::Template rig = eng::AssetStore::instance().loadTemplate("templates/rig.json");
    EXPECT_EQ(hookLog(), (Lines{"rig.OnValidate", "arm.OnValidate", "hand.OnValidate", "hidden.OnValidate"}))
        << "the check at first load builds the template once, validated";

    hookLog().clear();
    Entity& copy = world.instantiate(rig);
    // Covers the overload that takes a placement as well, because both ways of copying have to
    // leave validation out.
    Entity& placed = world.instantiate(rig, Vec3(1, 0, 0), eng::identityQuat());
    copy.getComponent<FieldBag>()->count = 12;  // its maker gives the copy its data
    copy.find("Hidden")->setActive(true);
    frame();
    for (const std::string& line : hookLog()) EXPECT_FALSE(line.ends_with(".OnValidate")) << line;
    // The count was set to 12 but validatedCount is still -1, so no validation hook has recorded a
    // value on the copy, neither when it was made nor when it got its data.
    EXPECT_EQ(copy.getComponent<FieldBag>()->validatedCount, -1);
    EXPECT_EQ(placed.getComponent<FieldBag>()->validatedCount, -1);

    // A template copied by a scene file is part of that file and checked with it.
    world.setSceneList({"scenes/good.json"});
    world.loadSceneNow(0);
    const Entity* shine = world.findEntity("Level/Coin/Shine");
    // ASSERT leaves the test at once, because the next line would dereference a null pointer if
    // the entity were missing.
    ASSERT_NE(shine, nullptr);
    EXPECT_EQ(shine->getComponent<FieldBag>()->validatedCount, 7);
}

TEST_F(WorldTest, TemplateCopyIsPlacedAtItsStoredPlacementOrWhereAsked) {
    FixtureAssets assets;
    const eng::Template rig = eng::AssetStore::instance().loadTemplate("templates/rig.json");
    Entity& holder = world.createEntity("Holder");
    holder.setLocalPosition({10, 0, 0});

    // With only a parent given, the stored placement is read as local to that parent: holder at
    // (10, 0, 0) plus (0, 1, 0) gives (10, 1, 0).
    Entity& under = world.instantiate(rig, &holder);
    EXPECT_EQ(under.parent(), &holder);
    expectNear(under.position(), {10, 1, 0});  // stored local placement (0, 1, 0) kept

    // The position and rotation asked for are in world space even though a parent is given. The
    // copy ends at (3, 4, 5), not at (13, 4, 5), and a turn of 90 degrees about y points its
    // forward axis along +x.
    Entity& placed = world.instantiate(rig, Vec3(3, 4, 5), eng::quatFromEuler({0, 90, 0}), &holder);
    expectNear(placed.position(), {3, 4, 5});
    expectNear(placed.forward(), {1, 0, 0});
}

TEST_F(WorldTest, ComponentAddedInACreationHookWakesAloneAndAtOnce) {
    FixtureAssets assets;
    const eng::Template rig = eng::AssetStore::instance().loadTemplate("templates/rig.json");
    hookLog().clear();
    Recorder::anyHook = [](Recorder& r, std::string_view hook) {
        // The label check also ends the recursion: helper's own Awake arrives here too, and
        // without the check it would add another helper, and so on without end.
        if (hook != "Awake" || r.label != "rig") return;
        r.entity().addComponent<Recorder>("helper");
        logLine("rig.AwakeDone");
    };
    world.instantiate(rig);
    // The helper wakes inside rig's Awake; rig's children wake after rig's
    // Awake has returned, not nested inside it.
    EXPECT_EQ(hookLog(), (Lines{"rig.Awake", "helper.Awake", "rig.AwakeDone", "arm.Awake", "hand.Awake"}));
}

TEST_F(WorldTest, InactiveOrDisabledComponentsGetNoHooksAndStartOnceWhenSwitchedOn) {
    Entity& parent = world.createEntity("Parent");
    // Switched off before the recorders are added, because addComponent on an active entity would
    // wake them at once and leave nothing to observe later.
    parent.setActive(false);
    Entity& child = world.createEntity("Child");
    child.setParent(&parent);
    child.addComponent<Recorder>("c");
    Recorder& off = child.addComponent<Recorder>("off");
    // The component is disabled while still asleep, so it shows that waking depends on the entity
    // being active and starting depends on the component being enabled.
    off.setEnabled(false);
    EXPECT_TRUE(frame().empty());
    EXPECT_TRUE(hookLog().empty());

    // Creation hooks run for both, even the disabled one; only the enabled one starts.
    parent.setActive(true);
    EXPECT_EQ(hookLog(), (Lines{"c.Awake", "off.Awake"}));
    EXPECT_EQ(frame(), (Lines{"c.Start", "c.FixedUpdate", "c.Update", "c.LateUpdate"}));

    parent.setActive(false);
    EXPECT_TRUE(frame().empty());
    parent.setActive(true);  // no second Awake or Start
    EXPECT_EQ(frame(), (Lines{"c.FixedUpdate", "c.Update", "c.LateUpdate"}));

    off.setEnabled(true);
    // The late starter takes its Start before the frame's first FixedUpdate, then keeps its place
    // behind c in each walk.
    EXPECT_EQ(frame(), (Lines{"off.Start", "c.FixedUpdate", "off.FixedUpdate", "c.Update", "off.Update",
                              "c.LateUpdate", "off.LateUpdate"}));
    off.setEnabled(false);
    EXPECT_EQ(frame(), (Lines{"c.FixedUpdate", "c.Update", "c.LateUpdate"}));
}

TEST_F(WorldTest, StartRunsOnceBeforeTheFirstStepEvenWhenCreatedMidFrame) {
    Entity& e = world.createEntity("E");
    Recorder& a = e.addComponent<Recorder>("a");
    a.onHook = [](Recorder& self, std::string_view hook) {
        // The frame test limits this to the first frame; otherwise another "late" would be added
        // in each Update. The new component wakes inside the hook but gets no Update or LateUpdate
        // in that frame, since it has not started.
        if (hook == "Update" && Time::frameCount == 0) self.entity().addComponent<Recorder>("late");
    };
    EXPECT_EQ(frame(), (Lines{"a.Start", "a.FixedUpdate", "a.Update", "late.Awake", "a.LateUpdate"}));
    EXPECT_EQ(frame(), (Lines{"late.Start", "a.FixedUpdate", "late.FixedUpdate", "a.Update", "late.Update",
                              "a.LateUpdate", "late.LateUpdate"}));
}

// ---- hook lists edited while they are walked ------------------------------------

TEST_F(WorldTest, HookWalkSurvivesComponentsAddedAndDestroyedFromAHook) {
    Entity& e = world.createEntity("E");
    Recorder& a = e.addComponent<Recorder>("a");
    Recorder& b = e.addComponent<Recorder>("b");
    Recorder& c = e.addComponent<Recorder>("c");
    frame();
    // Handles are taken while both components are alive, because a plain reference cannot tell
    // afterwards whether its object is gone.
    const Ref<Component> bRef(&b), cRef(&c);
    a.onHook = [&b, &c](Recorder& self, std::string_view hook) {
        if (hook != "Update" || Time::frameCount != 1) return;
        self.entity().addComponent<Recorder>("d");
        // The walk is standing on a when b, the next entry, disappears. b's OnDestroy runs inside
        // this call, so its line comes before c.Update, and b has no Update line.
        self.world().destroyImmediate(b);  // later in the walk: skipped from now on
        self.world().destroy(c);           // deferred: still runs this frame
    };
    EXPECT_EQ(frame(), (Lines{"a.FixedUpdate", "b.FixedUpdate", "c.FixedUpdate", "a.Update", "d.Awake",
                              "b.OnDestroy", "c.Update", "a.LateUpdate", "c.LateUpdate", "c.OnDestroy"}));
    EXPECT_FALSE(bRef);
    EXPECT_FALSE(cRef);
    // Only a and d remain: b left during the walk and c at the end of the frame.
    EXPECT_EQ(e.components().size(), 2u);
    EXPECT_EQ(frame(), (Lines{"d.Start", "a.FixedUpdate", "d.FixedUpdate", "a.Update", "d.Update", "a.LateUpdate",
                              "d.LateUpdate"}));
}

TEST_F(WorldTest, ComponentsSwitchedOffByAnEarlierHookAreSkippedForTheRestOfTheFrame) {
    Entity& e = world.createEntity("E");
    Entity& holder = world.createEntity("Holder");
    Entity& deep = world.createEntity("Deep");
    deep.setParent(&holder);
    Recorder& a = e.addComponent<Recorder>("a");
    Recorder& b = e.addComponent<Recorder>("b");
    deep.addComponent<Recorder>("c");
    frame();
    // In frame 1 the hook switches b and c off, after their FixedUpdate but before their Update.
    // In frame 2 it switches them on at the same point, so they miss that frame's FixedUpdate and
    // run from Update on. No Start line appears, since both started in the first frame.
    a.onHook = [&b, &holder](Recorder&, std::string_view hook) {
        if (hook != "Update") return;
        b.setEnabled(Time::frameCount != 1);
        holder.setActive(Time::frameCount != 1);  // c's entity goes with its parent
    };
    EXPECT_EQ(frame(), (Lines{"a.FixedUpdate", "b.FixedUpdate", "c.FixedUpdate", "a.Update", "a.LateUpdate"}));
    EXPECT_EQ(frame(), (Lines{"a.FixedUpdate", "a.Update", "b.Update", "c.Update", "a.LateUpdate", "b.LateUpdate",
                              "c.LateUpdate"}));
}

TEST_F(WorldTest, PausedHooksAreSkippedUntilResumedAndTheOthersRunOn) {
    Entity& e = world.createEntity("E");
    Recorder& a = e.addComponent<Recorder>("a");
    Recorder& b = e.addComponent<Recorder>("b");
    // Paused before its start: it starts, and only its other hooks run.
    b.pauseHooks(eng::kHookUpdate | eng::kHookLateUpdate);
    EXPECT_EQ(frame(), (Lines{"a.Start", "b.Start", "a.FixedUpdate", "b.FixedUpdate", "a.Update", "a.LateUpdate"}));
    EXPECT_TRUE(b.hooksPaused(eng::kHookUpdate));

    // Resumed from an earlier hook of the frame: its lists have not been
    // walked to the end yet, so it runs in this frame's walks (after a).
    a.onHook = [&b](Recorder&, std::string_view hook) {
        if (hook == "FixedUpdate" && Time::frameCount == 1) b.resumeHooks(eng::kHookUpdate | eng::kHookLateUpdate);
        // Paused by a hook during the walk that reaches it later: skipped at once.
        if (hook == "Update" && Time::frameCount == 2) b.pauseHooks(eng::kHookUpdate | eng::kHookFixedUpdate);
    };
    EXPECT_EQ(frame(), (Lines{"a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update", "a.LateUpdate",
                              "b.LateUpdate"}));
    // b's FixedUpdate had already run when a paused it, so that line is still there. Its
    // LateUpdate was not paused and runs as well.
    EXPECT_EQ(frame(), (Lines{"a.FixedUpdate", "b.FixedUpdate", "a.Update", "a.LateUpdate", "b.LateUpdate"}));
    a.onHook = nullptr;

    // Pausing and resuming again in one frame lists it once; a disabled
    // component stays silent whatever it resumed; a destroyed one is dropped.
    b.resumeHooks(eng::kHookUpdate);
    b.pauseHooks(eng::kHookUpdate);
    b.resumeHooks(eng::kHookUpdate);
    b.resumeHooks(eng::kHookUpdate);
    // FixedUpdate has been paused since the frame before and was not resumed, so b shows only
    // Update, once, and LateUpdate.
    EXPECT_EQ(frame(), (Lines{"a.FixedUpdate", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
    b.setEnabled(false);
    b.resumeHooks(eng::kHookFixedUpdate);
    EXPECT_EQ(frame(), (Lines{"a.FixedUpdate", "a.Update", "a.LateUpdate"}));
    // The resume made while b was disabled was remembered, so enabling it brings back all three
    // hooks.
    b.setEnabled(true);
    EXPECT_EQ(frame(), (Lines{"a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update", "a.LateUpdate",
                              "b.LateUpdate"}));
    b.pauseHooks(eng::kHookUpdate);
    world.destroyImmediate(b);
    // The call goes through a reference to a destroyed component. That works only because its
    // memory is kept until the end of a frame, and none has ended since.
    b.resumeHooks(eng::kHookUpdate);  // on a destroyed component: lists nothing
    EXPECT_EQ(frame(), (Lines{"a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

// Enough components to spread each hook list over several 64-entry words of
// live bits: pausing, resuming and destroying from a hook, and the compaction
// at the end of the frame, keep the walk in order across word boundaries.
TEST_F(WorldTest, HookWalkOverManyComponentsKeepsOrderThroughPausesAndDestroys) {
    Entity& e = world.createEntity("E");
    std::vector<Recorder*> r;
    // The pointers are used after many more components have been added, so the test relies on
    // components keeping their address as the entity grows.
    for (int i = 0; i < 150; ++i) r.push_back(&e.addComponent<Recorder>(std::to_string(i)));
    frame();
    // Pauses 0, 3, 6 and so on, 50 of the 150, which leaves gaps in all three words. 129 is one of
    // them (3 * 43) and sits in the word covering 128 to 191.
    for (int i = 0; i < 150; i += 3) r[static_cast<size_t>(i)]->pauseHooks(eng::kHookUpdate);
    r[10]->onHook = [&r](Recorder&, std::string_view hook) {
        if (hook != "Update" || Time::frameCount != 1) return;
        r[129]->resumeHooks(eng::kHookUpdate);  // two words on: runs in this walk
        r[70]->pauseHooks(eng::kHookUpdate);    // next word: skipped at once
        // 64 is the first entry of the second word and is still due in this walk. 63 is a multiple
        // of three, so it is destroyed while paused. Neither may appear again.
        r[64]->world().destroyImmediate(*r[64]);
        r[63]->world().destroyImmediate(*r[63]);  // the last bit of the first word
    };
    // The dot in the suffix matters: "5.FixedUpdate" ends with "Update" but not with ".Update".
    const auto updates = [](const Lines& lines) {
        Lines out;
        for (const std::string& l : lines)
            if (l.ends_with(".Update")) out.push_back(l);
        return out;
    };
    Lines expected;
    // Of the 150, 100 are not multiples of three; adding 129 and taking out 70 and 64 leaves 99
    // lines. 63 was paused anyway, so naming it changes nothing.
    for (int i = 0; i < 150; ++i)
        if ((i % 3 != 0 || i == 129) && i != 70 && i != 64 && i != 63) expected.push_back(std::to_string(i) + ".Update");
    EXPECT_EQ(updates(frame()), expected);
    EXPECT_EQ(updates(frame()), expected);  // the same after the lists were compacted
    // Resuming after compaction must put the component back in its old place, at the front, and
    // not at the end of the list.
    r[0]->resumeHooks(eng::kHookUpdate);
    expected.insert(expected.begin(), "0.Update");
    EXPECT_EQ(updates(frame()), expected);
}

// ---- destruction ------------------------------------------------------------------

TEST_F(WorldTest, HooksPausedUntilMovedResumeWithAnyChangeOfTheEntitysPlacement) {
    Entity& parent = world.createEntity("Parent");
    Entity& e = world.createEntity("E");
    e.setParent(&parent);
    Recorder& r = e.addComponent<Recorder>("r");
    frame();
    const Lines all{"r.FixedUpdate", "r.Update", "r.LateUpdate"};
    struct Case {
        const char* name;
        std::function<void()> move;
    };
    // The moves are made twice each, so they must change something both times. Re-parenting
    // toggles between no parent and parent, which also leaves e under its parent again. The
    // parent's turn relies on e still being its child, so it comes before that case.
    const Case moves[] = {
        {"own move", [&] { e.setLocalPosition(e.localPosition() + Vec3(1, 0, 0)); }},
        {"parent's turn", [&] { parent.setLocalRotation(eng::quatFromEuler({0, 10, 0}) * parent.localRotation()); }},
        {"re-parenting", [&] { e.setParent(e.parent() ? nullptr : &parent); }},
    };
    for (const Case& m : moves) {
        SCOPED_TRACE(m.name);
        r.pauseHooksUntilMoved(eng::kHookFixedUpdate | eng::kHookUpdate);
        EXPECT_EQ(frame(), (Lines{"r.LateUpdate"}));
        e.setLocalPosition(e.localPosition());  // the same placement: not a move
        EXPECT_EQ(frame(), (Lines{"r.LateUpdate"}));
        m.move();
        EXPECT_EQ(frame(), all);
        m.move();  // resumed already: nothing further to do
        EXPECT_EQ(frame(), all);
    }
    // Resumed by hand, a later move changes nothing; a plain pause ignores moves.
    r.pauseHooksUntilMoved(eng::kHookUpdate);
    r.resumeHooks(eng::kHookUpdate);
    r.pauseHooks(eng::kHookUpdate);
    e.setLocalPosition(e.localPosition() + Vec3(0, 1, 0));
    EXPECT_EQ(frame(), (Lines{"r.FixedUpdate", "r.LateUpdate"}));
}

TEST_F(WorldTest, DeferredDestroyWaitsForTheFrameEndThenTakesTheWholeHierarchy) {
    Entity& root = world.createEntity("Root");
    root.addComponent<Recorder>("root");
    Entity& child = world.createEntity("Child");
    child.setParent(&root);
    Recorder& childRec = child.addComponent<Recorder>("child");
    frame();
    const Ref<Entity> rootRef(&root), childRef(&child);
    const Ref<Recorder> childRecRef(&childRec);

    world.destroy(root);
    world.destroy(root);  // asking twice is the same as once
    // The component is asked for by itself although its entity goes with root. Its OnDestroy must
    // still run once, and it is expected ahead of root's.
    world.destroy(childRec);
    // Until the frame ends, handles still resolve and lookups by path still find the entities.
    EXPECT_TRUE(rootRef);
    EXPECT_EQ(world.findEntity("Root/Child"), &child);
    EXPECT_EQ(frame(), (Lines{"root.FixedUpdate", "child.FixedUpdate", "root.Update", "child.Update",
                              "root.LateUpdate", "child.LateUpdate", "child.OnDestroy", "root.OnDestroy"}));
    EXPECT_FALSE(rootRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(childRecRef);
    EXPECT_TRUE(world.roots().empty());
    EXPECT_EQ(world.entityCount(), 0u);
    EXPECT_EQ(world.componentCount(), 0u);
}

TEST_F(WorldTest, ImmediateDestroyFromOwnHookNullsHandlesAtOnceAndStaysSafe) {
    Entity& doomed = world.createEntity("Doomed");
    Recorder& self = doomed.addComponent<Recorder>("self");
    Entity& kid = world.createEntity("Kid");
    kid.setParent(&doomed);
    kid.addComponent<Recorder>("kid");
    Entity& other = world.createEntity("Other");
    other.addComponent<Recorder>("other");
    frame();
    const Ref<Entity> doomedRef(&doomed), kidRef(&kid);
    // The handles are captured by value, so the hook holds its own copies and sees them turn null
    // as soon as destroyImmediate returns.
    self.onHook = [doomedRef, kidRef](Recorder& me, std::string_view hook) {
        if (hook != "Update") return;
        me.world().destroyImmediate(me.entity());
        // The component's memory lives until the frame ends, so reading it is fine.
        logLine(me.label + (doomedRef || kidRef ? " still reachable" : " unreachable"));
        logLine(me.world().findEntity("Doomed") ? "found" : "not found");
    };
    // The walk goes on after its current entity has been destroyed: kid, next in line, gets only
    // its OnDestroy, and other still has its turn.
    EXPECT_EQ(frame(), (Lines{"self.FixedUpdate", "kid.FixedUpdate", "other.FixedUpdate", "self.Update",
                              "self.OnDestroy", "kid.OnDestroy", "self unreachable", "not found", "other.Update",
                              "other.LateUpdate"}));
    EXPECT_EQ(world.roots(), (std::vector<Entity*>{&other}));
    EXPECT_EQ(frame(), (Lines{"other.FixedUpdate", "other.Update", "other.LateUpdate"}));
}

TEST_F(WorldTest, DestroyingASiblingFromADestructionHookDoesNotRunItsHookTwice) {
    Entity& e = world.createEntity("E");
    Recorder& first = e.addComponent<Recorder>("first");
    Recorder& second = e.addComponent<Recorder>("second");
    // By the time second's hook runs, first has had its OnDestroy but the hierarchy is still being
    // taken down. Destroying first again must do nothing.
    second.onHook = [&first](Recorder& self, std::string_view hook) {
        if (hook == "OnDestroy") self.world().destroyImmediate(first);
    };
    world.destroyImmediate(e);
    // Skips the two Awake lines logged when the components were added.
    EXPECT_EQ(hookLogSince(2), (Lines{"first.OnDestroy", "second.OnDestroy"}));
    EXPECT_EQ(world.componentCount(), 0u);
}

TEST_F(WorldTest, ShutdownRunsDestructionHooksOnlyForWokenComponents) {
    world.createEntity("Live").addComponent<Recorder>("live");
    Entity& asleep = world.createEntity("Asleep");
    // Done before the recorder is added, so that component is never woken, and a component without
    // an Awake gets no OnDestroy either.
    asleep.setActive(false);
    asleep.addComponent<Recorder>("asleep");
    hookLog().clear();
    world.shutdown();
    EXPECT_EQ(hookLog(), (Lines{"live.OnDestroy"}));
    EXPECT_EQ(world.entityCount(), 0u);
}

// ---- handles ------------------------------------------------------------------------

TEST_F(WorldTest, HandlesGoNullAndNeverResolveToAnObjectInTheSameSlot) {
    Entity& a = world.createEntity("A");
    Quiet& q = a.addComponent<Quiet>();
    const Ref<Entity> entityRef(&a);
    const Ref<Quiet> quietRef(&q);
    // A handle to a derived type converts to one of its base type, and the converted handle has to
    // go null together with the original.
    const Ref<Component> baseRef = quietRef;
    EXPECT_EQ(entityRef.get(), &a);
    EXPECT_EQ(baseRef.get(), &q);
    EXPECT_FALSE(Ref<Entity>());
    EXPECT_FALSE(Ref<Entity>(nullptr));

    world.destroyImmediate(a);
    EXPECT_FALSE(entityRef);
    EXPECT_TRUE(quietRef == nullptr);
    EXPECT_FALSE(baseRef);
    // Destroyed objects keep their memory until a frame ends, so one is run before new objects are
    // expected in the same slots.
    frame();

    Entity& b = world.createEntity("B");  // reuses the freed slots
    Quiet& q2 = b.addComponent<Quiet>();
    // The equal index is the point of the test: index alone cannot tell the old object from the
    // new one, so a handle must check more than its slot.
    EXPECT_EQ(b.slotIndex(), entityRef.index());
    EXPECT_EQ(q2.slotIndex(), quietRef.index());
    EXPECT_FALSE(entityRef);
    EXPECT_FALSE(quietRef);
    EXPECT_EQ(Ref<Entity>(&b).get(), &b);
    EXPECT_FALSE(Ref<Entity>(&b).sameTarget(entityRef));
}

// Uses no fixture, which would bring a world of its own. The two worlds here live one after the
// other, and the handle outlives the first.
TEST(WorldHandleTest, HandleFromAnEarlierWorldIsNullInALaterOne) {
    Ref<Entity> old;
    {
        World first;
        old = Ref<Entity>(&first.createEntity("A"));
        EXPECT_TRUE(old);
    }
    World second;
    Entity& fresh = second.createEntity("A");
    // Both worlds give their first entity the same slot, so a handle that compared only slots, or
    // counted from the start again in each world, could resolve to the wrong entity.
    EXPECT_EQ(fresh.slotIndex(), old.index());
    EXPECT_FALSE(old);
}

// ---- hierarchy and transforms --------------------------------------------------------

TEST_F(WorldTest, ReparentingKeepsWorldPlacementOrLocalPlacementAsAsked) {
    Entity& parent = world.createEntity("Parent");
    parent.setLocalPosition({10, 0, 0});
    parent.setLocalEulerAngles({0, 90, 0});
    parent.setLocalScale({2, 2, 2});
    expectNear(parent.forward(), {1, 0, 0});  // a heading of 90 degrees points along +x

    Entity& kept = world.createEntity("Kept");
    kept.setLocalPosition({0, 0, 1});
    // By default the world placement is kept and the local one recomputed: under a parent scaled
    // by 2, a world scale of 1 becomes a local scale of 0.5.
    kept.setParent(&parent);
    expectNear(kept.position(), {0, 0, 1});
    expectNear(kept.forward(), {0, 0, 1});
    expectNear(kept.lossyScale(), {1, 1, 1});
    expectNear(kept.localScale(), {0.5f, 0.5f, 0.5f});

    Entity& local = world.createEntity("Local");
    local.setLocalPosition({0, 0, 1});
    local.setParent(&parent, false);
    expectNear(local.localPosition(), {0, 0, 1});
    // The local offset (0, 0, 1) is scaled by 2 to (0, 0, 2), turned by 90 degrees to (2, 0, 0)
    // and added to (10, 0, 0).
    expectNear(local.position(), {12, 0, 0});  // parent position + rotated, scaled offset
    expectNear(parent.inverseTransformPoint(parent.transformPoint({1, 2, 3})), {1, 2, 3});

    local.setPosition({5, 5, 5});
    expectNear(local.position(), {5, 5, 5});

    EXPECT_EQ(world.roots(), (std::vector<Entity*>{&parent}));
    EXPECT_EQ(local.path(), "Parent/Local");
    local.setParent(nullptr);
    expectNear(local.position(), {5, 5, 5});
    // An entity that becomes a root again joins at the end of the list.
    EXPECT_EQ(world.roots(), (std::vector<Entity*>{&parent, &local}));

    parent.setParent(&kept);  // would make a cycle: refused
    EXPECT_EQ(parent.parent(), nullptr);
    EXPECT_EQ(kept.parent(), &parent);
}

TEST_F(WorldTest, ReparentingUnderAnInactiveParentSilencesAndStopsTheChild) {
    Entity& off = world.createEntity("Off");
    off.setActive(false);
    Entity& e = world.createEntity("E");
    Recorder& r = e.addComponent<Recorder>("e");
    // The id is kept because the task is stopped by the world, not by this test, and asking by id
    // is how that is seen.
    const eng::TaskId task = r.startCoroutine(logEveryFrame("task"));
    frame();
    e.setParent(&off);
    EXPECT_FALSE(e.activeInHierarchy());
    EXPECT_TRUE(e.activeSelf());
    EXPECT_FALSE(world.tasks().running(task));
    EXPECT_TRUE(frame().empty());
    e.setParent(nullptr);
    // The component picks up where it was, without a second Start. The task does not come back: no
    // "task.resumed" line appears.
    EXPECT_EQ(frame(), (Lines{"e.FixedUpdate", "e.Update", "e.LateUpdate"}));
}

// ---- queries -------------------------------------------------------------------------------

TEST_F(WorldTest, FindersSeeActiveEntitiesOnlyUnlessAskedAndSkipDestroyedOnes) {
    Entity& a = world.createEntity("A");
    Recorder& first = a.addComponent<Recorder>("first");
    Entity& b = world.createEntity("B");
    LoudRecorder& loud = b.addComponent<LoudRecorder>("loud");
    Entity& kid = world.createEntity("Kid");
    kid.setParent(&b);
    kid.setTag("Ghost");
    Entity& hidden = world.createEntity("Hidden");
    Recorder& asleep = hidden.addComponent<Recorder>("asleep");
    hidden.setActive(false);

    EXPECT_EQ(world.findObjectOfType<Recorder>(), &first);
    EXPECT_EQ(world.findObjectOfType<LoudRecorder>(), &loud);
    EXPECT_EQ(world.findObjectOfType<FieldBag>(), nullptr);
    std::vector<Recorder*> all;
    world.findObjectsOfType(all);
    EXPECT_EQ(all, (std::vector<Recorder*>{&first, &loud}));
    // The same vector is passed again and must hold three entries, not five, so the search
    // replaces what was in it.
    world.findObjectsOfType(all, true);
    EXPECT_EQ(all, (std::vector<Recorder*>{&first, &loud, &asleep}));

    EXPECT_EQ(world.findEntity("B/Kid"), &kid);
    EXPECT_EQ(world.findEntity("B/Nobody"), nullptr);
    EXPECT_EQ(world.findEntity("Hidden"), nullptr);
    EXPECT_EQ(world.findWithTag("Ghost"), &kid);
    EXPECT_EQ(b.getComponentInChildren<Recorder>(), &loud);
    // Kid has no component of its own, so the search has to climb to B.
    EXPECT_EQ(kid.getComponentInParent<LoudRecorder>(), &loud);

    world.destroyImmediate(first);
    EXPECT_EQ(world.findObjectOfType<Recorder>(), &loud);
    // Switching B off hides its child from the world's searches as well, although Kid itself was
    // not touched.
    b.setActive(false);
    EXPECT_EQ(world.findObjectOfType<Recorder>(), nullptr);
    EXPECT_EQ(world.findEntity("B/Kid"), nullptr);
    EXPECT_EQ(world.findWithTag("Ghost"), nullptr);
    EXPECT_EQ(b.find("Kid"), &kid);  // a direct child lookup sees inactive children
}

// ---- scenes -------------------------------------------------------------------------------

TEST_F(WorldTest, SceneReloadRebuildsTheSceneAndKeepsEntitiesMarkedToSurvive) {
    FixtureAssets assets;
    world.setSceneList({"scenes/reload.json"});
    world.loadSceneNow(0);
    EXPECT_EQ(hookLog(), (Lines{"level.OnValidate", "level.Awake"}));
    Entity& keeper = world.createEntity("Keeper");
    Recorder& keeperRec = keeper.addComponent<Recorder>("keeper");
    Entity& keeperKid = world.createEntity("KeeperKid");
    keeperKid.setParent(&keeper);
    world.dontDestroyOnLoad(keeperKid);  // marks the whole root
    const eng::TaskId keeperTask = keeperRec.startCoroutine(logEveryFrame("keeperTask"));
    frame();

    const Ref<Entity> oldLevel(world.findEntity("Level"));
    const Ref<Entity> oldGhost(world.findWithTag("Ghost"));
    const Ref<Entity> keeperRef(&keeper), keeperKidRef(&keeperKid);
    ASSERT_TRUE(oldLevel);
    // Only queues the load. It takes place after the last LateUpdate of the frame: the old level
    // is destroyed first, then the new one is built, validated and woken.
    world.loadScene(0);
    EXPECT_TRUE(oldLevel);  // nothing happens before the frame ends
    EXPECT_EQ(frame(), (Lines{"level.FixedUpdate", "keeper.FixedUpdate", "level.Update", "keeper.Update",
                              "keeperTask.resumed", "level.LateUpdate", "keeper.LateUpdate", "level.OnDestroy",
                              "level.OnValidate", "level.Awake"}));
    EXPECT_FALSE(oldLevel);
    EXPECT_FALSE(oldGhost);
    EXPECT_TRUE(keeperRef);
    EXPECT_TRUE(keeperKidRef);
    EXPECT_TRUE(world.tasks().running(keeperTask));
    Entity* newLevel = world.findEntity("Level");
    ASSERT_NE(newLevel, nullptr);
    EXPECT_NE(world.findWithTag("Ghost"), nullptr);
    // The survivor keeps its place and the rebuilt level comes after it.
    EXPECT_EQ(world.roots(), (std::vector<Entity*>{&keeper, newLevel}));
    EXPECT_EQ(world.currentSceneIndex(), 0);
    EXPECT_EQ(frame()[0], "level.Start");

    // The scene list has a single entry, so 3 is out of range and is reported by an exception.
    EXPECT_THROW(world.loadSceneNow(3), eng::DataError);
}

// ---- time -------------------------------------------------------------------------------------

TEST_F(WorldTest, FixedStepsFollowTheAccumulatorFrameByFrame) {
    Recorder& r = world.createEntity("E").addComponent<Recorder>("r");
    int steps = 0;
    r.onHook = [&steps](Recorder&, std::string_view hook) {
        if (hook == "FixedUpdate") {
            ++steps;
            EXPECT_TRUE(Time::inFixedStep);
            // During a step, deltaTime stands for the step's length. Code shared by both hooks can
            // therefore read the same variable, and Update sees the frame's own time again.
            EXPECT_EQ(Time::deltaTime, Time::fixedDeltaTime);
        } else if (hook == "Update") {
            EXPECT_FALSE(Time::inFixedStep);
            EXPECT_EQ(Time::deltaTime, 1.0f / 60.0f);
        }
    };
    // 60 frames a second against 50 steps a second: five steps every six frames.
    std::vector<int> perFrame;
    for (int f = 0; f < 12; ++f) {
        steps = 0;
        world.runFrame(1.0f / 60.0f);
        perFrame.push_back(steps);
    }
    // Time carried over, in thousandths of a second: 16.7 gives no step; 33.3 gives one and leaves
    // 13.3; then 30, 26.7, 23.3 and 20 give one each, and nothing is left. Frame seven begins the
    // same pattern again.
    EXPECT_EQ(perFrame, (std::vector<int>{0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1}));
}

struct FixedCase {
    const char* name;
    float frameTime;
    float timeScale;
    int frames;
    int steps;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of FixedCase.
// Without it a failure would show the struct as raw bytes.
void PrintTo(const FixedCase& c, std::ostream* os) {
    *os << c.frames << " frames of " << c.frameTime << " s, time scale " << c.timeScale;
}

class WorldFixedStepTest : public WorldTest, public testing::WithParamInterface<FixedCase> {};

TEST_P(WorldFixedStepTest, TotalStepsMatchScaledTime) {
    const FixedCase c = GetParam();
    // The scale has to be set before the first frame, so that the accumulator receives scaled time
    // from the start.
    Time::timeScale = c.timeScale;
    world.addSystem<StepSystem>();
    for (int f = 0; f < c.frames; ++f) world.runFrame(c.frameTime);
    int steps = 0;
    for (const auto& line : hookLog()) steps += line == "system.fixedStep";
    EXPECT_EQ(steps, c.steps);
}

// The totals are frames * frame time * scale / 0.02: 600 frames of 1/60 s make 10 s, or 500 steps,
// and ten frames of 0.02 s at double scale make 0.4 s, or 20 steps. The hitch alone departs from
// this, since 1 s would be 50 steps without the bound.
INSTANTIATE_TEST_SUITE_P(
    WorldFixedStep, WorldFixedStepTest,
    testing::Values(FixedCase{"TenSecondsAt60Fps", 1.0f / 60.0f, 1, 600, 500},
                    FixedCase{"FramesOfOneStep", 0.02f, 1, 10, 10}, FixedCase{"FramesOfHalfAStep", 0.01f, 1, 10, 5},
                    FixedCase{"DoubleTimeScale", 0.02f, 2, 10, 20}, FixedCase{"ZeroTimeScale", 0.02f, 0, 10, 0},
                    // a 1 s hitch runs the bounded steps, then the backlog is dropped
                    FixedCase{"OneSecondHitch", 1.0f, 1, 1, World::kMaxFixedStepsPerFrame}),
    gstest::CaseName{});

TEST_F(WorldTest, AfterALongFrameTheBacklogIsNotCaughtUp) {
    world.addSystem<StepSystem>();
    world.runFrame(1.0f);
    // A single step shows that nothing was carried over from the long frame; any time left in the
    // accumulator would add more.
    EXPECT_EQ(frame(kStep), (Lines{"system.fixedStep", "system.afterTasks", "system.render"}));
}

TEST_F(WorldTest, ApplicationPauseReachesActiveWokenComponentsOncePerChange) {
    world.createEntity("Live").addComponent<Recorder>("live");
    Entity& asleep = world.createEntity("Asleep");
    asleep.setActive(false);
    asleep.addComponent<Recorder>("asleep");
    // This one is woken first and disabled afterwards, so it shows that being awake is not enough:
    // a disabled component gets no pause hook.
    world.createEntity("Off").addComponent<Recorder>("off").setEnabled(false);
    hookLog().clear();

    // The world starts out running, so this repeats the current state and sends nothing, as does
    // the second pause below. Four calls therefore give just two lines.
    world.sendApplicationPause(false);  // already running: no change
    world.sendApplicationPause(true);
    world.sendApplicationPause(true);
    EXPECT_TRUE(world.paused());
    world.sendApplicationPause(false);
    EXPECT_FALSE(world.paused());
    EXPECT_EQ(hookLog(), (Lines{"live.Pause", "live.Resume"}));
}

}  // namespace
}  // namespace gstest
