/*
 * Decides which mesh and base colour a renderer is drawn with and where its bounds lie in the
 * world. Overrides loaded from data go through the same Get and Set calls as run-time ones, into
 * one block for the whole renderer and a list of blocks by slot. effectiveBaseColor then searches
 * from the most specific source to the least.
 */
#include "platform/render/mesh_renderer.h"

#include <cmath>

#include "platform/base/log.h"
#include "platform/render/gl_renderer.h"
#include "platform/scene/entity.h"
#include "platform/scene/world.h"

namespace eng {

namespace {
constexpr const char* kBaseColor = "_BaseColor";
}

void MeshRenderer::Awake() {
    if (GlRenderer* r = world().system<GlRenderer>()) r->add(*this);
}

void MeshRenderer::OnAfterDeserialize() {
    for (const PropertyOverride& o : propertyOverrides) {
        MaterialPropertyBlock b;
        if (o.materialIndex < 0) {
            // The current block is fetched first because SetPropertyBlock replaces it whole; other
            // properties in it survive, and a later override for the same index wins.
            GetPropertyBlock(b);
            b.SetColor(kBaseColor, o.baseColor);
            SetPropertyBlock(b);
        } else {
            GetPropertyBlock(b, o.materialIndex);
            b.SetColor(kBaseColor, o.baseColor);
            SetPropertyBlock(b, o.materialIndex);
        }
    }
}

void MeshRenderer::SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }

void MeshRenderer::SetPropertyBlock(const MaterialPropertyBlock& block, int materialIndex) {
    if (materialIndex < 0) {
        Debug::LogError("SetPropertyBlock: material index " + std::to_string(materialIndex) + " on \"" +
                        entity().path() + "\" is below 0");
        return;
    }
    const auto i = static_cast<size_t>(materialIndex);
    // Slots skipped by the growth get empty blocks, which count as unset: a first block for slot 2
    // leaves slots 0 and 1 without an override.
    if (slotBlocks_.size() <= i) slotBlocks_.resize(i + 1);
    slotBlocks_[i] = block;
}

void MeshRenderer::GetPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }

void MeshRenderer::GetPropertyBlock(MaterialPropertyBlock& out, int materialIndex) const {
    if (materialIndex >= 0 && static_cast<size_t>(materialIndex) < slotBlocks_.size())
        out = slotBlocks_[static_cast<size_t>(materialIndex)];
    else
        out.Clear();
}

bool MeshRenderer::HasPropertyBlock() const {
    if (!block_.isEmpty()) return true;
    for (const auto& b : slotBlocks_)
        if (!b.isEmpty()) return true;
    return false;
}

Color MeshRenderer::effectiveBaseColor(int materialIndex) const {
    if (materialIndex >= 0 && static_cast<size_t>(materialIndex) < slotBlocks_.size()) {
        const MaterialPropertyBlock& b = slotBlocks_[static_cast<size_t>(materialIndex)];
        // A slot block without this colour does not end the search; the whole renderer's block is
        // still tried.
        if (b.HasColor(kBaseColor)) return b.GetColor(kBaseColor);
    }
    if (block_.HasColor(kBaseColor)) return block_.GetColor(kBaseColor);
    if (materialIndex >= 0 && static_cast<size_t>(materialIndex) < materials.size())
        return materials[static_cast<size_t>(materialIndex)]->baseColor;
    return Color{};
}

const std::shared_ptr<const Mesh>& MeshRenderer::sharedMeshPtr() const {
    // Both branches are lvalues of the same type, so this returns a reference to the stored
    // pointer and copies nothing.
    return customMesh_ ? customMesh_ : primitiveMesh(mesh);
}

const Mesh& MeshRenderer::sharedMesh() const { return *sharedMeshPtr(); }

void MeshRenderer::worldBounds(Vec3& outMin, Vec3& outMax) const {
    const Mesh& m = sharedMesh();
    const Mat4 w = entity().localToWorldMatrix();
    // Centre and half extents through the absolute matrix: the tight box of the
    // transformed box, without visiting its eight corners.
    const Vec3 c = (m.boundsMin() + m.boundsMax()) * 0.5f, h = (m.boundsMax() - m.boundsMin()) * 0.5f;
    const Vec3 wc = Vec3(w * Vec4(c, 1.0f));
    Vec3 wh(0);
    // Each world axis sums the absolute share of the three local half extents. A unit box turned
    // 45 degrees about y gets 0.707 * 0.5 + 0.707 * 0.5, about 0.707, in x and z, and keeps 0.5 in
    // y.
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) wh[row] += std::fabs(w[col][row]) * h[col];
    outMin = wc - wh;
    outMax = wc + wh;
}

}  // namespace eng
