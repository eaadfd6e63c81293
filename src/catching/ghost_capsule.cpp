#include "catching/ghost_capsule.h"

#include "catching/sell_zone.h"
#include "core/game_events.h"
#include "platform/base/random.h"
#include "platform/scene/entity.h"
#include "platform/scene/world.h"

namespace gs {

namespace {
constexpr const char* kBaseColor = "_BaseColor";
}  // namespace

void GhostCapsule::Start() {
    entity().setLocalScale(eng::Vec3(0));
    // About half the capsules are mirrored along their depth, so a tank of them looks less uniform.
    const float z = eng::Random::value() > 0.5f ? 1.0f : -1.0f;
    popIn_ = eng::Tween::scale(entity(), eng::Vec3(1, 1, z), animationDuration)
                 .setEase(eng::Ease::OutElastic, kElasticAmplitude, kElasticPeriod)
                 .setTarget(*this);
    // Out of step with the other capsules of the tank.
    if (eng::Animator* a = animator.get()) {
        const std::string_view state = a->currentStateName();
        if (!state.empty()) a->Play(state, eng::Random::value());
    }
    SetColor();
}

void GhostCapsule::OnValidate() { SetColor(); }

void GhostCapsule::SetColor() {
    eng::MeshRenderer* renderer = mesh.get();
    // The renderer's current overrides, with the base colour on top, for every slot.
    propertyBlock = eng::MaterialPropertyBlock();
    if (renderer) renderer->GetPropertyBlock(propertyBlock);
    // A template checked on its own has no rarity yet: it keeps its own colour.
    if (!data) return;
    propertyBlock.SetColor(kBaseColor, data->color);
    if (renderer) renderer->SetPropertyBlock(propertyBlock);
}

void GhostCapsule::Destroy() {
    if (leaving_) return;
    leaving_ = true;
    // A drop right after the catch: the pop-in ends at its full size before the shrink takes over.
    popIn_.kill(true);
    // Out of the tank at once, so that the next capsule takes this slot.
    entity().setParent(nullptr, true);
    // It lands at the zone's x and z, always at the same height, whatever the zone's own.
    eng::Vec3 landing = entity().position();
    if (const SellZone* zone = SellZone::instance.get()) landing = zone->entity().position();
    jump_ = eng::Tween::jump(entity(), eng::Vec3(landing.x, kLandingY, landing.z), kJumpHeight, 1, kJumpDuration)
        .setTarget(*this);
    // The shrink ends together with the jump.
    eng::Tween::scale(entity(), 0.0f, animationDuration)
        .setDelay(kJumpDuration - animationDuration)
        .setEase(eng::Ease::InElastic, kElasticAmplitude, kElasticPeriod)
        .setTarget(*this)
        .onComplete([this] { OnShrinkComplete(); });
}

void GhostCapsule::OnShrinkComplete() {
    // Both tweens end in the same frame, in whichever order the tween system
    // holds them: the jump is finished first, so that the capsule is announced
    // on its landing point.
    jump_.kill(true);
    // Listeners still find the capsule, its position and data; it goes right after.
    GameEvents::OnCapsuleDestroyed.raise(eng::Ref<GhostCapsule>(this));
    if (!destroyed()) world().destroy(entity());
}

}  // namespace gs
