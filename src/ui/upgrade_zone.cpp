#include "ui/upgrade_zone.h"

#include "catching/hitbox.h"
#include "platform/scene/world.h"

namespace gs {

// The zone lives in the level template, which is spawned after the scene's
// interface is built, so the HUD is there to be found.
void UpgradeZone::Awake() { hud = world().findObjectOfType<Hud>(); }

void UpgradeZone::OnHitboxEnter(Hitbox& hitbox) {
    if (!hitbox.PlayerEntity()) return;
    if (Hud* h = hud.get()) h->SetUpgradeButtonsVisible(true);
}

void UpgradeZone::OnHitboxExit(Hitbox& hitbox) {
    if (!hitbox.PlayerEntity()) return;
    if (Hud* h = hud.get()) h->SetUpgradeButtonsVisible(false);
}

}  // namespace gs
