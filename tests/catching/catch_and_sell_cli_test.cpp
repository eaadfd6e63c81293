// A catch and a sale in scene 0, through the executable, read back from dumps.
// The stick is held up from the first touch on: the character walks up the
// first level, its vacuum pulls in and catches the two ghosts ahead ("Ghost",
// common, then "Ghost (1)", rare), their capsules are laid in the backpack's
// tank, and the walk ends at the rope's reach inside the sell zone, where the
// held ghosts are dropped one a second, the last caught first, each capsule
// jumping onto the pad and bursting there. The third ghost, off the path,
// stays where it was placed.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/run_exe.h"
#include "common/temp_dir.h"
#include "platform/base/math.h"

namespace {

using nlohmann::json;

constexpr const char* kVacuum = "Player/Vacuum";
constexpr const char* kTank = "Player/Model/Body/Backpack/Tank";
constexpr const char* kFirst = "Player/Vacuum/SuckPoint/Ghost";        // once caught
constexpr const char* kSecond = "Player/Vacuum/SuckPoint/Ghost (1)";
constexpr const char* kCommon = "design/rarities/common.json";
constexpr const char* kRare = "design/rarities/rare.json";
constexpr int kLastFrame = 420;  // leaves room for a slower walk to the zone
constexpr int kDropFrames = 60;  // the sell zone's dropTime of 1 s at 1/60 s a frame

// Dumped frames: every 4 frames while walking, every 2 while selling, where
// the drops' timing is read.
std::vector<int> dumpedFrames() {
    std::vector<int> frames = {9};
    for (int f = 12; f < 200; f += 4) frames.push_back(f);
    for (int f = 200; f <= kLastFrame; f += 2) frames.push_back(f);
    return frames;
}

const json* entity(const json& dump, const std::string& path) {
    for (const json& e : dump["entities"])
        if (e["path"] == path) return &e;
    return nullptr;
}

const json* component(const json* e, const std::string& type) {
    if (!e) return nullptr;
    for (const json& c : (*e)["components"])
        if (c["type"] == type) return &c["fields"];
    return nullptr;
}

const json* first(const json& dump, const std::string& type) {
    for (const json& e : dump["entities"])
        if (const json* c = component(&e, type)) return c;
    return nullptr;
}

std::vector<std::string> paths(const json& list) {
    std::vector<std::string> out;
    for (const json& p : list) out.push_back(p.is_null() ? "" : p.get<std::string>());
    return out;
}

eng::Vec3 vec(const json& a) { return {a[0].get<float>(), a[1].get<float>(), a[2].get<float>()}; }

// The capsules whose parent is the tank, in child order, and the capsules
// that have left it (roots named after the template).
std::vector<const json*> tankCapsules(const json& dump) {
    std::vector<const json*> out;
    const std::string prefix = std::string(kTank) + "/";
    for (const json& e : dump["entities"]) {
        const std::string p = e["path"];
        if (p.rfind(prefix, 0) == 0 && p.find('/', prefix.size()) == std::string::npos) out.push_back(&e);
    }
    return out;
}
std::vector<const json*> leavingCapsules(const json& dump) {
    std::vector<const json*> out;
    for (const json& e : dump["entities"])
        if (e["path"] == "GhostCapsule") out.push_back(&e);
    return out;
}

// One scripted run shared by the tests: nothing in it depends on a test.
class CatchAndSell : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<gstest::TempDir>();
        {
            std::ofstream script(dir_->file("up.txt"));
            script << "at 10 pointer down 270 400\n"  // the first touch starts the level
                      "at 12 pointer move 270 470\n"
                      "at 14 pointer move 270 560\n";  // and is held up to the end
        }
        std::vector<std::string> args = {"--headless", "--frames", std::to_string(kLastFrame + 1), "--data-dir",
                                         dir_->path(), "--script", dir_->file("up.txt")};
        for (int f : dumpedFrames()) {
            args.push_back("--dump");
            args.push_back(std::to_string(f) + ":" + dir_->file("d" + std::to_string(f) + ".json"));
        }
        run_ = gstest::runGhostsweep(args);
        if (run_.code != 0) return;
        for (int f : dumpedFrames()) dumps_[f] = json::parse(gstest::readText(dir_->file("d" + std::to_string(f) + ".json")));
    }
    static void TearDownTestSuite() {
        dumps_.clear();
        dir_.reset();
    }
    void SetUp() override {
        ASSERT_EQ(run_.code, 0) << run_.err;
        ASSERT_EQ(run_.err.find("error"), std::string::npos) << run_.err;
        ASSERT_EQ(run_.err.find("warning"), std::string::npos) << run_.err;
    }

    static const json& vacuum(int f) { return *component(entity(dumps_.at(f), kVacuum), "GhostSucker"); }
    static std::vector<std::string> held(int f) { return paths(vacuum(f)["ghostsCaught"]); }
    // The first dumped frame from `from` on at which `pred` holds, or -1.
    template <class Pred>
    static int firstFrame(Pred pred, int from = 0) {
        for (auto it = dumps_.lower_bound(from); it != dumps_.end(); ++it)
            if (pred(it->first, it->second)) return it->first;
        return -1;
    }

    static std::unique_ptr<gstest::TempDir> dir_;
    static gstest::ExeResult run_;
    static std::map<int, json> dumps_;
};

std::unique_ptr<gstest::TempDir> CatchAndSell::dir_;
gstest::ExeResult CatchAndSell::run_;
std::map<int, json> CatchAndSell::dumps_;

TEST_F(CatchAndSell, WalkingIntoTheGhostsCatchesThemAndLaysTheirCapsulesInTheTank) {
    const json& start = dumps_.at(9);
    EXPECT_EQ(vacuum(9)["tankCapacity"], 2) << "level 1's tank before any purchase";
    EXPECT_TRUE(held(9).empty());
    EXPECT_TRUE(tankCapsules(start).empty());
    for (const char* g : {"Level/Ghosts/Ghost", "Level/Ghosts/Ghost (1)", "Level/Ghosts/Ghost (2)"}) {
        const json* ghost = component(entity(start, g), "Ghost");
        ASSERT_NE(ghost, nullptr) << g;
        EXPECT_FALSE((*ghost)["caught"].get<bool>()) << g;
    }

    // Caught: attached under the suck point and held, then, at the end of its
    // shrink, finished and switched off, with its capsule in the tank.
    const int caught = firstFrame([](int, const json& d) { return entity(d, kFirst) != nullptr; });
    ASSERT_GT(caught, 0) << "the ghost ahead was never caught";
    EXPECT_TRUE((*component(entity(dumps_.at(caught), kFirst), "Ghost"))["caught"].get<bool>());
    EXPECT_TRUE((*entity(dumps_.at(caught), kFirst))["active"].get<bool>()) << "shrinking, still shown";
    EXPECT_EQ(held(caught), std::vector<std::string>{kFirst});
    const int finished = firstFrame([](int, const json& d) {
        const json* e = entity(d, kFirst);
        return e && !(*e)["active"].get<bool>();
    });
    ASSERT_GT(finished, caught);
    // The shrink alone takes 0.3 s (18 frames); the walk is dumped every 4
    // frames, so each end is seen up to 3 frames late.
    EXPECT_GE(finished - caught, 18 - 3) << "the shrink alone takes 0.3 s";
    EXPECT_TRUE((*component(entity(dumps_.at(finished), kFirst), "Ghost"))["catched"].get<bool>());
    EXPECT_EQ(vacuum(finished)["ghostsInBackpack"], 1);

    // Both held, in the order they touched the nozzle, and both capsules laid
    // out: one column, rows 0.3 apart in the tank's space.
    const int both = firstFrame([](int f, const json&) { return vacuum(f)["ghostsInBackpack"] == 2; });
    ASSERT_GT(both, finished);
    const json& d = dumps_.at(both);
    EXPECT_EQ(held(both), (std::vector<std::string>{kFirst, kSecond}));
    const auto caps = tankCapsules(d);
    ASSERT_EQ(caps.size(), 2u);
    const json* tank = entity(d, kTank);
    const eng::Vec3 tankPos = vec((*tank)["position"]), tankScale = vec((*tank)["scale"]);
    const json& q = (*tank)["rotation"];
    const eng::Quat tankRot(q[3].get<float>(), q[0].get<float>(), q[1].get<float>(), q[2].get<float>());
    const std::vector<eng::Vec3> layout = {{0, 0, 0}, {0, 0.3f, 0}};
    const std::vector<std::string> rarities = {kCommon, kRare};
    for (size_t i = 0; i < caps.size(); ++i) {
        const eng::Vec3 local = glm::inverse(tankRot) * (vec((*caps[i])["position"]) - tankPos) / tankScale;
        for (int a = 0; a < 3; ++a) EXPECT_NEAR(local[a], layout[i][a], 1e-3f) << "capsule " << i << " axis " << a;
        EXPECT_EQ((*component(caps[i], "GhostCapsule"))["data"], rarities[i]) << "capsule " << i;
    }
    const json* level = first(d, "LevelInfo");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ((*level)["GhostsCaught"], 2);

    // The ghost off the path is never pulled, marked or caught: the vacuum
    // reaches only what lies in its cone.
    const json* hidden = entity(dumps_.at(kLastFrame), "Level/Ghosts/Ghost (2)");
    ASSERT_NE(hidden, nullptr);
    const json* ghost = component(hidden, "Ghost");
    EXPECT_FALSE((*ghost)["caught"].get<bool>());
    EXPECT_FALSE((*ghost)["beingSucked"].get<bool>());
    EXPECT_LT(glm::length(vec((*hidden)["position"]) - vec((*ghost)["startingPosition"])), 0.05f);
}

TEST_F(CatchAndSell, StandingInTheSellZoneDropsOneGhostPerDropTimeLastCaughtFirst) {
    const json* zone = entity(dumps_.at(kLastFrame), "Level/SellZone");
    ASSERT_NE(zone, nullptr);
    const eng::Vec3 pad = vec((*zone)["position"]);
    auto inZone = [](const json& d) { return (*first(d, "SellZone"))["ghostSucker"] == kVacuum; };
    const int entered = firstFrame([&](int, const json& d) { return inZone(d); });
    ASSERT_GT(entered, 0) << "the walk never reached the sell zone";
    EXPECT_EQ(held(entered).size(), 2u) << "both ghosts are held when the zone is entered";

    const int drop1 = firstFrame([](int f, const json&) { return held(f).size() == 1; }, entered);
    const int drop2 = firstFrame([](int f, const json&) { return held(f).empty(); }, entered);
    ASSERT_GT(drop1, entered);
    ASSERT_GT(drop2, drop1);
    // Entry is seen to 4 frames, the drops to 2.
    EXPECT_NEAR(drop1 - entered, kDropFrames, 4);
    EXPECT_NEAR(drop2 - drop1, kDropFrames, 2);
    EXPECT_EQ(held(drop1), std::vector<std::string>{kFirst}) << "the rare ghost, caught last, goes first";
    EXPECT_EQ(vacuum(drop1)["ghostsInBackpack"], 1);
    EXPECT_EQ(vacuum(drop2)["ghostsInBackpack"], 0);
    for (int f : {drop1, drop2}) EXPECT_TRUE(inZone(dumps_.at(f))) << "still standing in the zone at " << f;

    // Each drop sends its capsule out of the tank at once, onto the pad, where
    // it is gone half a second later; the next capsule is the dropped ghost's.
    const auto leaving1 = leavingCapsules(dumps_.at(drop1));
    ASSERT_EQ(leaving1.size(), 1u);
    EXPECT_EQ((*component(leaving1[0], "GhostCapsule"))["data"], kRare);
    EXPECT_EQ(tankCapsules(dumps_.at(drop1)).size(), 1u);
    const auto leaving2 = leavingCapsules(dumps_.at(drop2));
    ASSERT_EQ(leaving2.size(), 1u) << "the first capsule has burst before the second leaves";
    EXPECT_EQ((*component(leaving2[0], "GhostCapsule"))["data"], kCommon);
    EXPECT_TRUE(tankCapsules(dumps_.at(drop2)).empty());
    for (int drop : {drop1, drop2}) {
        int last = drop;  // the last dump that shows it
        while (last + 2 <= kLastFrame && !leavingCapsules(dumps_.at(last + 2)).empty()) last += 2;
        ASSERT_LT(last + 2, kLastFrame) << "never burst";
        EXPECT_NEAR(last - drop, 30, 2) << "the jump takes 0.5 s";
        // Two frames before the burst it is over the pad, on its way down.
        const eng::Vec3 p = vec((*leavingCapsules(dumps_.at(last))[0])["position"]);
        EXPECT_NEAR(p.x, pad.x, 0.3f);
        EXPECT_NEAR(p.z, pad.z, 0.3f);
    }

    // A dropped ghost keeps no Ghost: nothing counts it again.
    for (const char* g : {kFirst, kSecond}) {
        const json* e = entity(dumps_.at(kLastFrame), g);
        ASSERT_NE(e, nullptr) << g;
        EXPECT_EQ(component(e, "Ghost"), nullptr) << g;
    }
}

// The coins of a sale reach the player's money through the money counter. A
// scene without one pays nothing, and this test has nothing to check.
TEST_F(CatchAndSell, EachBurstCapsulePaysItsRaritysCoins) {
    if (!first(dumps_.at(kLastFrame), "MoneyUI")) GTEST_SKIP() << "scene 0 has no money counter";
    auto money = [](int f) { return (*first(dumps_.at(f), "SaveLoadManager"))["playerData"]["currentMoney"].get<int>(); };
    EXPECT_EQ(money(9), 0);
    const int paid1 = firstFrame([&](int f, const json&) { return money(f) > 0; });
    ASSERT_GT(paid1, 0) << "no coin was paid";
    const int afterFirst = money(paid1);
    EXPECT_GE(afterFirst, 3) << "a rare capsule pays 3 to 5";
    EXPECT_LE(afterFirst, 5);
    const int total = money(kLastFrame);
    EXPECT_GE(total - afterFirst, 1) << "a common capsule pays 1 or 2";
    EXPECT_LE(total - afterFirst, 2);
}

}  // namespace

namespace {

std::string text(const json& dump, const std::string& path) {
    const json* t = component(entity(dump, path), "Text");
    return t ? (*t)["text"].get<std::string>() : std::string("<no text at ") + path + ">";
}

// What the player reads: the backpack gauge says n of the tank's capacity once
// each change's swell has settled, and the money counter shows a sale's coins
// only when they land, a second after the burst that credited them.
TEST_F(CatchAndSell, TheGaugeAndTheCounterShowTheTankAndTheMoney) {
    const std::string gauge = (*first(dumps_.at(9), "ProgressionBackpack"))["progressionText"];
    const std::string counter = (*first(dumps_.at(9), "MoneyUI"))["moneyCounter"];
    auto inTank = [](int f) { return vacuum(f)["ghostsInBackpack"].get<int>(); };
    auto money = [](int f) {
        return (*first(dumps_.at(f), "SaveLoadManager"))["playerData"]["currentMoney"].get<int>();
    };
    int settledSeen = 0;
    for (const auto& [f, d] : dumps_) {
        // Settled: the count has not changed for the 0.3 s of its swell.
        if (!dumps_.count(f - 20) || inTank(f - 20) != inTank(f) || (f >= 24 && inTank(f - 12) != inTank(f)))
            continue;
        ++settledSeen;
        EXPECT_EQ(text(d, gauge), "<size=70>" + std::to_string(inTank(f)) + "</size>/2") << "frame " << f;
    }
    EXPECT_GT(settledSeen, 20);

    // Every burst credits at once; the counter keeps the old total until that
    // coin lands (1 s of flight), then shows the stored money.
    int bursts = 0;
    for (auto it = std::next(dumps_.begin()); it != dumps_.end(); ++it) {
        const int f = it->first, before = std::prev(it)->first;
        if (money(f) == money(before)) continue;
        ++bursts;
        EXPECT_EQ(text(it->second, counter), std::to_string(money(before))) << "frame " << f << ": not landed yet";
        const auto landed = dumps_.lower_bound(f + 62);
        if (landed != dumps_.end() && money(landed->first) == money(f)) {
            EXPECT_EQ(text(landed->second, counter), std::to_string(money(f))) << "frame " << landed->first;
        }
    }
    EXPECT_EQ(bursts, 2) << "two capsules were sold";
    EXPECT_EQ(text(dumps_.at(kLastFrame), counter), std::to_string(money(kLastFrame)));
}

}  // namespace
