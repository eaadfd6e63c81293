#pragma once
// Small components for engine tests. Recorder writes every hook call it gets
// into one shared log as "label.Hook", so a test can compare what happened with
// the order the engine promises. FieldBag carries one designer field of each
// kind the loader and the dump handle. Call registerTestComponents() before
// loading data that names them; it is harmless to call it again.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/base/math.h"
#include "platform/base/time.h"
#include "platform/scene/assets.h"
#include "platform/scene/component.h"
#include "platform/scene/entity.h"
#include "platform/scene/field_io.h"
#include "platform/scene/fields.h"
#include "platform/scene/handle.h"
#include "platform/scene/type_registry.h"
#include "platform/scene/world.h"

namespace gstest {

inline std::vector<std::string>& hookLog() {
    static std::vector<std::string> log;
    return log;
}

inline void logLine(std::string line) { hookLog().push_back(std::move(line)); }

// The log from index `from` on: tests that only care about one frame slice it.
inline std::vector<std::string> hookLogSince(size_t from) {
    const auto& log = hookLog();
    return {log.begin() + static_cast<std::ptrdiff_t>(std::min(from, log.size())), log.end()};
}

class Recorder : public eng::Component {
public:
    std::string label = "rec";

    // The label is given at construction so that it is set before Awake runs.
    explicit Recorder(std::string name = "rec") : label(std::move(name)) {}

    // Runs after each hook is logged; lets a test act from inside a hook.
    std::function<void(Recorder&, std::string_view hook)> onHook;
    // The same for every Recorder at once (set it before data builds them).
    static inline std::function<void(Recorder&, std::string_view hook)> anyHook;

    void Awake() override { record("Awake"); }
    void Start() override { record("Start"); }
    void FixedUpdate() override { record("FixedUpdate"); }
    void Update() override { record("Update"); }
    void LateUpdate() override { record("LateUpdate"); }
    void OnDestroy() override { record("OnDestroy"); }
    void OnApplicationPause(bool paused) override { record(paused ? "Pause" : "Resume"); }
    void OnValidate() override { record("OnValidate"); }
    void OnDrawGizmos() override { record("OnDrawGizmos"); }

    static constexpr auto fields() { return std::tuple{eng::field("label", &Recorder::label)}; }

private:
    void record(std::string_view hook) {
        logLine(label + "." + std::string(hook));
        if (anyHook) anyHook(*this, hook);
        if (onHook) onHook(*this, hook);
    }
};

// A Recorder subclass, for lookups that must also find derived types.
class LoudRecorder : public Recorder {
public:
    using Recorder::Recorder;
};

// A component that declares no per-frame hooks at all.
class Quiet : public eng::Component {
public:
    int value = 0;
    static constexpr auto fields() { return std::tuple{eng::field("value", &Quiet::value)}; }
};

enum class TestMode { Idle, Chase, Flee };
inline constexpr eng::EnumEntry<TestMode> kTestModes[] = {
    {TestMode::Idle, "Idle"}, {TestMode::Chase, "Chase"}, {TestMode::Flee, "Flee"}};
inline const auto& enumEntries(TestMode) { return kTestModes; }

struct TestAsset {
    int power = 1;
    std::string title;
    static constexpr auto fields() {
        return std::tuple{eng::field("power", &TestAsset::power), eng::field("title", &TestAsset::title)};
    }
};

class FieldBag : public eng::Component {
public:
    int count = 7;
    float speed = 1.5f;
    bool flag = false;
    std::string title = "untitled";
    eng::Vec3 offset{0, 0, 0};
    eng::Quat turn = eng::identityQuat();
    eng::Color tint{};
    TestMode mode = TestMode::Idle;
    std::vector<int> list;
    eng::Ref<eng::Entity> target;
    eng::Ref<Recorder> buddy;
    eng::Template prefab;
    eng::AssetRef<TestAsset> settings;
    eng::AssetRef<TestAsset> settingsAgain;

    // Not a designer field: what the fields held when validation ran.
    int validatedCount = -1;
    void OnValidate() override { validatedCount = count; }

    static constexpr auto fields() {
        return std::tuple{eng::field("count", &FieldBag::count),
                          eng::field("speed", &FieldBag::speed),
                          eng::field("flag", &FieldBag::flag),
                          eng::field("title", &FieldBag::title),
                          eng::field("offset", &FieldBag::offset),
                          eng::field("turn", &FieldBag::turn),
                          eng::field("tint", &FieldBag::tint),
                          eng::field("mode", &FieldBag::mode),
                          eng::field("list", &FieldBag::list),
                          eng::field("target", &FieldBag::target),
                          eng::field("buddy", &FieldBag::buddy),
                          eng::field("prefab", &FieldBag::prefab),
                          eng::field("settings", &FieldBag::settings),
                          eng::field("settingsAgain", &FieldBag::settingsAgain)};
    }
};

inline void registerTestComponents() {
    auto& r = eng::TypeRegistry::instance();
    r.addComponent<Recorder>("TestRecorder");
    r.addComponent<LoudRecorder>("TestLoudRecorder");
    r.addComponent<Quiet>("TestQuiet");
    r.addComponent<FieldBag>("TestFieldBag");
    // Asset registration appends, so only the first call adds it.
    if (!r.findAsset("TestAsset")) r.addAsset<TestAsset>("TestAsset");
}

// Puts the clock back to the engine's defaults and empties the hook log, so
// that no test inherits another's time scale or leftover lines.
inline void resetTestState() {
    hookLog().clear();
    Recorder::anyHook = nullptr;
    eng::Time::timeScale = 1.0f;
    eng::Time::fixedDeltaTime = 0.02f;
    eng::Time::deltaTime = eng::Time::unscaledDeltaTime = 1.0f / 60.0f;
    eng::Time::inFixedStep = false;
}

// A world with the recorders registered and the clock reset, stepping frames
// and returning the hook calls each frame made.
class HookLogTest : public testing::Test {
protected:
    static constexpr float kFixedStep = 0.02f;

    void SetUp() override {
        registerTestComponents();
        resetTestState();
    }
    void TearDown() override { resetTestState(); }

    std::vector<std::string> frame(float dt = kFixedStep) {
        const size_t from = hookLog().size();
        world.runFrame(dt);
        return hookLogSince(from);
    }

    eng::World world;
};

// Points the asset store at tests/fixtures/platform for one test and puts the
// project's assets back afterwards, with nothing cached from either.
struct FixtureAssets {
    FixtureAssets() {
        eng::AssetStore::instance().clear();
        eng::AssetStore::instance().setRoot(std::string(GS_TEST_FIXTURES) + "/platform");
    }
    ~FixtureAssets() {
        eng::AssetStore::instance().clear();
        eng::AssetStore::instance().setRoot(GS_ASSETS_DIR);
    }
    FixtureAssets(const FixtureAssets&) = delete;
    FixtureAssets& operator=(const FixtureAssets&) = delete;
};

}  // namespace gstest
