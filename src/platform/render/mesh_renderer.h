#pragma once
// Draws a mesh at its entity's placement: one of the primitive meshes named in
// data (mesh_primitives.h), or a mesh that code provides. Part i of the mesh
// is drawn with material slot i; parts past the last slot take the last slot
// (so one material colours the whole mesh) and an empty list draws white.
//
// Material property blocks override a slot's base colour without touching the
// (possibly shared) material: a block for one slot wins over the block for the
// whole renderer, which wins over the material. Switching the component off
// (setEnabled(false)) or deactivating its entity hides it.
//
// Designer fields (JSON):
//   {"type": "MeshRenderer", "fields": {
//     "mesh": "Capsule",
//     "materials": ["design/materials/ghost_body.json", {"_BaseColor": "#2B2D42"}],
//     "castBlobShadow": true,
//     "propertyOverrides": [{"materialIndex": 0, "_BaseColor": "#FF4FD8"}]}}
// `propertyOverrides` are blocks applied when the data is loaded, for
// instances that differ from their template only in colour; a materialIndex
// of -1 (the default) sets the block for the whole renderer.
#include <memory>
#include <tuple>
#include <vector>

#include "platform/render/material.h"
#include "platform/render/material_property_block.h"
#include "platform/render/mesh_primitives.h"
#include "platform/scene/component.h"
#include "platform/scene/fields.h"

namespace eng {

struct PropertyOverride {
    int materialIndex = -1;
    Color baseColor{1, 1, 1, 1};

    static constexpr auto fields() {
        return std::tuple{field("materialIndex", &PropertyOverride::materialIndex).min(-1),
                          field("_BaseColor", &PropertyOverride::baseColor)};
    }
};

class MeshRenderer : public Component {
public:
    PrimitiveMesh mesh = PrimitiveMesh::Box;
    std::vector<MaterialRef> materials;
    // A dark soft disc on the ground (y = 0) under the mesh's bounds.
    bool castBlobShadow = false;
    std::vector<PropertyOverride> propertyOverrides;

    static constexpr auto fields() {
        return std::tuple{field("mesh", &MeshRenderer::mesh), field("materials", &MeshRenderer::materials),
                          field("castBlobShadow", &MeshRenderer::castBlobShadow),
                          field("propertyOverrides", &MeshRenderer::propertyOverrides)};
    }

    // Joins the world's renderer, when there is one. A renderer class built on
    // this one calls it from its own Awake.
    void Awake() override;
    // Applies propertyOverrides once they are read from data. Every build of
    // the data does it, run-time copies of a template included (they run no
    // validation hook).
    void OnAfterDeserialize();

    // Copies the block for every slot. An empty block removes the override.
    void SetPropertyBlock(const MaterialPropertyBlock& block);
    // Copies the block for one slot (0-based); an index below 0 is refused.
    void SetPropertyBlock(const MaterialPropertyBlock& block, int materialIndex);
    // Replaces `out` with a copy of the renderer's block (empty when none is set).
    void GetPropertyBlock(MaterialPropertyBlock& out) const;
    void GetPropertyBlock(MaterialPropertyBlock& out, int materialIndex) const;
    bool HasPropertyBlock() const;

    // The base colour slot `materialIndex` is drawn with, after the overrides.
    Color effectiveBaseColor(int materialIndex) const;

    // Draws this mesh instead of the primitive (nullptr goes back to it). The
    // renderer uploads it again whenever its version changes (Mesh::markChanged).
    void setMesh(std::shared_ptr<const Mesh> m) { customMesh_ = std::move(m); }
    // The mesh that is drawn.
    const Mesh& sharedMesh() const;
    const std::shared_ptr<const Mesh>& sharedMeshPtr() const;

    // The mesh's bounds at the entity's placement (an axis-aligned box around
    // the transformed local bounds).
    void worldBounds(Vec3& min, Vec3& max) const;

private:
    MaterialPropertyBlock block_;
    std::vector<MaterialPropertyBlock> slotBlocks_;  // by material index; empty blocks are unset
    std::shared_ptr<const Mesh> customMesh_;
};

}  // namespace eng
