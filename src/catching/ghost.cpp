#include "catching/ghost.h"

#include <algorithm>

#include "catching/ghost_sucker.h"
#include "core/game_events.h"
#include "platform/base/time.h"
#include "platform/physics/motion_math.h"
#include "platform/scene/entity.h"
#include "platform/scene/world.h"
#include "platform/tween/tween.h"

namespace gs {

namespace {
constexpr const char* kBaseColor = "_BaseColor";
constexpr const char* kSuckedParameter = "Sucked";
// Below this the horizontal offset from the player has no direction.
constexpr float kMinFacingOffset = 1e-5f;
// A rotation this close to its target counts as there. Composing a child's
// world rotation through its parents can miss the target by a rounding step,
// and writing it again every frame would keep the body awake.
constexpr float kFacingToleranceDegrees = 1e-3f;
}  // namespace

void Ghost::Awake() {
    anim = getComponentInChildren<eng::Animator>();
    rb = getComponent<eng::Rigidbody>();
    startingPosition = entity().position();
    SetGhostColor();
    startRotation = entity().rotation();
}

void Ghost::Start() {
    player = PlayerController::instance;
    // Nothing asked of the ghost yet that would change it: see LateUpdate.
    if (newBeingSuckedState == beingSucked) pauseHooks(eng::kHookLateUpdate);
}

void Ghost::Update() {
    const float dt = eng::Time::deltaTime;
    eng::Quat target = startRotation;
    if (beingSucked) beingSuckedTimer += dt;
    if (beingSucked || caught) {
        if (const PlayerController* p = player.get()) {
            const eng::Vec3 g = entity().position();
            const eng::Vec3 at = p->entity().position();
            const eng::Vec3 away(g.x - at.x, 0, g.z - at.z);
            const float length = glm::length(away);
            // The ghost turns its back on the player: its +z points away from them.
            if (length >= kMinFacingOffset) target = eng::LookRotation(away / length);
        }
    }
    const eng::Quat current = entity().rotation();
    if (current == target || eng::QuatAngle(current, target) <= kFacingToleranceDegrees) {
        // Free and facing where it was placed: every further frame would find
        // the same until the vacuum pulls it (LateUpdate) or catches it (Catch),
        // which wake this hook again.
        if (!beingSucked && !caught) pauseHooks(eng::kHookUpdate);
        return;
    }
    entity().setRotation(eng::RotateTowards(current, target, dt * kTurnRate));
}

void Ghost::FixedUpdate() {
    if (beingSucked || catched) return;
    // A spring of stiffness 1 towards the rest point; the body's drag damps it.
    // A ghost resting on its point gets no force at all, which would wake it
    // (and the body is not even looked up: most of a level's ghosts rest).
    // Resting there, or asleep where it was at the last step (so close to its
    // point that the body drops the spring's force: a larger one would have
    // kept it awake), it has nothing to add until it is moved (the body's
    // step, a teleport, the vacuum's pull all move it), and the physics-step
    // walk passes it by until then. A body just moved is asleep until the
    // step that follows, which this force must reach.
    const eng::Vec3 at = entity().position();
    const eng::Vec3 force = startingPosition - at;
    const bool still = at == springCheckedAt_;
    springCheckedAt_ = at;
    eng::Rigidbody* body = force == eng::Vec3(0) ? nullptr : rb.get();
    if (!body || (still && body->IsSleeping())) {
        pauseHooksUntilMoved(eng::kHookFixedUpdate);
        return;
    }
    body->AddForce(force, eng::ForceMode::Force);
}

void Ghost::LateUpdate() {
    // Runs only after a request that differs from the state (SetSucked wakes
    // it); a level's resting ghosts are not visited here at all.
    pauseHooks(eng::kHookLateUpdate);
    if (newBeingSuckedState == beingSucked) return;
    beingSuckedTimer = 0;
    beingSucked = newBeingSuckedState;
    // Turning (away from the player or back) and, once free, the spring.
    resumeHooks(eng::kHookUpdate | eng::kHookFixedUpdate);
    if (eng::Animator* a = anim.get()) a->SetBool(kSuckedParameter, beingSucked);
}

void Ghost::OnValidate() { SetGhostColor(); }

void Ghost::SetRarity(eng::AssetRef<RarityData> rarityData) {
    data = std::move(rarityData);
    SetGhostColor();
}

void Ghost::SetSucked(bool sucked) {
    if (caught) return;
    newBeingSuckedState = sucked;
    if (sucked != beingSucked) resumeHooks(eng::kHookLateUpdate);
}

eng::Color Ghost::GetColor() const {
    if (UseAltColor) return AltColor;
    if (data) return data->color;
    return eng::Color{0, 0, 0, 1};
}

void Ghost::SetGhostColor() {
    mesh = getComponentInChildren<eng::MeshRenderer>();
    // A block of its own, starting empty: only the base colour of slot 0 is
    // overridden, and the other slots keep their own colours.
    propertyBlock = eng::MaterialPropertyBlock();
    propertyBlock.SetColor(kBaseColor, GetColor());
    if (eng::MeshRenderer* m = mesh.get()) m->SetPropertyBlock(propertyBlock, 0);
}

int Ghost::GetCoinValue() const { return data ? data->money.RandomValue() : 0; }

void Ghost::Catch() {
    if (caught) return;
    if (eng::Rigidbody* body = rb.get()) body->drag = kCatchDrag;
    // Asked before `caught` is set, so that it is taken: a ghost caught while
    // free still turns sucked at the next late-frame hook.
    SetSucked(true);
    eng::Entity* suckPoint = nullptr;
    if (GhostSucker* sucker = world().findObjectOfType<GhostSucker>()) suckPoint = sucker->suckTransform.get();
    caught = true;
    resumeHooks(eng::kHookUpdate);  // it faces away from the player while it shrinks
    if (suckPoint) entity().setParent(suckPoint, true);
    // Sucked for at least kMinSuckedTime in all before the shrink begins.
    const float delay = std::max(0.0f, kMinSuckedTime - beingSuckedTimer);
    eng::Tween::scale(entity(), 0.0f, kShrinkDuration)
        .setEase(eng::Ease::InSine)
        .setDelay(delay)
        .setTarget(*this)
        .onComplete([this] { OnCatchComplete(); });
}

void Ghost::OnCatchComplete() {
    catched = true;
    if (eng::Rigidbody* body = rb.get()) body->isKinematic = true;
    entity().setLocalPosition(eng::Vec3(0));
    // Listeners see the ghost still active; it goes inactive once they return.
    GameEvents::OnCaughtGhost.raise(eng::Ref<Ghost>(this));
    if (!destroyed()) entity().setActive(false);
}

}  // namespace gs
