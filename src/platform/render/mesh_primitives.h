#pragma once
// Meshes made in code: the primitive shapes that renderers name in data, and
// the Mesh type that code-made geometry (a rope's extrusion, say) fills in.
//
// Triangles are wound so that cross(b - a, c - a) points out of the surface.
// Every primitive except the plane has two parts, each drawn with its own
// material slot: part 0 is the upper half (y > 0), part 1 the lower half.
// With one material both halves take it.
//
// Sizes, all centred on the origin:
//   Box       1 x 1 x 1
//   Sphere    diameter 1
//   Capsule   height 2 along y, radius 0.5
//   Cylinder  height 2 along y, radius 0.5
//   Plane     1 x 1 in x and z, facing +y (one part)
//   Cone      height 1 along y (apex up), base radius 0.5
//   Beam      the cone laid along z, point first: point at z = -0.5, base of
//             radius 0.5 at z = +0.5. An entity's scale multiplies its
//             parents' axis by axis, whatever the rotations between them
//             (Entity::lossyScale), so a shape that must stretch with a
//             parent's z, as a beam that reaches as far as its parent says,
//             has to lie along z itself rather than be a turned child.
//   Bell      height 1 along y, 1 wide: a dome on a skirt that flares a little
//             and ends in a hem rising and falling in six scallops (its low
//             points, at y = -0.5, lie every 60 degrees from +z), closed
//             underneath by a shallow hollow. Its halves split at y = 0, as
//             the others' do: about the dome and about the skirt.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/math.h"
#include "platform/scene/fields.h"

namespace eng {

struct MeshVertex {
    Vec3 position{0, 0, 0};
    Vec3 normal{0, 1, 0};
};

// A range of indices drawn with one material slot.
struct MeshPart {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

class Mesh {
public:
    Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;  // triangles
    std::vector<MeshPart> parts;    // empty: one part of every index

    // Call after changing the arrays: recomputes the bounds and tells renderers
    // to upload the mesh again.
    void markChanged();

    // Unique for the process; renderers key their GPU copies by it.
    uint64_t id() const { return id_; }
    uint32_t version() const { return version_; }
    size_t partCount() const { return parts.empty() ? 1 : parts.size(); }
    MeshPart part(size_t i) const;
    Vec3 boundsMin() const { return boundsMin_; }
    Vec3 boundsMax() const { return boundsMax_; }

private:
    uint64_t id_;
    uint32_t version_ = 0;
    Vec3 boundsMin_{0, 0, 0}, boundsMax_{0, 0, 0};
};

enum class PrimitiveMesh : uint8_t { Box, Sphere, Capsule, Cylinder, Plane, Cone, Bell, Beam };
inline constexpr EnumEntry<PrimitiveMesh> kPrimitiveMeshes[] = {
    {PrimitiveMesh::Box, "Box"},       {PrimitiveMesh::Sphere, "Sphere"}, {PrimitiveMesh::Capsule, "Capsule"},
    {PrimitiveMesh::Cylinder, "Cylinder"}, {PrimitiveMesh::Plane, "Plane"},   {PrimitiveMesh::Cone, "Cone"},
    {PrimitiveMesh::Bell, "Bell"},     {PrimitiveMesh::Beam, "Beam"}};
inline const auto& enumEntries(PrimitiveMesh) { return kPrimitiveMeshes; }

// The shared mesh of a primitive, made on first use and kept for the run.
const std::shared_ptr<const Mesh>& primitiveMesh(PrimitiveMesh kind);

}  // namespace eng
