#include "catching/hitbox.h"

#include "catching/hurtbox.h"

namespace gs {

void Hitbox::Awake() { hitColl = getComponent<eng::Collider>(); }

void Hitbox::OnTriggerEnter(eng::Collider& other) {
    // Any contact spends a one-shot hitbox, even one with nothing to receive it.
    if (removeColliderOnTrigger)
        if (eng::Collider* own = hitColl.get()) own->setEnabled(false);
    // Only the other collider's own entity is looked at, not its parents or children.
    if (Hurtbox* hurtbox = other.entity().getComponent<Hurtbox>()) hurtbox->TriggerEnter(*this);
}

void Hitbox::OnTriggerExit(eng::Collider& other) {
    if (removeColliderOnTrigger) return;
    if (Hurtbox* hurtbox = other.entity().getComponent<Hurtbox>()) hurtbox->TriggerExit(*this);
}

eng::Entity* Hitbox::PlayerEntity() const {
    eng::Entity* parent = entity().parent();
    return parent && parent->compareTag(kPlayerTag) ? parent : nullptr;
}

}  // namespace gs
