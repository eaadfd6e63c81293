/*
 * Picks the one goal the autoplay player follows in a frame. Choose runs through a fixed order:
 * the end screens, starting the level, buying, selling, then ghosts, with the first that applies
 * winning. It remembers the ghost being walked to and the entities given up for a time, and stores
 * the frame number that GivenUp compares against. GiveUp and Forget change that memory between
 * choices.
 */
#include "autoplay/target_chooser.h"

#include <algorithm>

namespace gs {

namespace {
// Height is ignored: only x and z count.
float GroundDistance(eng::Vec3 a, eng::Vec3 b) { return glm::length(eng::Vec2(a.x - b.x, a.z - b.z)); }

// Leaves `entity` null and `upgrade` at -1; Choose fills them in for an upgrade button.
AutoplayTarget Tap(AutoplayTarget::Kind kind, eng::Vec2 at) {
    AutoplayTarget t;
    t.kind = kind;
    t.press = at;
    return t;
}
}  // namespace

const char* AutoplayTargetKindName(AutoplayTarget::Kind kind) {
    switch (kind) {
        case AutoplayTarget::Kind::Wait: return "Wait";
        case AutoplayTarget::Kind::StartButton: return "StartButton";
        case AutoplayTarget::Kind::FirstTouch: return "FirstTouch";
        case AutoplayTarget::Kind::NextButton: return "NextButton";
        case AutoplayTarget::Kind::RetryButton: return "RetryButton";
        case AutoplayTarget::Kind::UpgradeButton: return "UpgradeButton";
        case AutoplayTarget::Kind::Ghost: return "Ghost";
        case AutoplayTarget::Kind::SellZone: return "SellZone";
        case AutoplayTarget::Kind::UpgradeZone: return "UpgradeZone";
    }
    return "?";
}

// Keeps one entry per entity, which lets GivenUp stop at the first match. Giving up again replaces
// the frame, even with an earlier one.
void TargetChooser::GiveUp(const eng::Ref<eng::Entity>& what, long long untilFrame) {
    if (!what) return;
    // Without this the ghost would stay the favoured one and could be held on to once its entry
    // runs out.
    if (what == currentGhost_) currentGhost_ = nullptr;
    for (GivenUpEntry& e : givenUp_)
        if (e.entity == what) {
            e.untilFrame = untilFrame;
            return;
        }
    givenUp_.push_back({what, untilFrame});
}

void TargetChooser::Forget() {
    givenUp_.clear();
    currentGhost_ = nullptr;
    settledZone_ = nullptr;
}

// Goes by the frame of the latest Choose. The end is exclusive: an entry until frame 100 still
// holds at 99 and is over at 100.
bool TargetChooser::GivenUp(const eng::Ref<eng::Entity>& what) const {
    for (const GivenUpEntry& e : givenUp_)
        if (e.entity == what) return frame_ < e.untilFrame;
    return false;
}

bool TargetChooser::InReach(const Situation& s, const Situation::FreeGhost& g) const {
    if (!s.hook || s.ropeLength < 0) return true;  // no tether that we know of
    // The rope round the blocks, when the planner has said; without it, the
    // straight line, or the vacuum's pull from where the player stands (its
    // own place counts only while the rope allows it there).
    if (g.ropeToCatch >= 0) return g.ropeToCatch <= s.ropeLength - kRopeReachMargin;
    return GroundDistance(*s.hook, g.position) <= s.ropeLength - kRopeReachMargin ||
           (GroundDistance(s.player, g.position) <= s.suckRadius && GroundDistance(*s.hook, s.player) <= s.ropeLength);
}

// Ghosts given up do not count, so giving up the last one in reach also steers UpgradeToBuy toward
// the rope.
bool TargetChooser::AnyInReach(const Situation& s) const {
    for (const Situation::FreeGhost& g : s.ghosts)
        if (!GivenUp(g.entity) && InReach(s, g)) return true;
    return false;
}

int TargetChooser::UpgradeToBuy(const Situation& s) const {
    // Being affordable is not enough: the button must also have a press point this frame, which
    // Choose reads without a further check.
    auto pressable = [&](int t) {
        return t >= 0 && t < Situation::kUpgradeCount && s.CanAfford(static_cast<UpgradeType>(t)) &&
               s.upgradeButton[static_cast<size_t>(t)].has_value();
    };
    // While the tutorial shows, no other button is tried; -1 makes Choose stand and wait.
    if (s.tutorialUpgrade >= 0) return pressable(s.tutorialUpgrade) ? s.tutorialUpgrade : -1;
    const int rope = static_cast<int>(UpgradeType::RopeLength);
    // More rope comes before the cheapest upgrade when no ghost can be reached, which includes
    // having no ghosts left.
    if (pressable(rope) && !AnyInReach(s)) return rope;
    int cheapest = -1;
    for (int t = 0; t < Situation::kUpgradeCount; ++t) {
        if (!pressable(t)) continue;
        // A tie keeps the lower index: costs of 50, 30 and 30 choose index 1. The -1 cost of a
        // finished upgrade never gets here, as `pressable` refuses it.
        if (cheapest < 0 || s.nextCost[static_cast<size_t>(t)] < s.nextCost[static_cast<size_t>(cheapest)])
            cheapest = t;
    }
    return cheapest;
}

// `inReach` picks which group is searched, those the rope allows or those it does not. The result
// is an index into this situation's ghosts, -1 when the group is empty.
int TargetChooser::NearestGhost(const Situation& s, bool inReach) const {
    int best = -1;
    float bestDistance = 0;
    for (size_t i = 0; i < s.ghosts.size(); ++i) {
        const Situation::FreeGhost& g = s.ghosts[i];
        if (GivenUp(g.entity) || InReach(s, g) != inReach) continue;
        const float d = GroundDistance(s.player, g.position);
        if (best < 0 || d < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    return best;
}

AutoplayTarget TargetChooser::WalkTo(AutoplayTarget::Kind kind, const Situation::Zone& zone, const Situation& s) const {
    AutoplayTarget t;
    t.kind = kind;
    t.place = zone.position;
    t.entity = zone.entity;
    // Being inside is required, then either closeness to the centre or being the settled zone. The
    // null check keeps a zone without an entity from matching an unset settledZone_.
    t.arrived = zone.inside &&
                (GroundDistance(s.player, zone.position) <= kZoneCentreRadius || (zone.entity && zone.entity == settledZone_));
    return t;
}

AutoplayTarget TargetChooser::Choose(const Situation& s, long long frame) {
    using Kind = AutoplayTarget::Kind;
    // Must be set before any GivenUp call below, directly or through the helpers.
    frame_ = frame;
    // Entries whose time is over go, in place.
    givenUp_.erase(std::remove_if(givenUp_.begin(), givenUp_.end(),
                                  [&](const GivenUpEntry& e) { return !e.entity || frame >= e.untilFrame; }),
                   givenUp_.end());

    // An end screen whose button cannot be pressed yet gives Wait, and nothing further down is
    // considered.
    if (s.completedShown) return s.nextButton ? Tap(Kind::NextButton, *s.nextButton) : AutoplayTarget{};
    if (s.gameOverShown) return s.retryButton ? Tap(Kind::RetryButton, *s.retryButton) : AutoplayTarget{};
    if (!s.playing) {
        if (s.startShown && s.startButton) return Tap(Kind::StartButton, *s.startButton);
        if (s.firstTouch) return Tap(Kind::FirstTouch, *s.firstTouch);
        return {};
    }

    const bool upgradeZoneOpen = s.upgradeZone.present && !GivenUp(s.upgradeZone.entity);
    const bool sellZoneOpen = s.sellZone.present && !GivenUp(s.sellZone.entity);

    // Once nothing more is affordable this no longer applies, and the player moves on to selling
    // or ghosts.
    if (upgradeZoneOpen && s.upgradeZone.inside && s.CanAffordAny()) {
        const AutoplayTarget zone = WalkTo(Kind::UpgradeZone, s.upgradeZone, s);
        if (!zone.arrived) return zone;
        const int cheapest = UpgradeToBuy(s);
        if (cheapest < 0) return zone;  // the buttons are not up yet: stand and look again
        AutoplayTarget tap = Tap(Kind::UpgradeButton, *s.upgradeButton[static_cast<size_t>(cheapest)]);
        tap.upgrade = cheapest;
        // SameGoal compares only kind and entity, so taps on different upgrades in one zone count
        // as the same goal.
        tap.entity = s.upgradeZone.entity;
        return tap;
    }

    // Being inside keeps the sale going after the tank stops being full, until it is empty. The
    // check on `held` matters with a capacity of 0, where Full() is true for an empty tank.
    if (sellZoneOpen && s.held > 0 && (s.Full() || s.sellZone.inside)) return WalkTo(Kind::SellZone, s.sellZone, s);
    if (upgradeZoneOpen && s.CanAffordAny()) return WalkTo(Kind::UpgradeZone, s.upgradeZone, s);

    // Keep the ghost already walked to while it is free, in reach and not
    // given up, unless another is less than half as far: switching at every
    // small change of distance would never let the approach be judged.
    int pick = NearestGhost(s, true);
    if (pick >= 0 && currentGhost_ && s.ghosts[static_cast<size_t>(pick)].entity != currentGhost_) {
        for (const Situation::FreeGhost& g : s.ghosts) {
            if (g.entity != currentGhost_ || GivenUp(g.entity) || !InReach(s, g)) continue;
            const float kept = GroundDistance(s.player, g.position);
            const float nearer = GroundDistance(s.player, s.ghosts[static_cast<size_t>(pick)].position);
            // With the kept ghost 6 away, one at 4 does not win since 4 >= 3, but one at 2 does.
            // Exactly half keeps the old one.
            if (nearer >= 0.5f * kept) pick = static_cast<int>(&g - s.ghosts.data());
            break;
        }
    }
    // With nothing in reach, a part-filled tank is sold before walking toward ghosts beyond the
    // rope.
    if (pick < 0 && sellZoneOpen && s.held > 0) return WalkTo(Kind::SellZone, s.sellZone, s);
    if (pick < 0) pick = NearestGhost(s, false);
    if (pick < 0) return {};
    const Situation::FreeGhost& g = s.ghosts[static_cast<size_t>(pick)];
    // Set only here, so a trip to a zone does not lose the ghost, and the preference for it
    // resumes afterwards.
    currentGhost_ = g.entity;
    AutoplayTarget t;
    t.kind = Kind::Ghost;
    t.place = g.position;
    t.entity = g.entity;
    return t;
}

}  // namespace gs
