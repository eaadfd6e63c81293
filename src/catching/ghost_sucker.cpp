#include "catching/ghost_sucker.h"

#include "catching/ghost.h"
#include "catching/hitbox.h"

namespace gs {

void GhostSucker::Awake() {}
void GhostSucker::Start() {}
void GhostSucker::OnDestroy() {}
void GhostSucker::FixedUpdate() {}
void GhostSucker::OnDrawGizmos() {}
void GhostSucker::OnHitboxEnter(Hitbox&) {}
void GhostSucker::OnHitboxExit(Hitbox&) {}
void GhostSucker::DropGhost() {}
bool GhostSucker::CanDropGhost() const { return false; }
void GhostSucker::OnCaughtGhost(eng::Ref<Ghost>) {}
void GhostSucker::OnUpgrade(UpgradeType) {}
void GhostSucker::FindVisibleTargets(bool) {}
void GhostSucker::UpdateSuckRange() {}
void GhostSucker::UpdateTankCapacity() {}
eng::Task GhostSucker::StartCo() { co_return; }
void GhostSucker::PullTowardsMouth(Ghost&, float, bool) {}

}  // namespace gs
