#include "autoplay/autoplay_player.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "autoplay/stick_mapping.h"
#include "platform/base/log.h"
#include "platform/base/time.h"
#include "platform/input/input.h"
#include "platform/scene/world.h"

namespace gs {

namespace {
eng::Vec2 Ground(eng::Vec3 p) { return {p.x, p.z}; }
constexpr size_t kPathCapacity = 512;
}  // namespace

AutoplayPlayer::AutoplayPlayer(uint64_t seed) : random_(seed) { path_.reserve(kPathCapacity); }

void AutoplayPlayer::SeeLevel(eng::World& world) {
    if (planner_.Built() || !seen_.playing || !seen_.hook) return;
    scene_.ReadBlocks(world, blocks_);
    if (blocks_.empty()) return;
    planner_.Build(blocks_, scene_.CharacterRadius() + kWalkMargin, Ground(*seen_.hook));
    trail_.Reset(Ground(*seen_.hook), Ground(seen_.player));
}

float AutoplayPlayer::DragPixels() {
    return scene_.JoystickRange() * scene_.JoystickPixelsPerUnit() * StickMapping::kFullPushOvershoot;
}

void AutoplayPlayer::Lift() {
    if (down_) eng::Input::pointerUp();
    down_ = false;
    tapping_ = false;
}

void AutoplayPlayer::feed(long long frame, PauseListener& /*pause*/) {
    eng::World* world = eng::World::currentOrNull();
    if (!world) {
        Lift();
        return;
    }
    if (scene_.Refresh(*world, frame)) {
        // A new scene: the finger leaves the glass, and nothing learnt about
        // the last level's ghosts and zones holds.
        Lift();
        chooser_.Forget();
        planner_.Reset();
        goal_ = {};
        waitFrames_ = kSettleFrames;
    }
    if (tapping_) {
        Lift();
        waitFrames_ = kAfterTapFrames;
        return;
    }
    if (waitFrames_ > 0) {
        --waitFrames_;
        return;
    }

    scene_.Read(seen_, DragPixels());
    SeeLevel(*world);
    if (planner_.Built()) {
        trail_.Follow(Ground(seen_.player), planner_);
        for (Situation::FreeGhost& g : seen_.ghosts) g.ropeToCatch = planner_.RopeToCatch(Ground(g.position));
    }
    ReportLevel(frame);
    target_ = chooser_.Choose(seen_, frame);
    if (target_.IsTap()) {
        if (down_) {
            Lift();  // a walk's finger comes off first; the tap follows next frame
            return;
        }
        eng::Input::pointerDown(target_.press);
        down_ = true;
        tapping_ = true;
        standFrames_ = 0;  // a purchase is something happening
        return;
    }
    if (target_.IsWalk()) {
        Walk(frame);
        return;
    }
    Lift();
}

void AutoplayPlayer::ReportLevel(long long frame) {
    if (seen_.playing) {
        if (levelStartFrame_ < 0) {
            levelStartFrame_ = frame;
            levelStartTime_ = eng::Time::time;
        }
        lastPlaying_ = seen_;
        completedSeen_ = false;
        return;
    }
    if (!seen_.completedShown || completedSeen_ || levelStartFrame_ < 0) return;
    completedSeen_ = true;
    const long long frames = frame - levelStartFrame_;
    levelStartFrame_ = -1;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", eng::Time::time - levelStartTime_);
    // The money counter's tally already holds every coin credited, those in
    // flight included; the scene is the level's, so it is the level's money.
    eng::Debug::Log("autoplay: level " + std::to_string(static_cast<long long>(lastPlaying_.level) + 1) +
                    " completed in " + std::to_string(frames) + " frames (" + seconds + " s of game time): " +
                    std::to_string(lastPlaying_.levelGhosts) + " ghosts, " + std::to_string(seen_.moneyEarned) +
                    " money earned, " + std::to_string(lastPlaying_.upgradesBought) + " upgrades bought");
}

void AutoplayPlayer::GiveUp(const char* why, long long frame) {
    if (const eng::Entity* e = target_.entity.get())
        eng::Debug::Log(std::string("autoplay: gave up on ") + e->path() + " for " +
                        std::to_string(kGiveUpFrames) + " frames (" + why + ")");
    chooser_.GiveUp(target_.entity, frame + kGiveUpFrames);
    goal_ = {};
    Lift();
}

void AutoplayPlayer::Stand(long long frame) {
    Lift();
    // Drops from the tank are what standing in the sell zone waits for.
    if (seen_.held != standHeld_) {
        standHeld_ = seen_.held;
        standFrames_ = 0;
        stepOuts_ = 0;
    }
    ++standFrames_;
    if (target_.kind == AutoplayTarget::Kind::SellZone && seen_.held > 0 && standFrames_ > kStepOutFrames) {
        // The zone drops what the tank holds when the player comes in; a
        // ghost caught while standing in it waits for the next visit. So the
        // finger walks out and back in.
        if (++stepOuts_ > kStepOutsBeforeGivingUp) {
            GiveUp("nothing drops here", frame);
            return;
        }
        detour_ = seen_.player - target_.place;
        detour_.y = 0;
        if (glm::length(detour_) < 0.1f) {
            const float a = random_.Range(0.0f, 6.2831853f);
            detour_ = {std::cos(a), 0, std::sin(a)};
        }
        steppingOutUntil_ = frame + kStepOutWalkFrames;
        settled_ = false;
        standFrames_ = 0;
        return;
    }
    if (standFrames_ > kStandFrames) GiveUp("nothing happens here", frame);
}

void AutoplayPlayer::Replan() {
    plannedTo_ = target_.place;
    next_ = 0;
    if (!planner_.Built()) {
        path_.clear();
        return;
    }
    // A ghost is caught from within the planner's catch reach in sight of
    // it; a zone is reached at its centre.
    const bool ghost = target_.kind == AutoplayTarget::Kind::Ghost;
    const float reach = ghost ? PathPlanner::kCatchReach : 0.5f * TargetChooser::kZoneCentreRadius;
    const float rope = seen_.ropeLength >= 0 ? seen_.ropeLength - kRopeSlack : PathPlanner::kUnreachable;
    planner_.Plan(Ground(seen_.player), Ground(target_.place), reach, ghost, rope, path_);
}

eng::Vec3 AutoplayPlayer::PathHeading() {
    const eng::Vec2 at = Ground(seen_.player);
    const eng::Vec2 goal = Ground(target_.place);
    while (next_ < path_.size()) {
        if (glm::length(path_[next_] - at) < kWaypointRadius) {
            ++next_;
            continue;
        }
        // Cut short what a straight line covers.
        const eng::Vec2 after = next_ + 1 < path_.size() ? path_[next_ + 1] : goal;
        if (planner_.WalkClear(at, after) && (next_ + 1 < path_.size() || !planner_.RopeBlocked(at, goal))) {
            ++next_;
            continue;
        }
        break;
    }
    const eng::Vec2 to = next_ < path_.size() ? path_[next_] - at : goal - at;
    return {to.x, 0, to.y};
}

float AutoplayPlayer::Remaining() const {
    const eng::Vec2 at = Ground(seen_.player);
    const eng::Vec2 goal = Ground(target_.place);
    if (next_ >= path_.size()) return glm::length(goal - at);
    float total = glm::length(path_[next_] - at);
    for (size_t i = next_ + 1; i < path_.size(); ++i) total += glm::length(path_[i] - path_[i - 1]);
    return total + glm::length(goal - path_.back());
}

void AutoplayPlayer::Walk(long long frame) {
    if (!target_.SameGoal(goal_)) {
        goal_ = target_;
        Replan();
        bestDistance_ = Remaining();
        lastNearer_ = frame;
        stalls_ = 0;
        detourUntil_ = -1;
        unwindUntil_ = -1;
        standFrames_ = 0;
        standHeld_ = -1;
        stepOuts_ = 0;
        settled_ = false;
        steppingOutUntil_ = -1;
    } else if (unwindUntil_ < 0 && glm::length(Ground(target_.place - plannedTo_)) > kReplanDrift) {
        Replan();  // the ghost moved off: the progress made so far still counts
    }
    const Situation::Zone* zone = target_.kind == AutoplayTarget::Kind::SellZone      ? &seen_.sellZone
                                  : target_.kind == AutoplayTarget::Kind::UpgradeZone ? &seen_.upgradeZone
                                                                                      : nullptr;
    if (steppingOutUntil_ >= 0) {
        // Out until the zone no longer counts the player in, then back.
        if (zone && zone->inside && frame < steppingOutUntil_) {
            Push(detour_);
            return;
        }
        steppingOutUntil_ = -1;
        Replan();
        bestDistance_ = Remaining();
        lastNearer_ = frame;
    }
    if (unwindUntil_ >= 0) {
        // Back to the rope's last bend until it lies the short way again.
        const eng::Vec2 at = Ground(seen_.player);
        if (frame < unwindUntil_ && trail_.Bends() > 0 &&
            trail_.Length() > planner_.RopeTo(at) + 0.5f * kUnwindExcess) {
            const eng::Vec2 back = trail_.Bend() - at;
            Push({back.x, 0, back.y});
            return;
        }
        unwindUntil_ = -1;
        Replan();
        bestDistance_ = Remaining();
        lastNearer_ = frame;
    }
    if (detourUntil_ >= 0 && frame >= detourUntil_) {
        detourUntil_ = -1;
        Replan();  // from where the detour led
    }
    const float distance = Remaining();
    eng::Vec3 heading = PathHeading();
    if (frame < detourUntil_) {
        heading = detour_;
    } else if (target_.arrived || (zone && zone->inside && settled_)) {
        Stand(frame);
        return;
    } else if (distance < bestDistance_ - kProgressStep) {
        bestDistance_ = distance;
        lastNearer_ = frame;
    } else if (frame - lastNearer_ > kStallFrames) {
        if (zone && zone->inside) {
            // In the zone but held off its centre (the rope round a block):
            // here is as good as there.
            settled_ = true;
            chooser_.SettleIn(target_.entity);
            Stand(frame);
            return;
        }
        if (++stalls_ >= kStallsBeforeGivingUp) {
            GiveUp("no nearer after detours", frame);
            return;
        }
        if (planner_.Built() && trail_.Bends() > 0 &&
            trail_.Length() > planner_.RopeTo(Ground(seen_.player)) + kUnwindExcess) {
            // The rope went round the long way and holds the character:
            // take it back round the bends, then plan again.
            unwindUntil_ = frame + kUnwindFrames;
            lastNearer_ = unwindUntil_;
            const eng::Vec2 back = trail_.Bend() - Ground(seen_.player);
            Push({back.x, 0, back.y});
            return;
        }
        // Turn off to one side (the rope or an obstacle is in the way), then
        // try again from there.
        const eng::Vec3 to = heading;
        const float side = random_.Value() < 0.5f ? -1.0f : 1.0f;
        const float angle = glm::radians(side * random_.Range(70.0f, 110.0f));
        const float c = std::cos(angle), s = std::sin(angle);
        detour_ = {to.x * c - to.z * s, 0, to.x * s + to.z * c};
        detourUntil_ = frame + random_.Range(24, 49);
        lastNearer_ = detourUntil_;
        heading = detour_;
    }
    Push(heading);
}

void AutoplayPlayer::Push(eng::Vec3 heading) {
    const eng::Vec2 stick = StickMapping::StickFor(heading);
    if (stick == eng::Vec2(0, 0)) {
        Lift();
        return;
    }
    if (!down_) {
        const std::optional<eng::Vec2> at = scene_.JoystickPoint(DragPixels());
        if (!at) return;  // nothing takes a press on the joystick now
        touchPoint_ = *at;
        fingerAt_ = *at;
        eng::Input::pointerDown(*at);
        down_ = true;
        return;  // the drag starts next frame, from the point pressed
    }
    const eng::Vec2 drag =
        touchPoint_ + StickMapping::DragOffset(stick, scene_.JoystickRange(), scene_.JoystickPixelsPerUnit());
    if (drag != fingerAt_) {
        eng::Input::pointerMove(drag);
        fingerAt_ = drag;
    }
}

}  // namespace gs
