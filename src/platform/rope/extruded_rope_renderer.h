#pragma once
// Draws the RopeActor on the same entity as a tube: `section` swept along the
// rope's particles, `thicknessScale` x each particle's radius from its centre
// line. The tube is a Mesh (platform/mesh_primitives.h) rebuilt in place in
// every LateUpdate while the world has a renderer, and drawn by the entity's
// MeshRenderer (added at creation if the entity has none), so its materials
// colour the rope and enabling that renderer shows or hides it. Without a
// renderer (a headless run that draws nothing) LateUpdate only notes that the
// tube is out of date, and mesh() rebuilds it when read. The mesh is in the
// entity's frame.
//
// The sweep keeps the section's orientation from turning about the rope
// (parallel transport), so a twisted outline stays untwisted. The ends are
// closed with flat caps. Rebuilding allocates only when the rope can hold more
// particles than before (at load), never in a steady frame.
//
// uvScale, normalizeV and uvAnchor describe how a texture would run along the
// tube; the engine's meshes carry no texture coordinates yet, so they are kept
// for that day and do not act.
#include <memory>
#include <tuple>

#include "platform/base/math.h"
#include "platform/render/mesh_primitives.h"
#include "platform/rope/rope_section.h"
#include "platform/scene/assets.h"
#include "platform/scene/component.h"
#include "platform/scene/fields.h"
#include "platform/scene/handle.h"

namespace eng {

class MeshRenderer;
class RopeActor;

class ExtrudedRopeRenderer final : public Component {
public:
    // Designer fields. Without a section the outline is a circle of 8.
    AssetRef<RopeSection> section;
    float thicknessScale = 1.0f;
    Vec2 uvScale{1, 1};
    bool normalizeV = true;
    float uvAnchor = 0;

    static constexpr auto fields() {
        return std::tuple{field("section", &ExtrudedRopeRenderer::section),
                          field("thicknessScale", &ExtrudedRopeRenderer::thicknessScale).min(0),
                          field("uvScale", &ExtrudedRopeRenderer::uvScale),
                          field("normalizeV", &ExtrudedRopeRenderer::normalizeV),
                          field("uvAnchor", &ExtrudedRopeRenderer::uvAnchor)};
    }

    ExtrudedRopeRenderer();

    void Awake() override;
    void LateUpdate() override;
    // Rebuilds the tube from the rope as it is now (LateUpdate does this
    // while something draws it).
    void UpdateMesh();

    // The renderer that draws the tube; set its materials to colour the rope.
    MeshRenderer* meshRenderer() const;
    // The tube, rebuilt first if a LateUpdate has run since it was last built.
    const Mesh& mesh();

private:
    const RopeSection& outline() const;

    std::shared_ptr<Mesh> mesh_;
    Ref<MeshRenderer> renderer_;
    RopeSection fallback_;
    int rings_ = -1, sides_ = -1;  // what the index list was built for
    bool stale_ = false;           // a LateUpdate skipped rebuilding the tube
};

}  // namespace eng
