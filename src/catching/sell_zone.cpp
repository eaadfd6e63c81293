#include "catching/sell_zone.h"

#include "catching/ghost_sucker.h"
#include "catching/hitbox.h"
#include "platform/scene/entity.h"

namespace gs {

void SellZone::Awake() { instance = this; }

void SellZone::OnHitboxEnter(Hitbox& hitbox) {
    eng::Entity* playerEntity = hitbox.PlayerEntity();
    if (!playerEntity) return;
    player = playerEntity->getComponent<PlayerController>();
    ghostSucker = playerEntity->getComponentInChildren<GhostSucker>();
    // An earlier task is not stopped here; it ends by itself once the zone
    // holds no vacuum (after the player leaves).
    dropGhostsRoutine = startCoroutine(DropGhostsCo());
}

void SellZone::OnHitboxExit(Hitbox& hitbox) {
    if (!hitbox.PlayerEntity()) return;
    player = nullptr;
    if (dropGhostsRoutine) stopCoroutine(dropGhostsRoutine);
    ghostSucker = nullptr;
}

eng::Task SellZone::DropGhostsCo() {
    while (true) {
        const GhostSucker* sucker = ghostSucker.get();
        if (!sucker || sucker->GhostsCaught() <= 0) co_return;
        co_await eng::seconds(dropTime);
        // The latest catch may still be shrinking, with no capsule to send off
        // yet: the drop waits for it.
        while (ghostSucker && ghostSucker->GhostsCaught() > 0 && !ghostSucker->CanDropGhost())
            co_await eng::nextFrame();
        if (GhostSucker* s = ghostSucker.get()) s->DropGhost();
    }
}

}  // namespace gs
