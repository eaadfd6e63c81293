#pragma once
// The autoplay player (--autoplay): an input source that plays the game as
// one finger would, only through the pointer events it feeds to Input. Each
// frame it reads the scene (AutoplayScene), chooses a goal (TargetChooser)
// and moves the finger:
//   - a tap (down in one frame, up in the next, then a short pause while the
//     game answers) for the level screens' buttons, the first touch and the
//     upgrade buttons;
//   - a walk: a press where the joystick takes it, then a drag from that
//     point toward the goal's direction (StickMapping), updated as the goal
//     moves; the finger lifts on arrival, so the character stops.
// A walk follows a path planned round the level's walls and blocks
// (PathPlanner, laid out once a level from the scene's solid static
// colliders), kept within what the rope allows, and planned again when the
// goal changes or drifts, after a detour or an unwind. The player keeps
// track of how the rope wraps (RopeTrail), and gives each free ghost its
// cost in rope round the blocks (Situation::FreeGhost::ropeToCatch) before
// the chooser weighs it.
// It unsticks itself: a walk that gets no nearer for kStallFrames first,
// when more rope is out than the shortest way takes, walks back round the
// rope's bends and plans again; else it turns off on a detour (a seeded turn
// of 70..110 degrees either way for 0.4..0.8 s); a stall inside a zone
// counts as arrived. At the kStallsBeforeGivingUp-th
// stall, or after kStandFrames standing in a zone with nothing happening, it
// gives the goal up for kGiveUpFrames and logs it. In the sell zone, held
// ghosts that do not drop make it step out and come back in. All its
// choices come from the scene and its own generator seeded at creation, so a
// seed gives one run.
#include <cstdint>
#include <vector>

#include "autoplay/autoplay_random.h"
#include "autoplay/autoplay_scene.h"
#include "autoplay/autoplay_target.h"
#include "autoplay/path_planner.h"
#include "autoplay/rope_trail.h"
#include "autoplay/situation.h"
#include "autoplay/target_chooser.h"
#include "platform/input/input_source.h"

namespace gs {

class AutoplayPlayer final : public eng::InputSource {
public:
    static constexpr int kSettleFrames = 30;     // after a scene load, before the first touch
    static constexpr int kAfterTapFrames = 6;    // after a tap, for the game to answer it
    static constexpr int kStallFrames = 75;      // a walk without getting nearer
    static constexpr float kProgressStep = 0.15f;  // what counts as getting nearer, world units
    static constexpr int kStallsBeforeGivingUp = 4;
    static constexpr int kStandFrames = 300;     // standing in a zone with nothing happening
    static constexpr int kGiveUpFrames = 600;
    // Standing in the sell zone with ghosts that do not drop: walk out for
    // this long and back in, at most this many times in a row.
    static constexpr int kStepOutFrames = 150;
    static constexpr int kStepOutWalkFrames = 180;  // at most; it turns back once out
    static constexpr int kStepOutsBeforeGivingUp = 3;
    // The planner keeps the character's centre this far off the blocks, past
    // its own radius, and replans when the goal has drifted this far from
    // where the path was planned to.
    static constexpr float kWalkMargin = 0.15f;
    static constexpr float kReplanDrift = 1.0f;
    static constexpr float kWaypointRadius = 0.3f;
    // The rope the walks may use: its length less this (it sags).
    static constexpr float kRopeSlack = 0.5f;
    // A stall with this much more rope out than the shortest way takes walks
    // back round the bends first, for at most kUnwindFrames.
    static constexpr float kUnwindExcess = 1.0f;
    static constexpr int kUnwindFrames = 240;

    explicit AutoplayPlayer(uint64_t seed);

    void feed(long long frame, PauseListener& pause) override;

    // The goal of the frame last fed (for tests and tools).
    const AutoplayTarget& Target() const { return target_; }
    // What it saw in that frame.
    const Situation& Seen() const { return seen_; }

private:
    void Lift();
    void Walk(long long frame);
    void Stand(long long frame);
    // Holds the stick toward `heading` (pressing first when the finger is up).
    void Push(eng::Vec3 heading);
    void GiveUp(const char* why, long long frame);
    // Lays out the level's map once its blocks and hook are there.
    void SeeLevel(eng::World& world);
    // Plans the walk to the target from where the player stands.
    void Replan();
    // Toward the next waypoint, skipping those already passed or cut short;
    // the target itself once past the last.
    eng::Vec3 PathHeading();
    // What is left of the planned walk (path and final stretch to the target).
    float Remaining() const;
    // Logs one line per completed level, for the balance table:
    // "autoplay: level L completed in F frames (S s of game time): G ghosts,
    // M money earned, U upgrades bought" (L 1-based).
    void ReportLevel(long long frame);
    float DragPixels();

    AutoplayRandom random_;
    AutoplayScene scene_;
    PathPlanner planner_;
    RopeTrail trail_;
    std::vector<GroundBox> blocks_;
    std::vector<eng::Vec2> path_;  // the walk's waypoints, reserved once
    size_t next_ = 0;              // the waypoint headed for
    eng::Vec3 plannedTo_{0, 0, 0};
    long long unwindUntil_ = -1;
    TargetChooser chooser_;
    Situation seen_;
    AutoplayTarget target_;

    // The finger.
    bool down_ = false;
    bool tapping_ = false;        // down on a tap target: lifts in the next frame
    eng::Vec2 touchPoint_{0, 0};  // where the walk's press went down
    eng::Vec2 fingerAt_{0, 0};
    int waitFrames_ = 0;

    // The current walk's progress.
    AutoplayTarget goal_;         // the goal the figures below belong to
    float bestDistance_ = 0;
    long long lastNearer_ = 0;
    int stalls_ = 0;
    long long detourUntil_ = -1;
    eng::Vec3 detour_{0, 0, 0};
    int standFrames_ = 0;
    int standHeld_ = -1;
    int stepOuts_ = 0;
    long long steppingOutUntil_ = -1;  // walking out of the sell zone, until out or this frame
    bool settled_ = false;  // in the zone, and as near its centre as it gets

    // The level being played, for its report: when it started and what was
    // last seen of it while under way (completion clears the upgrades).
    long long levelStartFrame_ = -1;
    double levelStartTime_ = 0;
    Situation lastPlaying_;
    bool completedSeen_ = false;
};

}  // namespace gs
