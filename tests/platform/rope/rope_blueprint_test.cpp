// Blueprint generation: how many particles a path makes, where they sit, what
// they carry, the pool, and the task that spreads a long rope over frames.
#include "platform/rope/rope_blueprint.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/case_name.h"
#include "platform/rope/rope_test_world.h"

namespace gstest {
namespace {

using eng::Vec3;

struct LengthCase {
    const char* name;
    float length;
    int elements;  // at a spacing of 0.1 / 0.5 = 0.2
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LengthCase; without it a failing case is printed as raw bytes.
void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }

class RopeBlueprintLength : public RopeWorld, public testing::WithParamInterface<LengthCase> {};

TEST_P(RopeBlueprintLength, StraightPathMakesEvenlySpacedParticlesEndToEnd) {
    const LengthCase& c = GetParam();
    eng::RopeBlueprint& bp = blueprint(Vec3(1, 0, 0), Vec3(1, 0, 0) + Vec3(0, 0, c.length), 7);
    bp.GenerateNow();
    // These checks are ASSERTs because the loops below index positions and elements by the
    // expected counts; carrying on after a mismatch could read past the end.
    ASSERT_TRUE(bp.isGenerated());
    ASSERT_EQ(bp.activeParticleCount(), c.elements + 1);
    // The total includes the pool: 2 units make 11 active particles, and the 7 spares bring it to
    // 18.
    EXPECT_EQ(bp.particleCount(), c.elements + 1 + 7);
    ASSERT_EQ(static_cast<int>(bp.elements.size()), c.elements);
    // Rounding up leaves the real gap at or below the spacing: 0.5 over 3 elements is about 0.167.
    // For the zero length it is 0, so both particles sit on the start point.
    const float each = c.length / float(c.elements);
    for (int k = 0; k < bp.activeParticleCount(); ++k)
        expectVecNear(bp.positions[static_cast<size_t>(k)], Vec3(1, 0, each * float(k)), 1e-4f);
    for (int k = 0; k < c.elements; ++k) {
        const auto& e = bp.elements[static_cast<size_t>(k)];
        EXPECT_EQ(e.particle1, k);
        EXPECT_EQ(e.particle2, k + 1);
        EXPECT_NEAR(e.restLength, each, 1e-5f);
    }
    EXPECT_NEAR(bp.restLength(), c.length, 1e-4f);
    // This stays the nominal spacing even when the elements were shortened to fit the path.
    EXPECT_FLOAT_EQ(bp.interParticleDistance(), 0.2f);
    EXPECT_FLOAT_EQ(bp.invMasses[0], 10.0f);  // mass 0.1
    EXPECT_FLOAT_EQ(bp.radii[0], 0.05f);      // half the thickness
}

INSTANTIATE_TEST_SUITE_P(Rope, RopeBlueprintLength,
                         testing::Values(LengthCase{"WholeSpacings", 2.0f, 10},
                                         LengthCase{"AHairOverRoundsUp", 2.05f, 11},
                                         LengthCase{"HalfASpacingOverRoundsUp", 0.5f, 3},
                                         LengthCase{"ShorterThanASpacingIsOneElement", 0.1f, 1},
                                         LengthCase{"ZeroIsOneElement", 0.0f, 1}),
                         gstest::CaseName{});

TEST_F(RopeWorld, RopeBlueprintCurvedPathPlacesParticlesOnTheCurveByArcLength) {
    eng::RopeBlueprint bp;
    bp.thickness = 0.1f;
    bp.resolution = 0.5f;
    // A quarter circle of radius 2 (the usual Bezier handles of 0.5523 x radius),
    // then a straight span.
    const float k = 0.5523f * 2;
    // The two vectors after the position are the incoming and outgoing handles, as offsets from
    // the point: this one puts a Bezier control at (2, 0, k), and the next point's incoming one at
    // (k, 0, 2). Zero handles on both sides of the last span make it straight.
    bp.path.AddControlPoint(Vec3(2, 0, 0), Vec3(0), Vec3(0, 0, k), Vec3(0, 1, 0), 0.1f, 0.1f, 1, {}, {}, "a");
    bp.path.AddControlPoint(Vec3(0, 0, 2), Vec3(k, 0, 0), Vec3(0), Vec3(0, 1, 0), 0.1f, 0.1f, 1, {}, {}, "b");
    bp.path.AddControlPoint(Vec3(-1, 0, 2), Vec3(0), Vec3(0), Vec3(0, 1, 0), 0.1f, 0.1f, 1, {}, {}, "c");
    bp.path.FlushEvents();
    bp.GenerateNow();
    const float expectedLength = 3.14159265f + 1.0f;  // the arc is within 0.03% of pi
    EXPECT_NEAR(bp.restLength(), expectedLength, 2e-3f);
    const int n = bp.activeParticleCount();
    expectVecNear(bp.positions.front(), Vec3(2, 0, 0));
    expectVecNear(bp.positions[static_cast<size_t>(n - 1)], Vec3(-1, 0, 2));
    for (int i = 0; i < n; ++i) {
        const Vec3 p = bp.positions[static_cast<size_t>(i)];
        // On the arc (2 from the origin, x >= 0) or on the straight span.
        if (p.x > 1e-3f) {
            EXPECT_NEAR(glm::length(p), 2.0f, 2e-3f) << i;
        } else {
            EXPECT_NEAR(p.z, 2.0f, 1e-4f) << i;
        }
        // Chords of equal arcs are equal (the arc's bend shortens them a hair).
        if (i > 0) {
            // The chord for 0.2 of arc at radius 2 is 4 sin(0.05), about 0.19992, well inside the
            // tolerance. The arc arrives at the second point heading along -x and the span leaves
            // the same way, so no corner shortens the chord across the join.
            const Vec3 previous = bp.positions[static_cast<size_t>(i - 1)];
            EXPECT_NEAR(glm::length(p - previous), bp.elements[0].restLength, 1e-3f) << i;
        }
    }
}

TEST_F(RopeWorld, RopeBlueprintParticlesTakeTheirPropertiesFromTheNearbyControlPoints) {
    eng::RopeBlueprint bp;
    bp.pooledParticles = 2;
    const auto filterA = eng::RopeCollisionFilter::Make(0x1u, 3);
    const auto filterB = eng::RopeCollisionFilter::Make(0x2u, 4);
    bp.path.AddControlPoint(Vec3(0), Vec3(0), Vec3(0), Vec3(0, 1, 0), 0.1f, 0.1f, 1, filterA, {1, 0, 0, 1}, "a");
    bp.path.AddControlPoint(Vec3(0, 0, 2), Vec3(0), Vec3(0), Vec3(0, 1, 0), 0.3f, 0.1f, 3, filterB, {0, 0, 1, 1}, "b");
    bp.GenerateNow();
    // An odd count makes this the exact middle: of 11 particles, index 5 has five on either side.
    const size_t mid = static_cast<size_t>(bp.activeParticleCount() / 2);  // halfway along
    // Mass is blended first and inverted afterwards: (0.1 + 0.3) / 2 = 0.2 gives 5, whereas
    // averaging the inverses would give about 6.67.
    EXPECT_NEAR(bp.invMasses[mid], 1 / 0.2f, 1e-3f);
    // The thickness factor runs from 1 to 3, so it is 2 here and doubles the base radius of 0.05.
    EXPECT_NEAR(bp.radii[mid], 0.05f * 2, 1e-5f);
    EXPECT_NEAR(bp.colors[mid].r, 0.5f, 1e-5f);
    EXPECT_EQ(bp.filters.front(), filterA);
    EXPECT_EQ(bp.filters[static_cast<size_t>(bp.activeParticleCount() - 1)], filterB);
    // Spares copy the rope's end.
    EXPECT_EQ(bp.filters.back(), filterB);
    // Spares are stored after the active particles, so back() is a pooled one and carries the end
    // point's mass of 0.3.
    EXPECT_FLOAT_EQ(bp.invMasses.back(), 1 / 0.3f);
}

// Runs tasks for the tests.
class TaskHost : public eng::Component {};

TEST_F(RopeWorld, RopeBlueprintGenerationIsATaskThatSpreadsALongRopeOverFrames) {
    // 150 units at 0.2: 751 particles, three frames' worth.
    eng::RopeBlueprint& bp = blueprint(Vec3(0), Vec3(150, 0, 0), 5);
    auto& host = entity("Host").addComponent<TaskHost>();
    // The first slice of work runs inside startCoroutine, which is why the blueprint is already
    // generating before any step; the two steps below complete the other two.
    host.startCoroutine(bp.Generate());
    EXPECT_TRUE(bp.isGenerating());
    EXPECT_FALSE(bp.isGenerated());
    step();
    EXPECT_FALSE(bp.isGenerated());
    step();
    ASSERT_TRUE(bp.isGenerated());
    EXPECT_EQ(bp.activeParticleCount(), 751);
    EXPECT_NEAR(bp.restLength(), 150, 1e-2f);
    // A short one is done before the task first waits.
    eng::RopeBlueprint& small = blueprint(Vec3(0), Vec3(1, 0, 0));
    host.startCoroutine(small.Generate());
    EXPECT_TRUE(small.isGenerated());
}

TEST_F(RopeWorld, RopeBlueprintWithoutTwoPointsLoadsNoRope) {
    eng::RopeBlueprint bp;
    bp.path.AddControlPoint(Vec3(1, 2, 3), Vec3(0), Vec3(0), Vec3(0, 1, 0), 0.1f, 0.1f, 1, {}, {}, "only");
    // A single point has no span to sample, so generation finishes with no particles rather than
    // failing.
    bp.GenerateNow();
    EXPECT_EQ(bp.activeParticleCount(), 0);
    EXPECT_TRUE(bp.elements.empty());
    auto& actor = entity("Rope").addComponent<eng::RopeActor>();
    actor.SetBlueprint(bp);
    EXPECT_FALSE(actor.isLoaded());
    // The actor does not generate a blueprint on its own: one handed over before generation leaves
    // it unloaded.
    eng::RopeBlueprint notGenerated;
    actor.SetBlueprint(notGenerated);
    EXPECT_FALSE(actor.isLoaded());
}

}  // namespace
}  // namespace gstest
