#include "catching/hurtbox.h"

#include "platform/scene/entity.h"

namespace gs {

void Hurtbox::Awake() {
    hurtColl = getComponent<eng::Collider>();
    responder = nullptr;
    // Own entity first, then each ancestor; on each, the first component that responds.
    for (eng::Entity* e = &entity(); e && !responder; e = e->parent())
        for (eng::Component* c : e->components())
            if (!c->destroyed() && dynamic_cast<IHurtboxResponder*>(c)) {
                responder = c;
                break;
            }
}

void Hurtbox::TriggerEnter(Hitbox& hitbox) {
    if (removeColliderOnTrigger)
        if (eng::Collider* own = hurtColl.get()) own->setEnabled(false);
    if (IHurtboxResponder* r = Responder()) r->OnHitboxEnter(hitbox);
}

void Hurtbox::TriggerExit(Hitbox& hitbox) {
    // A one-shot hurtbox still reports leaving: its flag plays no part here.
    if (IHurtboxResponder* r = Responder()) r->OnHitboxExit(hitbox);
}

IHurtboxResponder* Hurtbox::Responder() const { return dynamic_cast<IHurtboxResponder*>(responder.get()); }

}  // namespace gs
