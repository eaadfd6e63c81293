// The rope's tube mesh: one ring of the section per particle at the particle's
// radius, outward-facing triangles, the entity's frame, and rebuilt in place.
#include "platform/rope/extruded_rope_renderer.h"

#include <gtest/gtest.h>

#include "platform/render/mesh_renderer.h"
#include "platform/rope/rope_test_world.h"

namespace gstest {
namespace {

using eng::Vec3;

class RopeRenderer : public RopeWorld {
protected:
    // A rope of 6 particles along x at y = 1 (fixed, so nothing moves), drawn with a square section.
    eng::ExtrudedRopeRenderer& drawnRope() {
        rope_ = &rope(Vec3(0, 1, 0), Vec3(1, 1, 0), 10);
        for (int k = 0; k < rope_->particleCount(); ++k)
            solver->invMasses[static_cast<size_t>(rope_->solverIndices()[static_cast<size_t>(k)])] = 0;
        auto& r = rope_->entity().addComponent<eng::ExtrudedRopeRenderer>();
        r.section = eng::AssetRef<eng::RopeSection>(
            std::make_shared<eng::RopeSection>(eng::RopeSection::Circle(4)), "");
        r.thicknessScale = 2;
        return r;
    }
    eng::RopeActor* rope_ = nullptr;
};

TEST_F(RopeRenderer, TubeHasARingOfTheSectionAroundEveryParticle) {
    auto& r = drawnRope();
    step();
    const eng::Mesh& m = r.mesh();
    const int rings = rope_->activeParticleCount(), sides = 4;
    ASSERT_EQ(m.vertices.size(), static_cast<size_t>(rings * sides + 2 * (sides + 1)));
    ASSERT_EQ(m.indices.size(), static_cast<size_t>((rings - 1) * sides * 6 + 2 * sides * 3));
    const float radius = 0.05f * 2;  // particle radius x thicknessScale
    for (int k = 0; k < rings; ++k) {
        const Vec3 centre = particle(*rope_, k);
        for (int j = 0; j < sides; ++j) {
            const eng::MeshVertex& v = m.vertices[static_cast<size_t>(k * sides + j)];
            const Vec3 out = v.position - centre;
            EXPECT_NEAR(glm::length(out), radius, 1e-5f);
            EXPECT_NEAR(out.x, 0, 1e-5f);  // square to the rope
            expectVecNear(v.normal, out / radius, 1e-5f);
        }
    }
    // The section turns the same way all along: no twist on a straight rope.
    for (int k = 1; k < rings; ++k)
        expectVecNear(m.vertices[static_cast<size_t>(k * sides)].position - particle(*rope_, k),
                      m.vertices[0].position - particle(*rope_, 0), 1e-5f);
}

TEST_F(RopeRenderer, TrianglesFaceOutOfTheTube) {
    auto& r = drawnRope();
    // Bend the rope so the check covers a turning sweep.
    const auto third = static_cast<size_t>(rope_->solverIndices()[3]);
    solver->positions[third] += eng::Vec4(0, 0.3f, 0.2f, 0);
    step();
    const eng::Mesh& m = r.mesh();
    const int rings = rope_->activeParticleCount(), sides = 4;
    const size_t tubeIndices = static_cast<size_t>((rings - 1) * sides * 6);
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        const Vec3 a = m.vertices[m.indices[t]].position, b = m.vertices[m.indices[t + 1]].position,
                   c = m.vertices[m.indices[t + 2]].position;
        const Vec3 n = glm::cross(b - a, c - a);
        // Outward: away from the nearest particle for the tube, along the rope's end for the caps.
        const Vec3 mid = (a + b + c) / 3.0f;
        Vec3 inside = particle(*rope_, 0);
        for (int k = 0; k < rings; ++k)
            if (glm::length(particle(*rope_, k) - mid) < glm::length(inside - mid)) inside = particle(*rope_, k);
        if (t < tubeIndices) {
            EXPECT_GT(glm::dot(n, mid - inside), 0) << t;
        } else {
            const Vec3 endward = mid.x > 0.5f ? Vec3(1, 0, 0) : Vec3(-1, 0, 0);
            EXPECT_GT(glm::dot(n, endward), 0) << t;
        }
    }
}

TEST_F(RopeRenderer, MeshIsInTheEntitysFrameAndDrawnByItsMeshRenderer) {
    auto& r = drawnRope();
    eng::Entity& e = rope_->entity();
    e.setPosition(Vec3(2, 0, 0));
    e.setEulerAngles(Vec3(0, 90, 0));
    step();
    ASSERT_NE(r.meshRenderer(), nullptr);
    EXPECT_EQ(&r.meshRenderer()->sharedMesh(), &r.mesh());
    const eng::Mesh& m = r.mesh();
    // The first cap's centre is the first particle.
    const size_t cap = static_cast<size_t>(rope_->activeParticleCount() * 4);
    expectVecNear(e.transformPoint(m.vertices[cap].position), particle(*rope_, 0), 1e-5f);
}

// Without a renderer in the world (as here) a frame only marks the tube out
// of date; reading it rebuilds it, in place.
TEST_F(RopeRenderer, MeshIsRebuiltInPlaceWhenReadAfterAFrameAndEmptyWithoutARope) {
    auto& r = drawnRope();
    step();
    const eng::Mesh& m = r.mesh();
    const auto* data = m.vertices.data();
    const uint32_t version = m.version();
    rope_->getComponent<eng::RopeCursor>()->ChangeLength(2.5f);  // spares join the rope
    step();
    EXPECT_EQ(m.version(), version) << "nothing drew it: not rebuilt yet";
    EXPECT_EQ(&r.mesh(), &m);
    EXPECT_GT(m.version(), version);
    EXPECT_EQ(m.vertices.data(), data);
    EXPECT_EQ(m.vertices.size(), static_cast<size_t>(rope_->activeParticleCount() * 4 + 10));
    const uint32_t rebuilt = m.version();
    (void)r.mesh();
    EXPECT_EQ(m.version(), rebuilt) << "a second read within the frame rebuilds nothing";
    rope_->Unload();
    step();
    EXPECT_TRUE(r.mesh().vertices.empty());
    EXPECT_TRUE(m.indices.empty());
}

}  // namespace
}  // namespace gstest
