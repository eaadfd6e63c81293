#include "platform/scene/event.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "common/scene_fixture.h"
#include "common/test_components.h"

namespace gstest {
namespace {

using Lines = std::vector<std::string>;

Lines g_calls;

struct Listener {
    std::string name;
    eng::Event<int>* event = nullptr;
    Listener* other = nullptr;  // the listener this one adds or removes, in the cases that do

    void Note(int v) { g_calls.push_back(name + ":" + std::to_string(v)); }
    void RemoveSelf(int v) {
        Note(v);
        event->remove<&Listener::RemoveSelf>(this);
    }
    void AddOther(int v) {
        Note(v);
        event->add<&Listener::Note>(other);
    }
    void RemoveOther(int v) {
        Note(v);
        event->remove<&Listener::Note>(other);
    }
    // Raises again, one level deeper, until the value reaches zero.
    void RaiseDeeper(int v) {
        Note(v);
        if (v > 0) event->raise(v - 1);
    }
};

void freeHandler(int v) { g_calls.push_back("free:" + std::to_string(v)); }

class EventTest : public testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    eng::Event<int> event;
    Listener a{"a", &event}, b{"b", &event}, c{"c", &event};
};

TEST_F(EventTest, HandlersRunInTheOrderAddedOncePerEntry) {
    event.raise(0);  // nobody listening: nothing happens
    event.add<&Listener::Note>(&a);
    event.add<&freeHandler>();
    event.add<&Listener::Note>(&b);
    event.add<&Listener::Note>(&a);
    EXPECT_EQ(event.count(), 4u);
    event.raise(1);
    EXPECT_EQ(g_calls, (Lines{"a:1", "free:1", "b:1", "a:1"}));
}

TEST_F(EventTest, RemoveTakesTheMostRecentMatchingEntryAndIgnoresAbsentOnes) {
    event.add<&Listener::Note>(&a);
    event.add<&Listener::Note>(&b);
    event.add<&Listener::Note>(&a);
    event.remove<&Listener::Note>(&a);  // the second a, so a still runs before b
    event.remove<&Listener::Note>(&c);
    event.remove<&Listener::RemoveSelf>(&b);  // same receiver, other operation: not a match
    event.remove<&freeHandler>();
    event.raise(1);
    EXPECT_EQ(g_calls, (Lines{"a:1", "b:1"}));
    event.remove<&Listener::Note>(&a);
    event.remove<&Listener::Note>(&b);
    EXPECT_TRUE(event.empty());
}

TEST_F(EventTest, RaiseUsesTheListAsItStoodWhenItBegan) {
    struct Step {
        int value;
        Lines calls;
    };
    auto run = [&](eng::Event<int>& ev, std::vector<Step> steps) {
        for (const Step& s : steps) {
            g_calls.clear();
            ev.raise(s.value);
            EXPECT_EQ(g_calls, s.calls) << "raise " << s.value;
        }
    };

    // A handler added during a raise runs from the next raise on.
    eng::Event<int> adding;
    Listener adder{"adder", &adding, &c};
    adding.add<&Listener::AddOther>(&adder);
    run(adding, {{1, {"adder:1"}}, {2, {"adder:2", "c:2"}}});

    // A handler removed during a raise still runs in that raise, then no more.
    eng::Event<int> removing;
    Listener remover{"remover", &removing, &c};
    removing.add<&Listener::RemoveOther>(&remover);
    removing.add<&Listener::Note>(&c);
    run(removing, {{1, {"remover:1", "c:1"}}, {2, {"remover:2"}}});

    // A handler that unsubscribes itself finishes its call; the rest still run.
    eng::Event<int> leaving;
    Listener leaver{"leaver", &leaving};
    leaving.add<&Listener::RemoveSelf>(&leaver);
    leaving.add<&Listener::Note>(&a);
    run(leaving, {{1, {"leaver:1", "a:1"}}, {2, {"a:2"}}});
}

TEST_F(EventTest, NestedRaisesEachSeeTheirOwnList) {
    event.add<&Listener::RaiseDeeper>(&a);
    event.add<&Listener::Note>(&b);
    event.raise(2);
    EXPECT_EQ(g_calls, (Lines{"a:2", "a:1", "a:0", "b:0", "b:1", "b:2"}));
}

TEST_F(EventTest, NestedRaiseThatChangesTheListLeavesTheOuterRaiseIntact) {
    // Enough handlers that the nested raises' snapshots must grow the shared stack.
    std::vector<Listener> many(40);
    for (size_t i = 0; i < many.size(); ++i) {
        many[i].name = "m" + std::to_string(i);
        many[i].event = &event;
    }
    event.add<&Listener::RaiseDeeper>(&a);
    for (auto& m : many) event.add<&Listener::Note>(&m);
    a.other = &c;
    event.add<&Listener::AddOther>(&a);
    event.raise(3);
    // Each of the four levels called a, every m, then a's AddOther; the c entries
    // added by inner raises were not part of any raise already under way.
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "m0:0"), 1);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "m39:3"), 1);
    EXPECT_EQ(std::count_if(g_calls.begin(), g_calls.end(), [](const std::string& s) { return s[0] == 'c'; }), 0);
    EXPECT_EQ(g_calls.size(), 4u * (1 + 40 + 1));
    EXPECT_EQ(g_calls.back(), "a:3");
    EXPECT_EQ(event.count(), 1u + 40 + 1 + 4);
}

// ---------------------------------------------------------------------------
// Components that die without removing their handlers
// ---------------------------------------------------------------------------

// Static, as the game's hub is, so that it outlives every world of a test.
eng::Event<int> g_tick;

// Subscribes in Awake and, like a component whose author forgot, never removes itself.
class Forgetful : public eng::Component {
public:
    explicit Forgetful(std::string n) : name(std::move(n)) {}
    std::string name;
    std::function<void(Forgetful&, int)> onTick;  // acts from inside a raise

    void Awake() override { g_tick.add<&Forgetful::OnTick>(this); }
    void OnTick(int v) {
        g_calls.push_back(name + ":" + std::to_string(v));
        if (onTick) onTick(*this, v);
    }
};

class DeadReceiverTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        registerTestComponents();
        resetTestState();
        g_calls.clear();
        g_tick.clear();
    }
    void TearDown() override {
        SceneFixture::TearDown();
        g_tick.clear();
        resetTestState();
    }
    Forgetful& spawn(const std::string& name) { return world->createEntity(name).addComponent<Forgetful>(name); }
    FixtureAssets assets;  // the unload case rebuilds a fixture scene
};

TEST_F(DeadReceiverTest, ADestroyedComponentIsNeverCalledAndItsEntriesAreDropped) {
    struct Case {
        const char* what;
        std::function<void(Forgetful& doomed)> kill;
        Lines calls;  // of the raise after the kill
        size_t left;  // entries after that raise
    };
    const Case cases[] = {
        {"destroyed at once",
         [this](Forgetful& doomed) {
             world->destroyImmediate(doomed);
             step();  // its memory is released at the end of the frame
         },
         {"kept:1"},
         1},
        {"its entity destroyed at the end of the frame",
         [this](Forgetful& doomed) {
             world->destroy(doomed.entity());
             step();
         },
         {"kept:1"},
         1},
        {"its scene unloaded",
         [this](Forgetful&) {
             world->loadScene(0);
             step();
         },
         {"kept:1"},
         1},
        // The new world fills the old slot indices, so only the generation tells
        // the dead handles from live components.
        {"its world shut down and another made",
         [this](Forgetful&) {
             newWorld();
             world->createEntity("a").addComponent<Quiet>();
             world->createEntity("b").addComponent<Quiet>();
         },
         {},
         0},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        newWorld().setSceneList({"scenes/reload.json"});
        Forgetful& kept = spawn("kept");
        world->dontDestroyOnLoad(kept.entity());
        tc.kill(spawn("doomed"));
        EXPECT_EQ(g_tick.count(), 2u) << "a forgotten entry counts until a raise drops it";
        g_calls.clear();
        g_tick.raise(1);
        EXPECT_EQ(g_calls, tc.calls);
        EXPECT_EQ(g_tick.count(), tc.left);
        g_tick.clear();
    }
}

TEST_F(DeadReceiverTest, AComponentDestroyedByAnEarlierHandlerOfTheSameRaise) {
    struct Case {
        const char* what;
        std::function<void(Forgetful& victim)> act;  // by the first handler, in raise(1)
        Lines calls;
        size_t left;
    };
    const Case cases[] = {
        {"destroyed at once: skipped", [this](Forgetful& v) { world->destroyImmediate(v.entity()); },
         {"killer:1", "bystander:1"}, 2},
        {"queued for the end of the frame: still alive, still called", [this](Forgetful& v) { world->destroy(v); },
         {"killer:1", "victim:1", "bystander:1"}, 3},
        // The nested raise drops the entry; the outer one still skips its copy.
        {"destroyed at once, then the event raised again inside",
         [this](Forgetful& v) {
             world->destroyImmediate(v);
             g_tick.raise(2);
         },
         {"killer:1", "killer:2", "bystander:2", "bystander:1"}, 2},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        newWorld();
        Forgetful& killer = spawn("killer");
        Forgetful& victim = spawn("victim");
        spawn("bystander");
        killer.onTick = [&](Forgetful&, int v) {
            if (v == 1) tc.act(victim);
        };
        g_calls.clear();
        g_tick.raise(1);
        EXPECT_EQ(g_calls, tc.calls);
        EXPECT_EQ(g_tick.count(), tc.left);
        g_tick.clear();
    }
}

TEST_F(DeadReceiverTest, DroppingDeadEntriesAllocatesNothing) {
    if (!alloc_counter::available()) GTEST_SKIP() << "allocation counting is off in sanitizer builds";
    newWorld();
    std::vector<eng::Ref<Forgetful>> all;
    for (int i = 0; i < 8; ++i) all.emplace_back(&spawn("c" + std::to_string(i)));
    g_calls.reserve(64);  // the handlers' log is not what is measured
    g_tick.raise(1);      // the first raise sizes the snapshot
    for (size_t i = 1; i < all.size(); i += 2) world->destroyImmediate(*all[i]);
    step();
    g_calls.clear();

    alloc_counter::start();
    g_tick.raise(2);
    const size_t allocations = alloc_counter::stop();
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(g_calls, (Lines{"c0:2", "c2:2", "c4:2", "c6:2"}));
    EXPECT_EQ(g_tick.count(), 4u);
}

}  // namespace
}  // namespace gstest
