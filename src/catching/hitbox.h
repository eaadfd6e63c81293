#pragma once
// The moving side of a contact (a ghost, the player): it listens to the
// physics engine's trigger hooks and relays each contact to the Hurtbox on the
// other collider's own entity (the first one, if there are several).
//
// A one-shot hitbox (removeColliderOnTrigger) switches its collider off at its
// first trigger contact, hurtbox or not, and never reports leaving: a zone it
// entered never learns that it left, so the player's hitbox must not be one.
//
// The "Player" convention: a contact is the player's when the direct parent of
// the hitbox's entity is tagged exactly "Player" (the player's root, which
// carries PlayerController and the vacuum). PlayerEntity() is that one test,
// for every zone that needs it.
#include <tuple>

#include "platform/physics/collider.h"
#include "platform/scene/component.h"
#include "platform/scene/entity.h"
#include "platform/scene/fields.h"
#include "platform/scene/handle.h"

namespace gs {

class Hitbox : public eng::Component {
public:
    static constexpr const char* kPlayerTag = "Player";

    bool removeColliderOnTrigger = false;
    eng::Ref<eng::Collider> hitColl;  // the first collider on this entity, found at creation

    static constexpr auto fields() {
        return std::tuple{eng::field("removeColliderOnTrigger", &Hitbox::removeColliderOnTrigger),
                          eng::state("hitColl", &Hitbox::hitColl)};
    }

    void Awake() override;
    void OnTriggerEnter(eng::Collider& other) override;
    void OnTriggerExit(eng::Collider& other) override;

    // The player's root entity when this hitbox is the player's (its entity's
    // direct parent is tagged "Player"), else nullptr. A hitbox on a root
    // entity, or placed on the "Player" entity itself, is never the player's.
    // Valid for the current call only.
    eng::Entity* PlayerEntity() const;
};

}  // namespace gs
