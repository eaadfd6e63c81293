#include "catching/sell_zone.h"

#include "catching/ghost_sucker.h"
#include "catching/hitbox.h"

namespace gs {

void SellZone::Awake() { instance = this; }
void SellZone::OnHitboxEnter(Hitbox&) {}
void SellZone::OnHitboxExit(Hitbox&) {}
eng::Task SellZone::DropGhostsCo() { co_return; }

}  // namespace gs
