// The frame loop one tick at a time, with a backend and an input source that
// stand in for a window and a script: what runs in a tick, what a paused
// window skips, and when the run is over.
#include "app/frame_loop.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "common/temp_dir.h"
#include "common/run_exe.h"
#include "platform/backend/app_backend.h"
#include "platform/base/time.h"
#include "platform/input/input.h"
#include "platform/input/input_recorder.h"
#include "platform/scene/component.h"
#include "platform/scene/entity.h"
#include "platform/scene/world.h"

namespace {

using gs::TickResult;

// A window whose polls report what the test lined up, one entry per poll.
class FakeWindow final : public eng::AppBackend {
public:
    std::vector<eng::BackendEvents> polls;
    size_t polled = 0;
    int swaps = 0;

    bool init(const eng::BackendConfig&, std::string&) override { return true; }
    void pollEvents(eng::BackendEvents& ev) override {
        ev = polled < polls.size() ? polls[polled] : eng::BackendEvents{};
        ++polled;
    }
    void swap() override { ++swaps; }
    void shutdown() override {}

    static eng::BackendEvents pause(bool paused) {
        eng::BackendEvents ev;
        ev.notePause(paused);
        return ev;
    }
    static eng::BackendEvents quit() {
        eng::BackendEvents ev;
        ev.quit = true;
        return ev;
    }
};

// Presses the pointer on one frame and pauses on another, noting every frame it is fed.
class FakeSource final : public eng::InputSource {
public:
    std::vector<long long> fed;
    long long pressAt = -1;
    long long pauseAt = -1;
    long long resumeAt = -1;

    std::optional<float> step;  // the frame time it sets, as a recording does

    void feed(long long frame, PauseListener& pause) override {
        fed.push_back(frame);
        if (frame == pressAt) eng::Input::pointerDown({10, 10});
        if (frame == pauseAt) pause.applicationPause(true);
        if (frame == resumeAt) pause.applicationPause(false);
    }
    std::optional<float> frameTime() const override { return step; }
};

// What the world's frames saw.
class FrameProbe : public eng::Component {
public:
    static inline std::vector<std::string> log;
    static inline std::vector<float> steps;
    void Update() override {
        log.push_back(eng::Input::GetMouseButtonDown(0) ? "frame+press" : "frame");
        steps.push_back(eng::Time::deltaTime);
    }
    void OnApplicationPause(bool paused) override { log.push_back(paused ? "pause" : "resume"); }
};

class FrameLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Input::reset();
        FrameProbe::log.clear();
        FrameProbe::steps.clear();
        world.createEntity("Probe").addComponent<FrameProbe>();
    }
    void TearDown() override { eng::Input::reset(); }

    std::vector<TickResult> tickUntilFinished(gs::FrameLoop& loop, int limit = 20) {
        std::vector<TickResult> seen;
        while (static_cast<int>(seen.size()) < limit) {
            seen.push_back(loop.tick());
            if (seen.back() == TickResult::Finished) break;
        }
        return seen;
    }

    gs::Options options;
    eng::World world;
    FakeSource source;
};

TEST_F(FrameLoopTest, HeadlessRunFeedsTheSourceBeforeEachFrameAndEndsAfterItsFrames) {
    options.headless = true;
    options.frames = 3;
    source.pressAt = 1;
    gs::FrameLoop loop(options, world, nullptr, nullptr, &source);

    EXPECT_EQ(tickUntilFinished(loop), (std::vector{TickResult::Ran, TickResult::Ran, TickResult::Finished}));
    EXPECT_EQ(source.fed, (std::vector<long long>{0, 1, 2}));
    EXPECT_EQ(FrameProbe::log, (std::vector<std::string>{"frame", "frame+press", "frame"}))
        << "a source's events are this frame's input";
    EXPECT_EQ(loop.tick(), TickResult::Finished);
    EXPECT_EQ(source.fed.size(), 3u) << "a finished run feeds and runs nothing more";
    EXPECT_EQ(loop.framesRun(), 3);
    EXPECT_EQ(loop.exitCode(), gs::kExitOk);
}

TEST_F(FrameLoopTest, HeadlessRunKeepsRunningFramesWhilePaused) {
    options.headless = true;
    options.frames = 3;
    source.pauseAt = 1;
    gs::FrameLoop loop(options, world, nullptr, nullptr, &source);

    EXPECT_EQ(tickUntilFinished(loop), (std::vector{TickResult::Ran, TickResult::Ran, TickResult::Finished}));
    EXPECT_EQ(FrameProbe::log, (std::vector<std::string>{"frame", "pause", "frame", "frame"}));
    EXPECT_TRUE(world.paused());
}

TEST_F(FrameLoopTest, PausedWindowIsStillPolledButRunsNothingUntilItIsBack) {
    FakeWindow window;
    window.polls = {{}, FakeWindow::pause(true), {}, FakeWindow::pause(false), FakeWindow::quit()};
    gs::FrameLoop loop(options, world, &window, nullptr, &source);

    EXPECT_EQ(tickUntilFinished(loop), (std::vector{TickResult::Ran, TickResult::Paused, TickResult::Paused,
                                                    TickResult::Ran, TickResult::Finished}));
    EXPECT_EQ(window.polled, 5u) << "every tick looks at the window's events, paused or not";
    EXPECT_EQ(FrameProbe::log, (std::vector<std::string>{"frame", "pause", "resume", "frame"}));
    EXPECT_EQ(source.fed, (std::vector<long long>{0, 1})) << "the source counts frames, not ticks";
    EXPECT_EQ(window.swaps, 2) << "a paused tick presents nothing";

    EXPECT_EQ(loop.tick(), TickResult::Finished);
    EXPECT_EQ(window.polled, 5u) << "a closed window is not polled again";
}

// A script counts frames, so its resume is due at a frame that only comes if
// the window goes on running: the script's pause reaches the world's hooks, as
// it does headless, and the window keeps its frames.
TEST_F(FrameLoopTest, ScriptPauseInAWindowReachesTheWorldAndFramesGoOn) {
    FakeWindow window;
    source.pauseAt = 1;
    source.resumeAt = 3;
    options.frames = 5;
    options.framesGiven = true;
    gs::FrameLoop loop(options, world, &window, nullptr, &source);

    EXPECT_EQ(tickUntilFinished(loop), (std::vector{TickResult::Ran, TickResult::Ran, TickResult::Ran, TickResult::Ran,
                                                    TickResult::Finished}));
    EXPECT_EQ(source.fed, (std::vector<long long>{0, 1, 2, 3, 4}));
    EXPECT_EQ(FrameProbe::log,
              (std::vector<std::string>{"frame", "pause", "frame", "frame", "resume", "frame", "frame"}));
    EXPECT_FALSE(world.paused());
}

// Paused by the script and by the window at once, the game is back only when
// both have let go, and its hooks hear one pause and one resume.
TEST_F(FrameLoopTest, ScriptAndWindowPausesOverlap) {
    FakeWindow window;
    // Ticks: frame 0, frame 1 (script pauses), minimised, frame 2 (restored),
    // frame 3 (script resumes), quit.
    window.polls = {{}, {}, FakeWindow::pause(true), FakeWindow::pause(false), {}, FakeWindow::quit()};
    source.pauseAt = 1;
    source.resumeAt = 3;
    gs::FrameLoop loop(options, world, &window, nullptr, &source);

    EXPECT_EQ(tickUntilFinished(loop), (std::vector{TickResult::Ran, TickResult::Ran, TickResult::Paused,
                                                    TickResult::Ran, TickResult::Ran, TickResult::Finished}));
    EXPECT_EQ(FrameProbe::log,
              (std::vector<std::string>{"frame", "pause", "frame", "frame", "resume", "frame"}));
    EXPECT_EQ(source.fed, (std::vector<long long>{0, 1, 2, 3}));
}

// A window recording while a source plays: every frame runs with the step the
// source sets (not the real time), and the recording holds that step, the
// source's press, and one pause and one resume, as the game's hooks heard
// them, though the window's minimise overlapped the source's pause.
TEST_F(FrameLoopTest, RecordsTheStepsAndThePausesTheGameHeard) {
    gstest::TempDir dir;
    eng::InputRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.open(dir.file("rec.txt"), error)) << error;
    recorder.begin("");
    FakeWindow window;
    window.polls = {{}, {}, FakeWindow::pause(true), FakeWindow::pause(false), {}, FakeWindow::quit()};
    source.pressAt = 2;
    source.pauseAt = 1;
    source.resumeAt = 3;
    source.step = 0.05f;
    gs::FrameLoop loop(options, world, &window, nullptr, &source, &recorder);

    EXPECT_EQ(tickUntilFinished(loop), (std::vector{TickResult::Ran, TickResult::Ran, TickResult::Paused,
                                                    TickResult::Ran, TickResult::Ran, TickResult::Finished}));
    EXPECT_EQ(FrameProbe::steps, std::vector<float>(4, 0.05f));
    ASSERT_TRUE(recorder.close(""));
    EXPECT_EQ(gstest::readText(dir.file("rec.txt")),
              "at 0 frametime 0.05\nat 1 pause\nat 2 pointer down 10 10\nat 3 resume\n");
}

TEST_F(FrameLoopTest, WindowGivenFramesEndsAfterThemWithoutAnotherPoll) {
    FakeWindow window;
    options.frames = 2;
    options.framesGiven = true;
    gs::FrameLoop loop(options, world, &window, nullptr, nullptr);

    EXPECT_EQ(tickUntilFinished(loop), (std::vector{TickResult::Ran, TickResult::Finished}));
    EXPECT_EQ(window.polled, 2u);
    EXPECT_EQ(window.swaps, 2);
}

TEST_F(FrameLoopTest, ScreenshotWithoutARendererIsAnIoErrorAndTheRunGoesOn) {
    gstest::TempDir dir;
    options.headless = true;
    options.frames = 2;
    options.screenshots = {{0, dir.file("shot.png")}};
    gs::FrameLoop loop(options, world, nullptr, nullptr, nullptr);

    EXPECT_EQ(tickUntilFinished(loop), (std::vector{TickResult::Ran, TickResult::Finished}));
    EXPECT_EQ(loop.exitCode(), gs::kExitIoError);
    EXPECT_EQ(loop.framesRun(), 2);
}

}  // namespace
