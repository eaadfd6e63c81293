#pragma once
// The receiving side of a contact (the vacuum's nozzle, the zones). Passive:
// only Hitbox calls it. It forwards each contact to its responder, the first
// IHurtboxResponder on its own entity or else on the nearest ancestor that has
// one, found at creation. Without a responder it drops every contact.
//
// A one-shot hurtbox (removeColliderOnTrigger) switches its collider off when
// it receives its first contact; its exits still reach the responder.
#include <tuple>

#include "catching/i_hurtbox_responder.h"
#include "platform/physics/collider.h"
#include "platform/scene/component.h"
#include "platform/scene/fields.h"
#include "platform/scene/handle.h"

namespace gs {

class Hitbox;

class Hurtbox : public eng::Component {
public:
    eng::Ref<eng::Collider> hurtColl;     // the first collider on this entity, found at creation
    eng::Ref<eng::Component> responder;   // a component that is an IHurtboxResponder, or null
    bool removeColliderOnTrigger = false;

    static constexpr auto fields() {
        return std::tuple{eng::state("hurtColl", &Hurtbox::hurtColl), eng::state("responder", &Hurtbox::responder),
                          eng::field("removeColliderOnTrigger", &Hurtbox::removeColliderOnTrigger)};
    }

    void Awake() override;

    // Called by Hitbox only, from its trigger hooks.
    void TriggerEnter(Hitbox& hitbox);
    void TriggerExit(Hitbox& hitbox);

    // The responder found at creation, while it lives; nullptr otherwise.
    IHurtboxResponder* Responder() const;
};

}  // namespace gs
