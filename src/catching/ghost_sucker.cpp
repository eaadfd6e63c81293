#include "catching/ghost_sucker.h"

#include <algorithm>
#include <cmath>

#include "catching/ghost.h"
#include "catching/ghost_capsule.h"
#include "catching/hitbox.h"
#include "core/game_events.h"
#include "core/level_info.h"
#include "core/save_load_manager.h"
#include "platform/base/debug_draw.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/world.h"
#include "platform/tween/tween.h"
#include "util/static_math.h"

namespace gs {

namespace {

// The angle between two directions in degrees (0..180); 0 when either is zero,
// so a collider whose origin sits on the nozzle counts as straight ahead.
float AngleDegrees(eng::Vec3 a, eng::Vec3 b) {
    const float lengths = glm::length(a) * glm::length(b);
    if (lengths == 0) return 0;
    return glm::degrees(std::acos(std::clamp(glm::dot(a, b) / lengths, -1.0f, 1.0f)));
}

float CurrentUpgradeValue(UpgradeType type) {
    // Without a level there is no table: the lookup's own "no answer".
    const LevelInfo* level = LevelInfo::Instance.get();
    return level ? level->GetCurrentUpgradeValue(type) : -1.0f;
}

}  // namespace

void GhostSucker::Awake() {
    // Room for a crowded cone from the start, so that a level's first pulls
    // do not grow these lists in the middle of play (they are only emptied
    // and refilled afterwards).
    visibleTargets.reserve(kSearchReserve);
    overlaps_.reserve(kSearchReserve * 4);
    GameEvents::OnCaughtGhost.add<&GhostSucker::OnCaughtGhost>(this);
    GameEvents::OnUpgrade.add<&GhostSucker::OnUpgrade>(this);
}

void GhostSucker::OnDestroy() {
    GameEvents::OnCaughtGhost.remove<&GhostSucker::OnCaughtGhost>(this);
    GameEvents::OnUpgrade.remove<&GhostSucker::OnUpgrade>(this);
}

void GhostSucker::Start() { startRoutine_ = startCoroutine(StartCo()); }

eng::Task GhostSucker::StartCo() {
    // The level is spawned in LevelGenerator's start hook; its LevelInfo is
    // there by the next frame.
    co_await eng::nextFrame();
    if (const LevelInfo* level = LevelInfo::Instance.get()) {
        suckUpgradeCount = level->GetUpgradesCount(UpgradeType::SuckRadius);
        tankUpgradeCount = level->GetUpgradesCount(UpgradeType::TankCapacity);
    }
    UpdateSuckRange();
    UpdateTankCapacity();
    // Set now, so that the grow tween just begun, which reads its start value
    // in the next frame, runs from this scale to the same one: no growth at start.
    if (eng::Entity* m = mouth.get()) m->setLocalScale(eng::Vec3(mouthScale));
}

void GhostSucker::FixedUpdate() {
    for (size_t i = 0; i < visibleTargets.size(); ++i)
        if (Ghost* ghost = visibleTargets[i].get()) ghost->SetSucked(false);
    visibleTargets.clear();

    if (GhostsCaught() >= tankCapacity) {
        // Full (or not ready): no search, no pull, not even of held ghosts still shrinking.
        if (eng::Entity* effect = suckEffect.get()) effect->setActive(false);
        return;
    }

    FindVisibleTargets(true);
    if (const eng::Entity* nozzle = mouthSuckTransform.get()) {
        const eng::Vec3 o = nozzle->position();
        for (size_t i = 0; i < visibleTargets.size(); ++i) {
            Ghost* ghost = visibleTargets[i].get();
            if (!ghost) continue;
            const eng::Vec3 d = o - ghost->entity().position();
            const float r2 = glm::dot(d, d);
            const float r = std::sqrt(r2);
            // Of size suckForce / r towards the nozzle. A ghost exactly on the
            // nozzle has no direction to be pulled in and gets no force.
            if (r > 0)
                if (eng::Rigidbody* body = ghost->rb.get()) body->AddForce(d / r * suckForce / r, eng::ForceMode::Force);
            if (r2 < kSuckedDistanceSquared) ghost->SetSucked(true);
        }
        // A spring onto the nozzle for the ghosts still shrinking; a finished
        // one is kinematic and inactive, and nothing would move it.
        for (size_t i = 0; i < ghostsCaught.size(); ++i) {
            Ghost* ghost = ghostsCaught[i].get();
            if (!ghost || ghost->catched) continue;
            const eng::Vec3 d = o - ghost->entity().position();
            if (d == eng::Vec3(0)) continue;
            if (eng::Rigidbody* body = ghost->rb.get()) body->AddForce(d * kHeldSpring * suckForce, eng::ForceMode::Force);
        }
    }
    if (eng::Entity* effect = suckEffect.get()) effect->setActive(true);
}

void GhostSucker::FindVisibleTargets(bool checkWalls) {
    visibleTargets.clear();
    const eng::Entity* nozzle = mouthSuckTransform.get();
    // A radius of -1 (no table row) finds nothing.
    if (!nozzle || !(suckRadius >= 0)) return;
    const eng::Vec3 o = nozzle->position();
    const eng::Vec3 f = nozzle->forward();
    eng::Physics::OverlapSphere(o, suckRadius, eng::LayerMask::All(), overlaps_);
    const float halfAngle = suckAngle * 0.5f;
    for (size_t i = 0; i < overlaps_.size(); ++i) {
        eng::Entity& e = overlaps_[i]->entity();
        // The collider entity's origin, not the collider's nearest point.
        const eng::Vec3 v = e.position() - o;
        if (!(AngleDegrees(f, v) < halfAngle)) continue;
        const float distance = glm::length(v);
        if (checkWalls && distance > 0 && eng::Physics::Raycast(o, v / distance, distance, obstacleMask)) continue;
        // Only a collider on the ghost's own entity counts; one on a child does not.
        if (Ghost* ghost = e.getComponent<Ghost>()) visibleTargets.push_back(ghost);
    }
    // The pointers are good only until the next destroy.
    overlaps_.clear();
}

void GhostSucker::OnHitboxEnter(Hitbox& hitbox) {
    Ghost* ghost = hitbox.entity().getComponentInParent<Ghost>();
    if (!ghost || ghost->caught) return;
    // Full: the ghost stays free until a later contact finds room.
    if (GhostsCaught() >= tankCapacity) return;
    ghost->Catch();
    ghostsCaught.push_back(ghost);
    held_.push_back({});
}

void GhostSucker::OnHitboxExit(Hitbox&) {}

void GhostSucker::OnCaughtGhost(eng::Ref<Ghost> ghost) {
    ghostsInBackpack += 1;
    GameEvents::OnBackpackChange.raise(ghostsInBackpack, tankCapacity);
    GhostCapsule* capsule = MakeCapsule(ghost);
    // Remember which capsule stands for which held ghost: catches can end in
    // another order than they began (a ghost sucked longer shrinks sooner).
    for (size_t i = ghostsCaught.size(); i-- > 0;)
        if (ghostsCaught[i] == ghost && !held_[i].finished) {
            held_[i] = {true, capsule};
            break;
        }
}

GhostCapsule* GhostSucker::MakeCapsule(const eng::Ref<Ghost>& ghost) {
    eng::Entity* tank = tankTransform.get();
    if (!tank || !ghostCapsuleTemplate) return nullptr;
    const int n = static_cast<int>(tank->childCount());
    const int m = std::max(1, maxNumberOfVerticalGhosts);
    const int row = n % m;
    const int column = n / m;
    eng::Entity& capsuleEntity = world().instantiate(ghostCapsuleTemplate, tank);
    capsuleEntity.setLocalPosition(eng::Vec3(-kCapsuleSpacing * float(column), kCapsuleSpacing * float(row), 0));
    GhostCapsule* capsule = capsuleEntity.getComponent<GhostCapsule>();
    if (capsule)
        if (const Ghost* g = ghost.get()) capsule->data = g->data;
    return capsule;
}

bool GhostSucker::CanDropGhost() const {
    if (ghostsCaught.empty()) return false;
    // A ghost gone before its catch ended has nothing left to wait for.
    return held_.back().finished || !ghostsCaught.back();
}

void GhostSucker::DropGhost() {
    // The latest catch still shrinking has no capsule yet: it waits (the sell
    // zone asks again), rather than taking another ghost's capsule.
    if (!CanDropGhost()) return;
    const eng::Ref<Ghost> ghost = ghostsCaught.back();
    const Held entry = held_.back();
    ghostsCaught.pop_back();
    held_.pop_back();
    if (entry.finished) {
        ghostsInBackpack -= 1;
        GameEvents::OnBackpackChange.raise(ghostsInBackpack, tankCapacity);
    }
    // The capsule made for this very ghost, wherever it stands in the tank.
    if (GhostCapsule* capsule = entry.capsule.get()) capsule->Destroy();
    GameEvents::OnDropGhost.raise(ghost);
    if (Ghost* g = ghost.get()) world().destroy(*g);
}

void GhostSucker::OnUpgrade(UpgradeType type) {
    switch (type) {
        case UpgradeType::TankCapacity: UpdateTankCapacity(); break;
        case UpgradeType::SuckRadius: UpdateSuckRange(); break;
        case UpgradeType::RopeLength: break;
    }
}

void GhostSucker::UpdateSuckRange() {
    SaveLoadManager* save = SaveLoadManager::Instance.get();
    const int level = save ? save->GetUpgrade(UpgradeType::SuckRadius) : 0;
    const float v = CurrentUpgradeValue(UpgradeType::SuckRadius);
    suckRadius = v;
    if (eng::Entity* effect = suckEffect.get()) effect->setLocalScale(eng::Vec3(1, 1, v * 0.5f));
    if (suckUpgradeCount >= 2) {
        const float last = static_cast<float>(suckUpgradeCount - 1);
        suckAngle = StaticMath::RemapClamped(float(level), 0, last, suckAngleRange.min, suckAngleRange.max);
        mouthScale = StaticMath::RemapClamped(float(level), 0, last, mouthScaleRange.min, mouthScaleRange.max);
    } else {
        // A table of one row (or none) has no span to spread the range over:
        // the cone and the nozzle stay at their level-0 settings.
        suckAngle = suckAngleRange.min;
        mouthScale = mouthScaleRange.min;
    }
    if (eng::Entity* m = mouth.get())
        eng::Tween::scale(*m, mouthScale, kMouthTweenDuration)
            .setEase(eng::Ease::OutBack)
            .setTarget(*this)
            .onComplete([this] {
                if (eng::Entity* nozzleModel = mouth.get()) nozzleModel->setLocalScale(eng::Vec3(mouthScale));
            });
}

void GhostSucker::UpdateTankCapacity() {
    // Truncated toward zero; held inside int's range, where a float converts safely.
    const float v = CurrentUpgradeValue(UpgradeType::TankCapacity);
    tankCapacity = static_cast<int>(std::clamp(v, -2.0e9f, 2.0e9f));
    GameEvents::OnBackpackChange.raise(ghostsInBackpack, tankCapacity);
}

void GhostSucker::OnDrawGizmos() {
    if (const eng::Entity* nozzle = mouthSuckTransform.get()) eng::DebugDraw::wireSphere(nozzle->position(), suckRadius);
}

}  // namespace gs
