#include "platform/rope/extruded_rope_renderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/gl_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/rope/rope_actor.h"
#include "platform/rope/rope_solver.h"
#include "platform/scene/entity.h"
#include "platform/scene/world.h"

namespace eng {

namespace {

// A unit vector at right angles to `t`, as near to `hint` as can be.
Vec3 perpendicular(Vec3 t, Vec3 hint) {
    Vec3 n = hint - t * glm::dot(t, hint);
    float len = glm::length(n);
    if (len < 1e-4f) {
        const Vec3 other = std::fabs(t.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
        n = other - t * glm::dot(t, other);
        len = glm::length(n);
    }
    return n / len;
}

}  // namespace

ExtrudedRopeRenderer::ExtrudedRopeRenderer() : mesh_(std::make_shared<Mesh>()), fallback_(RopeSection::Circle(8)) {}

void ExtrudedRopeRenderer::Awake() {
    MeshRenderer* r = getComponent<MeshRenderer>();
    if (!r) r = &world().addComponent<MeshRenderer>(entity());
    renderer_ = Ref<MeshRenderer>(r);
    r->setMesh(mesh_);
}

MeshRenderer* ExtrudedRopeRenderer::meshRenderer() const { return renderer_.get(); }

void ExtrudedRopeRenderer::LateUpdate() {
    // The tube is render-only data: with no renderer in the world nothing
    // draws it this frame, and a reader of mesh() has it rebuilt then.
    if (world().system<GlRenderer>())
        UpdateMesh();
    else
        stale_ = true;
}

const Mesh& ExtrudedRopeRenderer::mesh() {
    if (stale_) UpdateMesh();
    return *mesh_;
}

const RopeSection& ExtrudedRopeRenderer::outline() const {
    return section && section->vertexCount() >= 3 ? *section : fallback_;
}

void ExtrudedRopeRenderer::UpdateMesh() {
    stale_ = false;
    Mesh& m = *mesh_;
    const RopeActor* rope = getComponent<RopeActor>();
    const RopeSolver* solver = rope ? rope->loadedSolver() : nullptr;
    const int rings = solver ? rope->activeParticleCount() : 0;
    if (rings < 2) {
        if (!m.vertices.empty() || !m.indices.empty()) {
            m.vertices.clear();
            m.indices.clear();
            m.markChanged();
        }
        rings_ = -1;
        return;
    }
    const RopeSection& shape = outline();
    const int sides = shape.vertexCount();
    // Ring vertices, then each cap's centre and rim (caps need normals of their own).
    const auto vertexCount = static_cast<size_t>(rings * sides + 2 * (sides + 1));
    const auto indexCount = static_cast<size_t>((rings - 1) * sides * 6 + 2 * sides * 3);
    // Room for the most particles the rope can hold, so that a longer rope later
    // does not reallocate.
    const auto most = static_cast<size_t>(std::max(rings, rope->particleCount()));
    m.vertices.reserve(most * static_cast<size_t>(sides) + 2 * static_cast<size_t>(sides + 1));
    m.indices.reserve((most - 1) * static_cast<size_t>(sides) * 6 + 2 * static_cast<size_t>(sides) * 3);
    m.vertices.resize(vertexCount);

    // Into the entity's frame: p_local = M (p - origin), with M = S^-1 R^T;
    // normals go by the inverse transpose, S R^T (then renormalised). Each
    // ring's centre and axes are taken across once, and its vertices are built
    // there, which is exact for any scale since M is linear.
    const Entity& e = entity();
    const Vec3 origin = e.position();
    const glm::mat3 toLocalRotation = glm::mat3_cast(glm::conjugate(e.rotation()));
    const Vec3 s = e.lossyScale();
    const Vec3 invScale(s.x != 0 ? 1 / s.x : 0, s.y != 0 ? 1 / s.y : 0, s.z != 0 ? 1 / s.z : 0);
    const glm::mat3 toLocal = glm::mat3(glm::scale(glm::mat4(1), invScale)) * toLocalRotation;
    const glm::mat3 normalToLocal = glm::mat3(glm::scale(glm::mat4(1), s)) * toLocalRotation;

    const auto& indices = rope->solverIndices();
    auto point = [&](int k) {
        const Vec4& p = solver->positions[static_cast<size_t>(indices[static_cast<size_t>(k)])];
        return Vec3(p.x, p.y, p.z);
    };
    Vec3 tangent(0, 0, 1), normal(0, 1, 0);
    Vec3 firstTangent(0), lastTangent(0);
    for (int k = 0; k < rings; ++k) {
        const Vec3 d = point(std::min(k + 1, rings - 1)) - point(std::max(k - 1, 0));
        const float len = glm::length(d);
        if (len > 1e-6f) tangent = d / len;  // coincident particles keep the last direction
        // Parallel transport: the previous normal, made square to the new tangent.
        normal = perpendicular(tangent, k == 0 ? Vec3(0, 1, 0) : normal);
        const Vec3 binormal = glm::cross(tangent, normal);
        const float radius =
            solver->radii[static_cast<size_t>(indices[static_cast<size_t>(k)])] * thicknessScale;
        const Vec3 centre = toLocal * (point(k) - origin);
        const Vec3 n = toLocal * normal * radius, b = toLocal * binormal * radius;
        const Vec3 nn = normalToLocal * normal, nb = normalToLocal * binormal;
        MeshVertex* ring = &m.vertices[static_cast<size_t>(k * sides)];
        for (int j = 0; j < sides; ++j) {
            const Vec2 o = shape.vertices[static_cast<size_t>(j)];
            ring[j].position = centre + n * o.x + b * o.y;
            const Vec3 out = nn * o.x + nb * o.y;
            const float outLen = glm::length(out);
            ring[j].normal = outLen > 0 ? out / outLen : nn;
        }
        if (k == 0) firstTangent = tangent;
        lastTangent = tangent;
    }
    // Caps: centre first, then a copy of the end ring facing out along the rope.
    for (int cap = 0; cap < 2; ++cap) {
        const int ring = cap == 0 ? 0 : rings - 1;
        const Vec3 facing = glm::normalize(normalToLocal * (cap == 0 ? -firstTangent : lastTangent));
        const size_t base = static_cast<size_t>(rings * sides + cap * (sides + 1));
        m.vertices[base].position = toLocal * (point(ring) - origin);
        m.vertices[base].normal = facing;
        for (int j = 0; j < sides; ++j) {
            m.vertices[base + 1 + static_cast<size_t>(j)].position =
                m.vertices[static_cast<size_t>(ring * sides + j)].position;
            m.vertices[base + 1 + static_cast<size_t>(j)].normal = facing;
        }
    }

    if (rings != rings_ || sides != sides_) {
        // Triangles wind so that cross(b - a, c - a) points out of the tube.
        m.indices.resize(indexCount);
        size_t w = 0;
        auto tri = [&](int a, int b, int c) {
            m.indices[w++] = static_cast<uint32_t>(a);
            m.indices[w++] = static_cast<uint32_t>(b);
            m.indices[w++] = static_cast<uint32_t>(c);
        };
        for (int k = 0; k + 1 < rings; ++k) {
            for (int j = 0; j < sides; ++j) {
                const int j1 = (j + 1) % sides;
                const int a = k * sides + j, b = k * sides + j1;
                const int c = (k + 1) * sides + j, d = (k + 1) * sides + j1;
                tri(a, b, c);
                tri(b, d, c);
            }
        }
        for (int cap = 0; cap < 2; ++cap) {
            const int base = rings * sides + cap * (sides + 1);
            for (int j = 0; j < sides; ++j) {
                const int v0 = base + 1 + j, v1 = base + 1 + (j + 1) % sides;
                if (cap == 0)
                    tri(base, v1, v0);
                else
                    tri(base, v0, v1);
            }
        }
        rings_ = rings;
        sides_ = sides;
    }
    m.markChanged();
}

}  // namespace eng
