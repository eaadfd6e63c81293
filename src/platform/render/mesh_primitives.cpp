#include "platform/render/mesh_primitives.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
uint64_t g_nextMeshId = 1;

constexpr int kSlices = 24;        // around the y axis
constexpr int kSphereStacks = 16;  // pole to pole; even, so the equator is a ring
constexpr int kCapStacks = 8;      // per capsule hemisphere
constexpr float kPi = 3.14159265f;

// A point of a profile swept around the y axis: radius, height and the
// surface normal in the (radius, height) plane.
struct ProfilePoint {
    float r, y, nr, ny;
};

// Adds the triangle with the winding its vertex normals ask for, and skips
// the degenerate ones a pole makes.
void addTriangle(Mesh& m, uint32_t a, uint32_t b, uint32_t c) {
    const Vec3 pa = m.vertices[a].position, pb = m.vertices[b].position, pc = m.vertices[c].position;
    const Vec3 n = glm::cross(pb - pa, pc - pa);
    if (glm::dot(n, n) < 1e-12f) return;
    const Vec3 want = m.vertices[a].normal + m.vertices[b].normal + m.vertices[c].normal;
    if (glm::dot(n, want) < 0) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}

// One smooth surface of revolution through the profile points, in order.
void addLathe(Mesh& m, const std::vector<ProfilePoint>& profile, int slices = kSlices) {
    const auto base = static_cast<uint32_t>(m.vertices.size());
    for (const ProfilePoint& p : profile) {
        for (int s = 0; s <= slices; ++s) {
            const float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(slices);
            const float c = std::cos(a), sn = std::sin(a);
            m.vertices.push_back({{p.r * c, p.y, p.r * sn}, glm::normalize(Vec3(p.nr * c, p.ny, p.nr * sn))});
        }
    }
    const auto ring = static_cast<uint32_t>(slices + 1);
    for (uint32_t k = 0; k + 1 < profile.size(); ++k) {
        for (uint32_t s = 0; s < static_cast<uint32_t>(slices); ++s) {
            const uint32_t a = base + k * ring + s, b = a + 1, c = a + ring, d = c + 1;
            addTriangle(m, a, b, d);
            addTriangle(m, a, d, c);
        }
    }
}

// A flat rectangle centred at `center` spanning ±u and ±v, facing n, cut into `rows` along v.
void addQuad(Mesh& m, Vec3 center, Vec3 u, Vec3 v, Vec3 n, int rows) {
    const auto base = static_cast<uint32_t>(m.vertices.size());
    for (int r = 0; r <= rows; ++r) {
        const float t = -1.0f + 2.0f * static_cast<float>(r) / static_cast<float>(rows);
        m.vertices.push_back({center - u + v * t, n});
        m.vertices.push_back({center + u + v * t, n});
    }
    for (uint32_t r = 0; r < static_cast<uint32_t>(rows); ++r) {
        const uint32_t a = base + 2 * r, b = a + 1, c = a + 2, d = a + 3;
        addTriangle(m, a, b, d);
        addTriangle(m, a, d, c);
    }
}

// Hemisphere profile from a pole (sign -1 bottom, +1 top) to its equator or back.
void addArc(std::vector<ProfilePoint>& out, float centerY, float radius, float fromPhi, float toPhi, int steps) {
    for (int i = 0; i <= steps; ++i) {
        const float phi = fromPhi + (toPhi - fromPhi) * static_cast<float>(i) / static_cast<float>(steps);
        const float nr = std::sin(phi), ny = -std::cos(phi);  // phi 0 at the bottom pole
        out.push_back({radius * nr, centerY + radius * ny, nr, ny});
    }
}

// Orders the triangles upper half first and records the two parts.
void splitUpperLower(Mesh& m) {
    const size_t triCount = m.indices.size() / 3;
    std::vector<uint32_t> upper, lower;
    upper.reserve(m.indices.size());
    lower.reserve(m.indices.size());
    for (size_t t = 0; t < triCount; ++t) {
        const uint32_t* tri = &m.indices[t * 3];
        const float cy = (m.vertices[tri[0]].position.y + m.vertices[tri[1]].position.y +
                          m.vertices[tri[2]].position.y) / 3.0f;
        auto& dst = cy > 0 ? upper : lower;
        dst.insert(dst.end(), tri, tri + 3);
    }
    m.indices = upper;
    m.indices.insert(m.indices.end(), lower.begin(), lower.end());
    m.parts = {{0, static_cast<uint32_t>(upper.size())},
               {static_cast<uint32_t>(upper.size()), static_cast<uint32_t>(lower.size())}};
}

// The bell: a dome of radius kBellDome whose equator sits at kBellShoulder,
// then a skirt swept down to a scalloped hem. The hem cannot come from a
// lathe (its height changes around the axis), so the skirt is a grid of its
// own with normals taken from the surface's two tangents. It is finer around
// the axis than the other shapes so that the scallops stay round.
constexpr int kBellSlices = 48;
constexpr int kBellSkirtRows = 8;
constexpr int kBellScallops = 6;
constexpr float kBellDome = 0.42f;
constexpr float kBellShoulder = 0.5f - kBellDome;
constexpr float kBellHem = 0.5f;           // radius at the hem
constexpr float kBellScallopDepth = 0.14f;  // from a low point of the hem to a high one
constexpr float kBellHollow = -0.3f;        // height of the middle of the underside

float bellHemY(float angle) {
    // Low points every 60 degrees from +z (angle pi/2, since z = r sin(angle)).
    return -0.5f + kBellScallopDepth * 0.5f * (1.0f - std::cos(kBellScallops * (angle - kPi / 2)));
}

Vec3 bellSkirtPoint(float angle, float t) {
    const float r = kBellDome + (kBellHem - kBellDome) * t * t;  // leaves the dome straight down
    const float y = kBellShoulder + (bellHemY(angle) - kBellShoulder) * t;
    return {r * std::cos(angle), y, r * std::sin(angle)};
}

void addBell(Mesh& m) {
    std::vector<ProfilePoint> dome;
    addArc(dome, kBellShoulder, kBellDome, kPi / 2, kPi, kCapStacks);
    addLathe(m, dome, kBellSlices);  // as fine as the skirt, so the two meet vertex to vertex

    // The skirt, rows from the shoulder (t = 0) to the hem (t = 1).
    const auto skirt = static_cast<uint32_t>(m.vertices.size());
    constexpr float kStep = 1e-3f;
    for (int k = 0; k <= kBellSkirtRows; ++k) {
        const float t = static_cast<float>(k) / kBellSkirtRows;
        for (int s = 0; s <= kBellSlices; ++s) {
            const float a = 2.0f * kPi * static_cast<float>(s) / kBellSlices;
            const Vec3 p = bellSkirtPoint(a, t);
            const Vec3 along = bellSkirtPoint(a + kStep, t) - bellSkirtPoint(a - kStep, t);
            const Vec3 down = bellSkirtPoint(a, t + kStep) - bellSkirtPoint(a, t - kStep);
            Vec3 n = glm::normalize(glm::cross(along, down));
            if (glm::dot(n, Vec3(p.x, 0, p.z)) < 0) n = -n;
            m.vertices.push_back({p, n});
        }
    }
    const uint32_t ring = kBellSlices + 1;
    for (uint32_t k = 0; k < static_cast<uint32_t>(kBellSkirtRows); ++k) {
        for (uint32_t s = 0; s < static_cast<uint32_t>(kBellSlices); ++s) {
            const uint32_t a = skirt + k * ring + s, b = a + 1, c = a + ring, d = c + 1;
            addTriangle(m, a, b, d);
            addTriangle(m, a, d, c);
        }
    }

    // The underside: a fan from the hem up to the middle of the hollow. Its
    // own vertices, since the hem is a crease.
    const auto under = static_cast<uint32_t>(m.vertices.size());
    m.vertices.push_back({{0, kBellHollow, 0}, {0, -1, 0}});
    for (int s = 0; s <= kBellSlices; ++s) {
        const float a = 2.0f * kPi * static_cast<float>(s) / kBellSlices;
        const Vec3 p = bellSkirtPoint(a, 1);
        // Perpendicular to the slope from the hem up to the middle, facing down.
        const Vec3 n = glm::normalize(Vec3(-(kBellHollow - p.y) * std::cos(a), -kBellHem, -(kBellHollow - p.y) * std::sin(a)));
        m.vertices.push_back({p, n});
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(kBellSlices); ++s) addTriangle(m, under, under + 1 + s, under + 2 + s);
}

std::shared_ptr<const Mesh> build(PrimitiveMesh kind) {
    auto m = std::make_shared<Mesh>();
    switch (kind) {
        case PrimitiveMesh::Box: {
            const Vec3 x(0.5f, 0, 0), y(0, 0.5f, 0), z(0, 0, 0.5f);
            // The four sides are cut at y = 0 so that the halves can differ.
            for (const Vec3 side : {x, -x, z, -z})
                addQuad(*m, side, glm::normalize(glm::cross(y, side)) * 0.5f, y, side * 2.0f, 2);
            addQuad(*m, y, x, z, y * 2.0f, 1);
            addQuad(*m, -y, x, z, y * -2.0f, 1);
            break;
        }
        case PrimitiveMesh::Sphere: {
            std::vector<ProfilePoint> p;
            addArc(p, 0, 0.5f, 0, kPi, kSphereStacks);
            addLathe(*m, p);
            break;
        }
        case PrimitiveMesh::Capsule: {
            std::vector<ProfilePoint> p;
            addArc(p, -0.5f, 0.5f, 0, kPi / 2, kCapStacks);
            p.push_back({0.5f, 0.0f, 1, 0});  // a ring at y = 0 keeps the halves apart
            addArc(p, 0.5f, 0.5f, kPi / 2, kPi, kCapStacks);
            addLathe(*m, p);
            break;
        }
        case PrimitiveMesh::Cylinder: {
            addLathe(*m, {{0.5f, -1, 1, 0}, {0.5f, 0, 1, 0}, {0.5f, 1, 1, 0}});
            addLathe(*m, {{0, 1, 0, 1}, {0.5f, 1, 0, 1}});
            addLathe(*m, {{0, -1, 0, -1}, {0.5f, -1, 0, -1}});
            break;
        }
        case PrimitiveMesh::Plane: {
            addQuad(*m, Vec3(0), Vec3(0.5f, 0, 0), Vec3(0, 0, 0.5f), Vec3(0, 1, 0), 1);
            m->markChanged();
            return m;  // one part
        }
        case PrimitiveMesh::Cone:
        case PrimitiveMesh::Beam: {
            // The side's normal leans up by the slope: run 0.5 over rise 1.
            const Vec3 n = glm::normalize(Vec3(1, 0.5f, 0));
            addLathe(*m, {{0.5f, -0.5f, n.x, n.y}, {0.25f, 0, n.x, n.y}, {0, 0.5f, n.x, n.y}});
            addLathe(*m, {{0, -0.5f, 0, -1}, {0.5f, -0.5f, 0, -1}});
            if (kind == PrimitiveMesh::Beam) {
                // A quarter turn about x takes the point from +y to -z; a
                // rotation keeps the winding.
                for (MeshVertex& v : m->vertices) {
                    v.position = Vec3(v.position.x, v.position.z, -v.position.y);
                    v.normal = Vec3(v.normal.x, v.normal.z, -v.normal.y);
                }
            }
            break;
        }
        case PrimitiveMesh::Bell: addBell(*m); break;
    }
    splitUpperLower(*m);
    m->markChanged();
    return m;
}
}  // namespace

Mesh::Mesh() : id_(g_nextMeshId++) {}

MeshPart Mesh::part(size_t i) const {
    if (parts.empty()) return {0, static_cast<uint32_t>(indices.size())};
    return parts[std::min(i, parts.size() - 1)];
}

void Mesh::markChanged() {
    ++version_;
    if (vertices.empty()) {
        boundsMin_ = boundsMax_ = Vec3(0);
        return;
    }
    boundsMin_ = boundsMax_ = vertices[0].position;
    for (const MeshVertex& v : vertices) {
        boundsMin_ = glm::min(boundsMin_, v.position);
        boundsMax_ = glm::max(boundsMax_, v.position);
    }
}

const std::shared_ptr<const Mesh>& primitiveMesh(PrimitiveMesh kind) {
    static const std::shared_ptr<const Mesh> meshes[] = {
        build(PrimitiveMesh::Box),      build(PrimitiveMesh::Sphere), build(PrimitiveMesh::Capsule),
        build(PrimitiveMesh::Cylinder), build(PrimitiveMesh::Plane),  build(PrimitiveMesh::Cone),
        build(PrimitiveMesh::Bell),     build(PrimitiveMesh::Beam)};
    const auto i = static_cast<size_t>(kind);
    return meshes[i < std::size(meshes) ? i : 0];
}

}  // namespace eng
