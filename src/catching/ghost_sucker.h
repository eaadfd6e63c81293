#pragma once
// The vacuum the player carries. Every physics step it finds the ghosts in a
// cone in front of its nozzle that no obstacle hides, pulls them towards the
// nozzle and marks the near ones as sucked. A ghost whose Hitbox touches the
// nozzle's Hurtbox while the tank has room is caught: it is held in the tank
// (ghostsCaught), and when its shrink ends a capsule is stacked in the tank
// for it. The sell zone drops the held ghosts one by one, last caught first.
//
// On the player's entity or below it; it is the responder of the nozzle's
// Hurtbox. The cone, the nozzle's size and the tank follow the level's upgrade
// tables (LevelInfo) and the bought upgrade levels (SaveLoadManager).
//
// Two counts: GhostsCaught() counts every held ghost, shrinking ones too, and
// every room test uses it; ghostsInBackpack counts finished catches only, and
// OnBackpackChange carries it.
#include <tuple>
#include <vector>

#include "catching/i_hurtbox_responder.h"
#include "core/upgrade_type.h"
#include "platform/physics/collider.h"
#include "platform/physics/layer_mask.h"
#include "platform/scene/assets.h"
#include "platform/scene/component.h"
#include "platform/scene/entity.h"
#include "platform/scene/fields.h"
#include "platform/scene/handle.h"
#include "platform/scene/task.h"
#include "util/range_float.h"

namespace gs {

class Ghost;
class GhostCapsule;
class Hitbox;

class GhostSucker : public eng::Component, public IHurtboxResponder {
public:
    // Ghosts nearer than this (squared distance) to the nozzle are marked sucked.
    static constexpr float kSuckedDistanceSquared = 12.0f;
    // The spring that draws a shrinking ghost onto the nozzle, per unit of suckForce.
    static constexpr float kHeldSpring = 10.0f;
    static constexpr float kMouthTweenDuration = 0.3f;
    // Tank layout: capsules stack up by this much, columns go towards local -x.
    static constexpr float kCapsuleSpacing = 0.3f;

    eng::Ref<eng::Entity> mouth;               // the nozzle's model, scaled by the suck upgrade
    eng::Ref<eng::Entity> mouthSuckTransform;  // cone origin and facing; pulled ghosts are drawn to it
    RangeFloat suckAngleRange{30, 90};         // full opening angle, degrees, at upgrade level 0 .. the last
    RangeFloat mouthScaleRange{1, 2};          // nozzle scale at upgrade level 0 .. the last
    float suckRadius = 6;                      // replaced from the upgrade table at start and on upgrades
    float suckAngle = 75;                      // full opening angle, degrees; replaced likewise
    float suckForce = 1.5f;
    eng::LayerMask ghostMask;                  // kept with the data; nothing consults it
    eng::LayerMask obstacleMask;               // colliders on these layers hide a ghost
    eng::Ref<eng::Entity> tankTransform;       // parent of the capsules
    eng::Template ghostCapsuleTemplate;        // carries a GhostCapsule on its root
    int maxNumberOfVerticalGhosts = 1;         // capsules per column
    eng::Ref<eng::Entity> suckTransform;       // caught ghosts are attached under it
    eng::Ref<eng::Entity> suckEffect;          // shown while the tank has room
    int tankCapacity = 0;
    int suckUpgradeCount = 0;
    int tankUpgradeCount = 0;
    float tankScale = 0;                       // kept with the data; nothing reads it
    float mouthScale = 0;                      // the scale the nozzle is tweened to
    std::vector<eng::Ref<Ghost>> visibleTargets;  // the latest search's finds, in order
    std::vector<eng::Ref<Ghost>> ghostsCaught;    // held ghosts, in the order they touched
    int ghostsInBackpack = 0;

    static constexpr auto fields() {
        return std::tuple{eng::field("mouth", &GhostSucker::mouth),
                          eng::field("mouthSuckTransform", &GhostSucker::mouthSuckTransform),
                          eng::field("suckAngleRange", &GhostSucker::suckAngleRange).range(0, 360).ordered(),
                          eng::field("mouthScaleRange", &GhostSucker::mouthScaleRange).min(0).ordered(),
                          eng::field("suckRadius", &GhostSucker::suckRadius).min(0),
                          eng::field("suckAngle", &GhostSucker::suckAngle).range(0, 360),
                          eng::field("suckForce", &GhostSucker::suckForce).min(0),
                          eng::field("ghostMask", &GhostSucker::ghostMask),
                          eng::field("obstacleMask", &GhostSucker::obstacleMask),
                          eng::field("tankTransform", &GhostSucker::tankTransform),
                          eng::field("ghostCapsuleTemplate", &GhostSucker::ghostCapsuleTemplate),
                          eng::field("maxNumberOfVerticalGhosts", &GhostSucker::maxNumberOfVerticalGhosts).min(1),
                          eng::field("suckTransform", &GhostSucker::suckTransform),
                          eng::field("suckEffect", &GhostSucker::suckEffect),
                          eng::state("tankCapacity", &GhostSucker::tankCapacity),
                          eng::state("suckUpgradeCount", &GhostSucker::suckUpgradeCount),
                          eng::state("tankUpgradeCount", &GhostSucker::tankUpgradeCount),
                          eng::field("tankScale", &GhostSucker::tankScale),
                          eng::state("mouthScale", &GhostSucker::mouthScale),
                          eng::state("visibleTargets", &GhostSucker::visibleTargets),
                          eng::state("ghostsCaught", &GhostSucker::ghostsCaught),
                          eng::state("ghostsInBackpack", &GhostSucker::ghostsInBackpack)};
    }

    int GhostsCaught() const { return static_cast<int>(ghostsCaught.size()); }
    bool Full() const { return GhostsCaught() >= tankCapacity; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void FixedUpdate() override;
    void OnDrawGizmos() override;

    // IHurtboxResponder: a contact with the nozzle catches the touching ghost
    // when the tank has room; leaving does nothing.
    void OnHitboxEnter(Hitbox& hitbox) override;
    void OnHitboxExit(Hitbox& hitbox) override;

    // Drops the most recently caught ghost: its capsule jumps to the sell zone.
    // Nothing when the tank is empty.
    void DropGhost();
    // True when DropGhost would drop now: a held ghost whose catch has ended.
    // The sell zone waits on this while the latest catch is still shrinking.
    bool CanDropGhost() const;

    // Hub handlers.
    void OnCaughtGhost(eng::Ref<Ghost> ghost);
    void OnUpgrade(UpgradeType type);

    void FindVisibleTargets(bool checkWalls);
    void UpdateSuckRange();
    void UpdateTankCapacity();

private:
    // What the vacuum knows of each held ghost beyond ghostsCaught, at the same index.
    struct Held {
        bool finished = false;                // its catch has ended and it is counted in the backpack
        eng::Ref<GhostCapsule> capsule;       // the capsule made for it, once finished
    };

    eng::Task StartCo();
    // Stacks a capsule for a finished catch in the tank; nullptr without a tank or template.
    GhostCapsule* MakeCapsule(const eng::Ref<Ghost>& ghost);

    eng::TaskId startRoutine_;
    std::vector<Held> held_;
    static constexpr size_t kSearchReserve = 64;
    std::vector<eng::Collider*> overlaps_;  // reused by every search; valid only during it
};

}  // namespace gs
