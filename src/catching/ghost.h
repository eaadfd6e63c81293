#pragma once
// A ghost placed in a level template. It hovers where it was placed, held by
// a spring; while the vacuum pulls it, it plays its sucked animation and turns
// its back on the player; when the vacuum catches it, it is attached to the
// vacuum's suck point, shrinks away, raises OnCaughtGhost and switches its
// entity off.
//
// On the ghost's root entity, with a dynamic Rigidbody. The model (a
// MeshRenderer whose material has "_BaseColor") and the Animator (with a bool
// "Sucked") sit on it or below it; a Hitbox on it or below it lets the nozzle
// notice contact.
//
// A level holds many of these hovering at rest, so the hooks of a ghost at
// rest write nothing: no rotation already at its target, no zero spring force
// (either would wake its sleeping body). A free ghost facing where it was
// placed also pauses its frame hook, and its late-frame hook waits for a
// sucked request that changes something: the frame walks past such ghosts.
#include <limits>
#include <tuple>

#include "catching/rarity_data.h"
#include "platform/anim/animator.h"
#include "platform/base/math.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/material_property_block.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/assets.h"
#include "platform/scene/component.h"
#include "platform/scene/fields.h"
#include "platform/scene/handle.h"
#include "player/player_controller.h"

namespace gs {

class Ghost : public eng::Component {
public:
    // How long the sucked state lasts at least before the shrink begins, and the shrink's length.
    static constexpr float kMinSuckedTime = 0.2f;
    static constexpr float kShrinkDuration = 0.3f;
    static constexpr float kCatchDrag = 10.0f;
    static constexpr float kTurnRate = 500.0f;  // degrees a second

    eng::Ref<eng::Rigidbody> rb;        // the body on this entity, found at creation
    bool catched = false;               // the catch animation has ended
    eng::AssetRef<RarityData> data;     // the ghost's rarity; may be null
    eng::Color AltColor;                // used instead of the rarity's colour when UseAltColor
    bool UseAltColor = false;
    bool caught = false;                // from the moment the catch begins
    eng::Vec3 startingPosition{0, 0, 0};  // rest point of the spring
    eng::Vec2 velocity{0, 0};           // kept with the data; nothing reads it
    eng::Ref<eng::MeshRenderer> mesh;   // looked up each time the colour is applied
    // Holds the "_BaseColor" override. Not in the field table: a block has no data form.
    eng::MaterialPropertyBlock propertyBlock;
    eng::Ref<eng::Animator> anim;       // found at creation
    bool beingSucked = false;           // changes only in LateUpdate
    bool newBeingSuckedState = false;   // the latest request
    float beingSuckedTimer = 0;         // seconds in the current sucked state
    eng::Quat startRotation = eng::identityQuat();
    eng::Ref<PlayerController> player;  // PlayerController::instance, taken at start

    static constexpr auto fields() {
        return std::tuple{eng::state("rb", &Ghost::rb),
                          eng::state("catched", &Ghost::catched),
                          eng::field("data", &Ghost::data),
                          eng::field("AltColor", &Ghost::AltColor),
                          eng::field("UseAltColor", &Ghost::UseAltColor),
                          eng::state("caught", &Ghost::caught),
                          eng::state("startingPosition", &Ghost::startingPosition),
                          eng::field("velocity", &Ghost::velocity),
                          eng::state("mesh", &Ghost::mesh),
                          eng::state("anim", &Ghost::anim),
                          eng::state("beingSucked", &Ghost::beingSucked),
                          eng::state("newBeingSuckedState", &Ghost::newBeingSuckedState),
                          eng::state("beingSuckedTimer", &Ghost::beingSuckedTimer),
                          eng::state("startRotation", &Ghost::startRotation),
                          eng::state("player", &Ghost::player)};
    }

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnValidate() override;

    void SetRarity(eng::AssetRef<RarityData> rarityData);
    // A request, applied in LateUpdate; ignored once the catch has begun.
    void SetSucked(bool sucked);
    // Attaches the ghost to the vacuum's suck point and shrinks it; OnCatchComplete
    // follows at the end of the shrink. Does nothing on a ghost already caught.
    void Catch();
    eng::Color GetColor() const;
    void SetGhostColor();
    // A random amount from the rarity's money range; 0 without a rarity.
    int GetCoinValue() const;
    bool IsCaught() const { return caught; }
    void OnCatchComplete();

private:
    // Where the spring last looked (FixedUpdate): a body found asleep there
    // again has stayed put.
    eng::Vec3 springCheckedAt_{std::numeric_limits<float>::quiet_NaN()};
};

}  // namespace gs
