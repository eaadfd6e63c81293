#pragma once
// The sell zone: while the player stands in it, the vacuum drops its held
// ghosts one every dropTime, last caught first; each capsule jumps onto the
// zone (its landing point is `instance`'s position) and pays out there.
//
// It is the responder of the zone's Hurtbox (on or above it) and knows the
// player by the "Player" tag convention (Hitbox::PlayerEntity). The player's
// hitbox must report exits, so it must not be one-shot.
#include <tuple>

#include "catching/i_hurtbox_responder.h"
#include "platform/scene/component.h"
#include "platform/scene/fields.h"
#include "platform/scene/handle.h"
#include "platform/scene/task.h"
#include "player/player_controller.h"

namespace gs {

class GhostSucker;
class Hitbox;

class SellZone : public eng::Component, public IHurtboxResponder {
public:
    float dropTime = 1.0f;               // wait before the first drop and between drops, seconds
    eng::Ref<PlayerController> player;   // while the player is inside
    eng::Ref<GhostSucker> ghostSucker;   // the vacuum under the "Player" entity, while inside
    // The most recently begun drop task, kept to stop it on leaving. Not in the
    // field table: a task has no data form.
    eng::TaskId dropGhostsRoutine;

    // The level's sell zone: the last one created.
    static inline eng::Ref<SellZone> instance;

    static constexpr auto fields() {
        return std::tuple{eng::field("dropTime", &SellZone::dropTime).min(0), eng::state("player", &SellZone::player),
                          eng::state("ghostSucker", &SellZone::ghostSucker)};
    }

    void Awake() override;

    void OnHitboxEnter(Hitbox& hitbox) override;
    void OnHitboxExit(Hitbox& hitbox) override;

private:
    eng::Task DropGhostsCo();
};

}  // namespace gs
