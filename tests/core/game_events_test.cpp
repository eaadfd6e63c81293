// The event hub: the order handlers run in, what a raise sees when handlers
// change the list under it, nested raises, the three level operations that read
// and change the progress record, that a scene reload leaves no handler of the
// old scene behind, and what happens to ghosts and screens destroyed while the
// hub's lists still name them.
#include "core/game_events.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/core_assets.h"
#include "common/scene_fixture.h"
#include "catching/ghost.h"
#include "common/test_components.h"
#include "core/save_load_manager.h"
#include "ui/level_completed.h"

namespace {

using gs::GameEvents;
using gs::LevelCompleted;
using gs::SaveLoadManager;

// Puts a blank between parts but none in front, so {"a1", "b1"} gives "a1 b1" and an empty trace
// gives "", which is what the case without handlers expects.
std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : " ") + p;
    return out;
}

// ---------------------------------------------------------------------------
// Hub rules, on the real OnLevelStarted list
// ---------------------------------------------------------------------------

// A handler that writes "<name><level>" to a shared trace and may then act
// from inside the raise.
struct Probe {
    std::string name;
    // Shared by the probes of a case, so that the trace shows their order relative to each other.
    // The probe does not own it.
    std::vector<std::string>* trace = nullptr;
    std::function<void(Probe&, int level)> onCall;

    void OnLevelStarted(int level) {
        // Logged before onCall runs, so whatever a nested raise writes comes after this probe's
        // own entry.
        trace->push_back(name + std::to_string(level));
        if (onCall) onCall(*this, level);
    }
    // The same receiver with another operation is another handler.
    void OnLevelStartedAgain(int level) { trace->push_back(name + "'" + std::to_string(level)); }
};

// A registration is the pair of member function and receiver, and unsubscribe() must name the same
// pair to find it. The probe has to stay alive for as long as the hub lists it.
void subscribe(Probe& p) { GameEvents::OnLevelStarted.add<&Probe::OnLevelStarted>(&p); }
void unsubscribe(Probe& p) { GameEvents::OnLevelStarted.remove<&Probe::OnLevelStarted>(&p); }

struct HubCase {
    const char* what;
    std::function<void(Probe& a, Probe& b, Probe& c)> setup;
    std::string firstRaise;   // trace of raise(1)
    std::string secondRaise;  // trace of raise(2)
};

TEST(GameEventsHub, HandlersFollowTheListAsItStoodWhenTheRaiseBegan) {
    const HubCase cases[] = {
        {"subscription order",
         [](Probe& a, Probe& b, Probe& c) {
             subscribe(c);
             subscribe(a);
             subscribe(b);
         },
         "c1 a1 b1", "c2 a2 b2"},
        {"no handler: nothing happens", [](Probe&, Probe&, Probe&) {}, "", ""},
        {"a handler added during a raise runs from the next raise",
         [](Probe& a, Probe& b, Probe& c) {
             // Capturing c by reference is fine because the probes live until both raises are
             // done. The level check keeps raise(2) from registering c a second time.
             a.onCall = [&c](Probe&, int level) {
                 if (level == 1) subscribe(c);
             };
             subscribe(a);
             subscribe(b);
         },
         "a1 b1", "a2 b2 c2"},
        {"a handler removed by another during a raise still runs in it",
         [](Probe& a, Probe& b, Probe&) {
             // The list is a, b when raise(1) begins. Removing b while a is being called does not
             // stop b1, and the change shows from raise(2) on.
             a.onCall = [&b](Probe&, int level) {
                 if (level == 1) unsubscribe(b);
             };
             subscribe(a);
             subscribe(b);
         },
         "a1 b1", "a2"},
        {"a handler that removes itself runs to the end of that raise",
         [](Probe& a, Probe& b, Probe&) {
             // The probe removes its own entry while it is being called. If the raise walked the
             // live list, b could slide into the freed place and be skipped; the expected b1 rules
             // that out.
             a.onCall = [](Probe& self, int level) {
                 if (level == 1) unsubscribe(self);
             };
             subscribe(a);
             subscribe(b);
         },
         "a1 b1", "b2"},
        {"a duplicate registration is called twice",
         [](Probe& a, Probe&, Probe&) {
             subscribe(a);
             subscribe(a);
         },
         "a1 a1", "a2 a2"},
        {"one unsubscribe of a duplicate leaves one",
         [](Probe& a, Probe&, Probe&) {
             subscribe(a);
             subscribe(a);
             unsubscribe(a);
         },
         "a1", "a2"},
        {"unsubscribing takes the most recent registration",
         [](Probe& a, Probe& b, Probe&) {
             // The list becomes a, b, a. Dropping the last entry leaves a, b; dropping the first
             // would leave b, a and give "b1 a1", so the expected order tells the two apart.
             subscribe(a);
             subscribe(b);
             subscribe(a);
             unsubscribe(a);
         },
         "a1 b1", "a2 b2"},
        {"unsubscribing an absent pair changes nothing",
         [](Probe& a, Probe& b, Probe&) {
             subscribe(a);
             unsubscribe(b);
         },
         "a1", "a2"},
        {"the same receiver with another operation is another handler",
         [](Probe& a, Probe&, Probe&) {
             // Both entries name the same probe and differ only in the member function.
             // Unsubscribing OnLevelStarted therefore has to leave the other one, which writes the
             // quote mark into the trace.
             GameEvents::OnLevelStarted.add<&Probe::OnLevelStartedAgain>(&a);
             subscribe(a);
             unsubscribe(a);
         },
         "a'1", "a'2"},
        {"a nested raise runs to its end inside the outer one",
         [](Probe& a, Probe& b, Probe&) {
             a.onCall = [](Probe&, int level) {
                 // The check for level 1 also ends the recursion: the nested raise calls this
                 // handler again with 9, and without the check it would raise 9 forever.
                 if (level == 1) GameEvents::OnLevelStarted.raise(9);
             };
             subscribe(a);
             subscribe(b);
         },
         "a1 a9 b9 b1", "a2 b2"},
        // The nested raise sees the changed list; the outer one goes on with its own.
        {"a nested raise after a change does not disturb the outer raise",
         [](Probe& a, Probe& b, Probe& c) {
             // Traced for raise(1): a1 is written, b leaves and c joins, and the nested raise
             // walks a, c for "a9 c9", with a returning early at level 9. The outer raise then
             // resumes its own list a, b and writes b1.
             a.onCall = [&b, &c](Probe&, int level) {
                 if (level != 1) return;
                 unsubscribe(b);
                 subscribe(c);
                 GameEvents::OnLevelStarted.raise(9);
             };
             subscribe(a);
             subscribe(b);
         },
         "a1 a9 c9 b1", "a2 c2"},
    };
    for (const HubCase& tc : cases) {
        SCOPED_TRACE(tc.what);
        ASSERT_TRUE(GameEvents::OnLevelStarted.empty()) << "a handler leaked from an earlier case";
        std::vector<std::string> trace;
        // Fresh probes for each case, so no onCall carries over. The trace is declared before them
        // because they keep its address.
        Probe a{"a", &trace, {}}, b{"b", &trace, {}}, c{"c", &trace, {}};
        tc.setup(a, b, c);
        GameEvents::OnLevelStarted.raise(1);
        EXPECT_EQ(join(trace), tc.firstRaise);
        // Without this the second comparison would also hold the entries of raise(1).
        trace.clear();
        GameEvents::OnLevelStarted.raise(2);
        EXPECT_EQ(join(trace), tc.secondRaise);
        // The probes go out of scope at the end of this iteration while the hub's list lives on,
        // so their entries have to go first. The check at the top of the loop relies on this too.
        GameEvents::OnLevelStarted.clear();  // no world here: every handler is a probe of this case
    }
}

// ---------------------------------------------------------------------------
// The level operations and the progress record
// ---------------------------------------------------------------------------

// Writes what each level event carried and the record's level at that moment.
struct LevelListener {
    std::vector<std::string> calls;

    // Goes through the singleton, so a SaveLoadManager must exist whenever a listener is called;
    // the fixture creates one in SetUp. Reading it inside the handler shows whether the record
    // changed before or after the event went out.
    static int recordLevel() { return SaveLoadManager::Instance->GetPlayerData().currentLevel; }
    void OnStarted(int level) {
        calls.push_back("started(" + std::to_string(level) + ") record " + std::to_string(recordLevel()));
    }
    void OnCompleted(int level, int score) {
        calls.push_back("completed(" + std::to_string(level) + "," + std::to_string(score) + ") record " +
                        std::to_string(recordLevel()));
    }
    void OnFailed(int level, int score) {
        calls.push_back("failed(" + std::to_string(level) + "," + std::to_string(score) + ") record " +
                        std::to_string(recordLevel()));
    }
    void subscribe() {
        GameEvents::OnLevelStarted.add<&LevelListener::OnStarted>(this);
        GameEvents::OnLevelCompleted.add<&LevelListener::OnCompleted>(this);
        GameEvents::OnLevelFailed.add<&LevelListener::OnFailed>(this);
    }
    // Also called for a listener that was not subscribed. Removing an absent pair changes nothing,
    // as the hub cases above check.
    void unsubscribe() {
        GameEvents::OnLevelStarted.remove<&LevelListener::OnStarted>(this);
        GameEvents::OnLevelCompleted.remove<&LevelListener::OnCompleted>(this);
        GameEvents::OnLevelFailed.remove<&LevelListener::OnFailed>(this);
    }
};

class GameEventsInvoke : public gstest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        newWorld();
        store = &world->createEntity("SaveLoadManager").addComponent<SaveLoadManager>();
    }
    void TearDown() override {
        // The counter is static and outlives the world, so it is put back for the tests that
        // follow.
        LevelCompleted::ghostsCaught = 0;
        SceneFixture::TearDown();
    }
    SaveLoadManager* store = nullptr;
};

TEST_F(GameEventsInvoke, LevelOperationsReadTheRecordAndOnlyCompletionRaisesIt) {
    struct Case {
        const char* what;
        void (*invoke)();
        int times;
        bool listen;
        std::vector<std::string> calls;
        int levelAfter;
    };
    // Every case starts at level 3 with 4 ghosts caught.
    const Case cases[] = {
        {"start reports the level", &GameEvents::InvokeLevelStartedEvent, 1, true, {"started(3) record 3"}, 3},
        {"completion with no handler still raises the level", &GameEvents::InvokeLevelCompletedEvent, 1, false, {}, 4},
        {"completion passes the old level while the record holds the new one",
         &GameEvents::InvokeLevelCompletedEvent,
         1,
         true,
         {"completed(3,4) record 4"},
         4},
        {"two completions raise the level by two",
         &GameEvents::InvokeLevelCompletedEvent,
         2,
         true,
         {"completed(3,4) record 4", "completed(4,4) record 5"},
         5},
        {"failure leaves the record alone", &GameEvents::InvokeLevelFailedEvent, 1, true, {"failed(3,4) record 3"}, 3},
        {"failure with no handler leaves the record alone", &GameEvents::InvokeLevelFailedEvent, 1, false, {}, 3},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        // The cases share one world and one record, and a completion leaves the level at 4 or 5,
        // so both inputs are set again for each row.
        store->GetPlayerData().currentLevel = 3;
        LevelCompleted::ghostsCaught = 4;
        LevelListener listener;
        if (tc.listen) listener.subscribe();
        // With two completions the first passes 3 and leaves the record at 4, and the second
        // passes 4 and leaves it at 5. The score stays 4 in both because nothing here changes the
        // caught count in between.
        for (int i = 0; i < tc.times; ++i) tc.invoke();
        // The listener dies at the end of this iteration, so the hub must let go of it now.
        listener.unsubscribe();
        EXPECT_EQ(listener.calls, tc.calls);
        EXPECT_EQ(store->GetPlayerData().currentLevel, tc.levelAfter);
    }
    EXPECT_EQ(log.countChannel(eng::LogChannel::Error), 0);
}

// ---------------------------------------------------------------------------
// Scene reload
// ---------------------------------------------------------------------------

class GameEventsReload : public gstest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // The scene file names components by their registered type names, so this has to come
        // before loadScene().
        gstest::registerTestComponents();
        // This also clears Recorder::anyHook, so a test sets its own hook after SetUp, in its
        // body.
        gstest::resetTestState();
    }
    void TearDown() override {
        // The hook captures locals of the test body by reference, and those are gone by now.
        // Shutting the world down in the base TearDown can still make a Recorder log OnDestroy, so
        // the hook has to be cleared first.
        gstest::Recorder::anyHook = nullptr;
        LevelCompleted::ghostsCaught = 0;
        SceneFixture::TearDown();
    }
    // As a member it outlasts TearDown, so the fixture root is still set while the world shuts
    // down.
    gstest::CoreFixtureAssets assets;
};

TEST_F(GameEventsReload, EventsRaisedBetweenTheScenesReachNoHandlerOfTheOldOne) {
    // The scene's first entity raises every level event from its creation hook on
    // the reload, when the old scene is gone and the rest of the new one has not
    // been created yet.
    int loads = 0;
    size_t handlersLeft = 0;
    gstest::Recorder::anyHook = [&](gstest::Recorder&, std::string_view hook) {
        // The short circuit makes `loads` count Awake calls alone: the first comes from the
        // initial load, and the second, on the reload, is the one that goes on to raise the
        // events.
        if (hook != "Awake" || ++loads != 2) return;
        // Counted before the raises, so the number shows what the old scene left behind. The
        // handlers of the new scene are not there yet.
        handlersLeft = GameEvents::OnLevelStarted.count() + GameEvents::OnLevelCompleted.count() +
                       GameEvents::OnLevelFailed.count() + GameEvents::OnCaughtGhost.count();
        GameEvents::OnLevelStarted.raise(5);
        GameEvents::OnCaughtGhost.raise(nullptr);
        GameEvents::OnLevelFailed.raise(5, 1);
        GameEvents::OnLevelCompleted.raise(5, 1);
    };
    loadScene("core/scenes/reload.json");
    step();
    ASSERT_FALSE(GameEvents::OnLevelStarted.empty()) << "the scene's screens and analytics subscribe";
    // The baseline for the check after the reload: a higher count there would mean leftover
    // handlers, a lower one that some failed to subscribe again.
    const size_t subscribed = GameEvents::OnLevelStarted.count();
    // A recognisable value. A listening screen would change it, since a level start resets it to
    // 0, as the last check of this test shows.
    LevelCompleted::ghostsCaught = 2;

    // Reloads inside the same world, unlike the fixture's loadScene(), which builds a new one. The
    // results are read after the next frame, once the load has taken place.
    world->loadScene(0);
    step();
    ASSERT_EQ(loads, 2);
    EXPECT_EQ(handlersLeft, 0u);
    // Covers the whole log since the test began, so it has to stay ahead of the raise(6) below,
    // which is meant to produce such a line.
    EXPECT_FALSE(log.contains("Evento:")) << "the old scene's analytics manager was still listening";
    EXPECT_EQ(LevelCompleted::ghostsCaught, 2) << "the old scene's counter was still listening";

    // The new scene is registered exactly once.
    EXPECT_EQ(GameEvents::OnLevelStarted.count(), subscribed);
    GameEvents::OnLevelStarted.raise(6);
    EXPECT_EQ(log.count("Evento: level started 6"), 1);
    // The marker 2 is gone, so the new scene's own handler did receive the start.
    EXPECT_EQ(LevelCompleted::ghostsCaught, 0);
}

// ---------------------------------------------------------------------------
// Destroyed ghosts and screens
// ---------------------------------------------------------------------------

// Notes what the caught-ghost handle reads as; the one that destroys does it
// right after looking.
struct GhostWatcher {
    std::string name;
    std::vector<std::string>* trace = nullptr;
    bool destroys = false;

    void OnCaughtGhost(eng::Ref<gs::Ghost> ghost) {
        // Looks at the handle before anything is destroyed, so the destroying watcher still
        // reports a ghost.
        trace->push_back(name + (ghost ? " ghost" : " null"));
        // Destruction must be immediate: the next handler of the same raise has to meet a ghost
        // that is already gone. The handle is checked first because it may be null.
        if (destroys && ghost) ghost->world().destroyImmediate(ghost->entity());
    }
};

// A screen that subscribes in Awake and forgets to unsubscribe in OnDestroy.
class ForgetfulScreen : public eng::Component {
public:
    // Static, so that it can still be read when the screen and its world no longer exist.
    static inline int calls = 0;
    void Awake() override {
        GameEvents::OnLevelStarted.add<&ForgetfulScreen::OnLevelStarted>(this);
        GameEvents::OnCaughtGhost.add<&ForgetfulScreen::OnCaughtGhost>(this);
    }
    void OnLevelStarted(int) { ++calls; }
    void OnCaughtGhost(eng::Ref<gs::Ghost>) { ++calls; }
};

class GameEventsDestroyed : public gstest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        ForgetfulScreen::calls = 0;
        newWorld();
    }
    void TearDown() override {
        // The world goes first, so that component shutdown sees the hub as the test left it. The
        // clears then drop whatever entries remain, since the lists are shared with the other
        // tests.
        SceneFixture::TearDown();
        GameEvents::OnLevelStarted.clear();
        GameEvents::OnCaughtGhost.clear();
    }
};

TEST_F(GameEventsDestroyed, AGhostDestroyedByAnEarlierHandlerReadsAsNullInTheLaterOnes) {
    gs::Ghost& ghost = world->createEntity("Ghost").addComponent<gs::Ghost>();
    std::vector<std::string> trace;
    GhostWatcher first{"first", &trace}, destroyer{"destroyer", &trace, true}, last{"last", &trace};
    // Handlers run in the order they are added, so `last` is called after the destroyer within the
    // same raise.
    for (GhostWatcher* w : {&first, &destroyer, &last}) GameEvents::OnCaughtGhost.add<&GhostWatcher::OnCaughtGhost>(w);
    GameEvents::OnCaughtGhost.raise(eng::Ref<gs::Ghost>(&ghost));
    EXPECT_EQ(join(trace), "first ghost destroyer ghost last null");
    // The watchers are locals and gone before TearDown clears the lists, so they are taken out
    // here.
    for (GhostWatcher* w : {&first, &destroyer, &last}) GameEvents::OnCaughtGhost.remove<&GhostWatcher::OnCaughtGhost>(w);
}

TEST_F(GameEventsDestroyed, AScreenThatForgetsToUnsubscribeIsNotCalledAfterItsWorldIsGone) {
    world->createEntity("Screen").addComponent<ForgetfulScreen>();
    // Proves that the screen did subscribe; otherwise the unchanged count below would mean
    // nothing. No frame is needed because Awake has already run.
    GameEvents::OnLevelStarted.raise(1);
    ASSERT_EQ(ForgetfulScreen::calls, 1);

    // The hub outlives the world; the next one reuses the screen's slot.
    newWorld().createEntity("Other").addComponent<gstest::Quiet>();
    GameEvents::OnLevelStarted.raise(2);
    GameEvents::OnCaughtGhost.raise(nullptr);
    // Still the one call from before, so neither raise reached the destroyed screen.
    EXPECT_EQ(ForgetfulScreen::calls, 1);
    // Skipping the dead screen is not enough: its entries must have left both lists as well. Quiet
    // subscribes to nothing, so the lists should be empty.
    EXPECT_TRUE(GameEvents::OnLevelStarted.empty());
    EXPECT_TRUE(GameEvents::OnCaughtGhost.empty());
}

}  // namespace
