#pragma once
// The upgrade zone: while the player stands in it, the HUD shows its upgrade
// buttons. It is the responder of the zone's Hurtbox (on or above it) and
// knows the player by the "Player" tag convention (Hitbox::PlayerEntity):
// only a hitbox whose parent is tagged "Player" counts, so ghosts never show
// the buttons.
//
// It keeps no count of contacts: with two player contacts at once, the first
// to leave hides the buttons. The player's hitbox must report exits (not
// one-shot), or the buttons would stay up after the player left.
#include <tuple>

#include "catching/i_hurtbox_responder.h"
#include "platform/scene/component.h"
#include "platform/scene/fields.h"
#include "platform/scene/handle.h"
#include "ui/hud.h"

namespace gs {

class Hitbox;

class UpgradeZone : public eng::Component, public IHurtboxResponder {
public:
    eng::Ref<Hud> hud;  // the scene's first Hud, found at creation

    static constexpr auto fields() { return std::tuple{eng::state("hud", &UpgradeZone::hud)}; }

    void Awake() override;

    void OnHitboxEnter(Hitbox& hitbox) override;
    void OnHitboxExit(Hitbox& hitbox) override;
};

}  // namespace gs
