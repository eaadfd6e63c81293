#pragma once
// The tether: builds the rope that ties the character to the level's hook.
//
// Creation makes the rope actor, its renderer, an empty blueprint and the
// rope cursor on this entity. Start runs AttachHook: a short rope is
// generated from here toward the hook, shot out along the straight line at
// hookShootSpeed until it reaches the hook, then set free and pinned at both
// ends (first particle to `character`, last to the hook's collider). After
// that the length changes only through the cursor.
//
// This entity sits under the character, where the rope leaves it: its local
// position is the first pin's offset on the character's collider.
//
// The hook lives in the level template, spawned at run time, so a scene file
// cannot name it. When `hookAttachment` is unset the rope takes the first
// entity tagged "Hook" (kHookTag), looked up at Start and again when the
// rope is about to be laid out (the level may be spawned in the same frame).
#include <memory>
#include <tuple>

#include "platform/base/math.h"
#include "platform/physics/collider.h"
#include "platform/physics/layer_mask.h"
#include "platform/render/material.h"
#include "platform/rope/extruded_rope_renderer.h"
#include "platform/rope/rope_actor.h"
#include "platform/rope/rope_blueprint.h"
#include "platform/rope/rope_cursor.h"
#include "platform/rope/rope_section.h"
#include "platform/rope/rope_solver.h"
#include "platform/scene/assets.h"
#include "platform/scene/component.h"
#include "platform/scene/fields.h"
#include "platform/scene/handle.h"
#include "platform/scene/task.h"

namespace gs {

class RopeNew : public eng::Component {
public:
    static constexpr const char* kHookTag = "Hook";

    eng::Ref<eng::RopeSolver> solver;
    eng::Ref<eng::Collider> character;
    eng::Ref<eng::Entity> hookAttachment;
    eng::MaterialRef material;
    eng::AssetRef<eng::RopeSection> section;
    float hookResolution = 0.5f;  // kept with the settings; the blueprint's resolution is fixed below
    float hookExtendRetractSpeed = 2;
    float hookShootSpeed = 30;
    int particlePoolSize = 100;
    // Layers the rope's particles collide with. The character's own collider
    // belongs off this mask: a rope tied to the body that also collides with
    // it catches on the body as the character turns and winds round it.
    eng::LayerMask collisionMask = eng::LayerMask::All();

    // Made at creation.
    eng::Ref<eng::RopeActor> rope;
    std::unique_ptr<eng::RopeBlueprint> blueprint;
    eng::Ref<eng::ExtrudedRopeRenderer> ropeRenderer;
    eng::Ref<eng::RopeCursor> cursor;

    static constexpr auto fields() {
        return std::tuple{eng::field("solver", &RopeNew::solver),
                          eng::field("character", &RopeNew::character),
                          eng::field("hookAttachment", &RopeNew::hookAttachment),
                          eng::field("material", &RopeNew::material),
                          eng::field("section", &RopeNew::section),
                          eng::field("hookResolution", &RopeNew::hookResolution),
                          eng::field("hookExtendRetractSpeed", &RopeNew::hookExtendRetractSpeed).min(0),
                          eng::field("hookShootSpeed", &RopeNew::hookShootSpeed).above(0),
                          eng::field("particlePoolSize", &RopeNew::particlePoolSize).above(0),
                          eng::field("collisionMask", &RopeNew::collisionMask)};
    }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // The creation hook's work, safe to call more than once. The player
    // controller calls it from its own creation hook so that the rope actor
    // and cursor exist by then, wherever this component sits in the scene.
    void EnsureCreated();

    eng::Task AttachHook();

private:
    void ResolveHook();
    bool created_ = false;
};

}  // namespace gs
