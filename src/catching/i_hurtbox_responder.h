#pragma once
// What a Hurtbox hands its contacts to: the vacuum and the zones. A Hitbox
// touching one of the responder's hurtboxes arrives through OnHitboxEnter, and
// its leaving through OnHitboxExit (never for a one-shot hitbox). Both run
// inside the physics engine's trigger notification, between physics steps.
//
// A responder is a component (the hurtbox finds it on its own entity or an
// ancestor), so implementers derive from eng::Component as well as from this.
namespace gs {

class Hitbox;

class IHurtboxResponder {
public:
    virtual void OnHitboxEnter(Hitbox& hitbox) = 0;
    virtual void OnHitboxExit(Hitbox& hitbox) = 0;

protected:
    ~IHurtboxResponder() = default;
};

}  // namespace gs
