#pragma once
// The token of one ghost held in the vacuum's tank. The vacuum makes it from
// its template as a child of the tank when a catch ends and sets `data`; it
// pops in and takes its rarity's colour at start. At the sell zone the vacuum
// calls Destroy: it leaves the tank, jumps onto the zone, shrinks away, raises
// OnCapsuleDestroyed (while it still exists, so listeners may read its
// position and data) and destroys its entity.
//
// On the capsule template's root entity, with its model (a MeshRenderer whose
// material has "_BaseColor") and an Animator.
#include <tuple>

#include "catching/rarity_data.h"
#include "platform/anim/animator.h"
#include "platform/render/material_property_block.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/assets.h"
#include "platform/scene/component.h"
#include "platform/scene/fields.h"
#include "platform/scene/handle.h"
#include "platform/tween/tween.h"

namespace gs {

class GhostCapsule : public eng::Component {
public:
    // The jump to the sell zone: its length, its height and where it lands.
    static constexpr float kJumpDuration = 0.5f;
    static constexpr float kJumpHeight = 1.9f;
    static constexpr float kLandingY = -0.5f;
    static constexpr float kElasticAmplitude = 1.3f;
    static constexpr float kElasticPeriod = 0.2f;

    float animationDuration = 0.25f;  // the pop-in, and the final shrink
    eng::AssetRef<RarityData> data;   // set by the vacuum right after making the capsule
    eng::Ref<eng::MeshRenderer> mesh;
    eng::Ref<eng::Animator> animator;
    // Holds the "_BaseColor" override. Not in the field table: a block has no data form.
    eng::MaterialPropertyBlock propertyBlock;

    static constexpr auto fields() {
        return std::tuple{eng::field("animationDuration", &GhostCapsule::animationDuration).range(0.01f, 0.5),
                          eng::state("data", &GhostCapsule::data), eng::field("mesh", &GhostCapsule::mesh),
                          eng::field("animator", &GhostCapsule::animator)};
    }

    void Start() override;
    void OnValidate() override;

    // Sends the capsule from the tank to the sell zone and removes it; called by
    // the vacuum's DropGhost. A second call does nothing.
    void Destroy();
    // True from Destroy on.
    bool IsLeaving() const { return leaving_; }

private:
    void SetColor();
    void OnShrinkComplete();

    eng::TweenHandle popIn_;
    eng::TweenHandle jump_;
    bool leaving_ = false;
};

}  // namespace gs
