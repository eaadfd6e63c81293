#pragma once
// The autoplay player's judgement: from what it sees (a Situation), what to
// do next. In order:
//   1. a level screen: the next-level button on the completed screen, retry
//      on game over, the start button on the start screen, else a first
//      touch of the joystick while the level waits for one;
//   2. while playing, in the upgrade zone's centre: the button the first
//      level's tutorial points at (it lets no other through), else the rope
//      when no free ghost is in reach, else the cheapest affordable upgrade
//      (ties in UpgradeType order);
//   3. a full tank, or ghosts still dropping while it stands in the sell
//      zone: the sell zone;
//   4. money that covers an upgrade's next cost: the upgrade zone;
//   5. the nearest free ghost within the rope's reach (it keeps
//      its ghost until that one is caught, unless another is less than half
//      as far);
//   6. ghosts in the tank and none left in reach: the sell zone, so that
//      the money buys a longer rope;
//   7. the nearest free ghost out of reach, as a try;
//   8. else wait.
// A ghost or zone it gave up on (GiveUp: no progress) is left out until the
// given frame. Deterministic: the same situations give the same choices.
#include <vector>

#include "autoplay/autoplay_target.h"
#include "autoplay/situation.h"

namespace gs {

class TargetChooser {
public:
    // A ghost counts as in reach when the rope a catch of it takes
    // (Situation::FreeGhost::ropeToCatch, round the blocks) is within the
    // rope's length less this margin (the rope sags, so its full length is
    // never all walkable). Without that figure: when it lies within the
    // rope's length less the margin of the hook, or within the vacuum's
    // radius of the player, who stands on a reachable point. Anything further
    // waits for a longer rope rather than a walk that the tether stops short.
    static constexpr float kRopeReachMargin = 0.75f;
    // A zone counts as reached within this distance of its centre (the
    // triggers are wider), so that the character stops well inside.
    static constexpr float kZoneCentreRadius = 0.75f;

    AutoplayTarget Choose(const Situation& s, long long frame);
    // Leaves `what` out of the choice until `untilFrame`.
    void GiveUp(const eng::Ref<eng::Entity>& what, long long untilFrame);
    // The player stands in `zone` as near its centre as it gets (the rope or
    // a block holds it off): there counts as arrived from now on.
    void SettleIn(const eng::Ref<eng::Entity>& zone) { settledZone_ = zone; }
    // A new scene: nothing given up, no current ghost.
    void Forget();

private:
    bool GivenUp(const eng::Ref<eng::Entity>& what) const;
    bool InReach(const Situation& s, const Situation::FreeGhost& g) const;
    bool AnyInReach(const Situation& s) const;
    // The upgrade to tap in the zone's centre; -1 for none.
    int UpgradeToBuy(const Situation& s) const;
    AutoplayTarget WalkTo(AutoplayTarget::Kind kind, const Situation::Zone& zone, const Situation& s) const;
    // The nearest free ghost, in reach or not; -1 for none.
    int NearestGhost(const Situation& s, bool inReach) const;

    struct GivenUpEntry {
        eng::Ref<eng::Entity> entity;
        long long untilFrame = 0;
    };
    std::vector<GivenUpEntry> givenUp_;
    eng::Ref<eng::Entity> currentGhost_;
    eng::Ref<eng::Entity> settledZone_;
    long long frame_ = 0;
};

}  // namespace gs
