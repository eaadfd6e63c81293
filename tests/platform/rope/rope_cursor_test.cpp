// Changing a rope's length through its cursor: the rest length becomes what
// was asked, particles come from and go back to the pool, and the rope stays
// one ordered chain whose far side keeps its particles.
#include "platform/rope/rope_cursor.h"

#include <gtest/gtest.h>

#include <set>

#include "common/case_name.h"
#include "platform/rope/rope_test_world.h"

namespace gstest {
namespace {

using eng::Vec3;

// The rope is one chain, start to end, and solverIndices lists it in order.
void expectChain(const eng::RopeActor& r) {
    const auto& el = r.elements();
    ASSERT_EQ(static_cast<int>(el.size()), r.activeParticleCount() - 1);
    for (size_t k = 0; k < el.size(); ++k) {
        EXPECT_EQ(el[k].particle1, r.solverIndices()[k]) << k;
        EXPECT_EQ(el[k].particle2, r.solverIndices()[k + 1]) << k;
        EXPECT_GE(el[k].restLength, 0) << k;
    }
    const std::set<int> distinct(r.solverIndices().begin(), r.solverIndices().end());
    EXPECT_EQ(static_cast<int>(distinct.size()), r.particleCount());
}

struct LengthChange {
    const char* name;
    bool direction;
    float cursorMu;
    float newLength;
    int activeAfter;  // of a rope of 1 unit (6 particles 0.2 apart) with 20 spares
};
void PrintTo(const LengthChange& c, std::ostream* os) { *os << c.name; }

class RopeCursorLength : public RopeWorld, public testing::WithParamInterface<LengthChange> {};

TEST_P(RopeCursorLength, RestLengthBecomesTheAskedLengthUsingThePool) {
    const LengthChange& c = GetParam();
    eng::RopeActor& r = rope(Vec3(0), Vec3(1, 0, 0), 20);
    auto& cursor = *r.getComponent<eng::RopeCursor>();
    cursor.direction = c.direction;
    cursor.cursorMu = c.cursorMu;
    const int startIndex = first(r), endIndex = last(r);
    cursor.ChangeLength(c.newLength);
    EXPECT_NEAR(r.restLength(), std::max(c.newLength, 0.0f), 1e-5f);
    EXPECT_EQ(r.activeParticleCount(), c.activeAfter);
    EXPECT_EQ(r.particleCount(), 26);
    expectChain(r);
    // The rope's ends are the particles they were (pins stay put).
    EXPECT_EQ(first(r), startIndex);
    EXPECT_EQ(last(r), endIndex);
    // Only the cursor's element departs from the rope's spacing.
    int off = 0;
    for (const auto& e : r.elements()) off += std::fabs(e.restLength - 0.2f) > 1e-4f;
    EXPECT_LE(off, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Rope, RopeCursorLength,
    testing::Values(LengthChange{"GrowAtTheStart", true, 0, 3.0f, 16},
                    LengthChange{"GrowByAHairTakesAParticle", true, 0, 1.05f, 7},
                    LengthChange{"SameLengthTakesNone", true, 0, 1.0f, 6},
                    LengthChange{"ShrinkAtTheStart", true, 0, 0.5f, 4},
                    LengthChange{"ShrinkBelowASpacingKeepsTwo", true, 0, 0.05f, 2},
                    LengthChange{"NegativeLengthIsZero", true, 0, -1, 2},
                    LengthChange{"GrowAtTheEndBackwards", false, 1, 2.3f, 13},
                    LengthChange{"ShrinkAtTheEndBackwards", false, 1, 0.3f, 3},
                    LengthChange{"GrowInTheMiddle", true, 0.5f, 2.0f, 11},
                    LengthChange{"ShrinkInTheMiddleBackwards", false, 0.5f, 0.5f, 4}),
    gstest::CaseName{});

TEST_F(RopeWorld, RopeCursorLengtheningAndShorteningBackReturnsParticlesToThePool) {
    eng::RopeActor& r = rope(Vec3(0), Vec3(1, 0, 0), 20);
    auto& cursor = *r.getComponent<eng::RopeCursor>();
    cursor.ChangeLength(3.7f);
    EXPECT_NEAR(r.restLength(), 3.7f, 1e-5f);
    cursor.ChangeLength(1.0f);
    EXPECT_NEAR(r.restLength(), 1.0f, 1e-5f);
    EXPECT_EQ(r.activeParticleCount(), 6);
    EXPECT_EQ(r.pooledParticleCount(), 20);
    expectChain(r);
    // Small steps, as a held key makes every frame, add up to the same length.
    for (int i = 0; i < 60; ++i) cursor.ChangeLength(r.restLength() + 2.0f / 60.0f);
    EXPECT_NEAR(r.restLength(), 3.0f, 1e-4f);
    EXPECT_EQ(r.activeParticleCount(), 16);
}

TEST_F(RopeWorld, RopeCursorStretchesTheCursorElementWhenThePoolIsSpent) {
    eng::RopeActor& r = rope(Vec3(0), Vec3(1, 0, 0), 3);
    auto& cursor = *r.getComponent<eng::RopeCursor>();
    cursor.ChangeLength(5.0f);
    EXPECT_NEAR(r.restLength(), 5.0f, 1e-5f);
    EXPECT_EQ(r.pooledParticleCount(), 0);
    EXPECT_NEAR(r.elements().front().restLength, 5.0f - 7 * 0.2f, 1e-4f);  // 4 old and 3 new at 0.2
    expectChain(r);
}

TEST_F(RopeWorld, RopeCursorPlacesNewParticlesOneSpacingApartFromTheFarSide) {
    eng::RopeActor& r = rope(Vec3(0), Vec3(2, 0, 0), 20);
    // Laid out farther than its rest, as a rope being shot out is.
    const auto second = static_cast<size_t>(r.solverIndices()[1]);
    solver->positions[second] = eng::Vec4(1, 0, 0, 0);
    r.getComponent<eng::RopeCursor>()->ChangeLength(2.5f);
    ASSERT_EQ(r.activeParticleCount(), 14);
    expectVecNear(particle(r, 1), Vec3(0.4f, 0, 0));
    expectVecNear(particle(r, 2), Vec3(0.6f, 0, 0));
    expectVecNear(particle(r, 3), Vec3(0.8f, 0, 0));
    expectVecNear(particle(r, 4), Vec3(1, 0, 0));
    EXPECT_NEAR(r.elements()[0].restLength, 0.1f, 1e-5f);
    // They copy the particle at sourceMu (the start).
    EXPECT_FLOAT_EQ(solver->invMasses[static_cast<size_t>(r.solverIndices()[1])], 10.0f);
}

TEST_F(RopeWorld, RopeCursorDoesNothingWithoutALoadedRope) {
    auto& e = entity("Empty");
    auto& actor = e.addComponent<eng::RopeActor>();
    auto& cursor = e.addComponent<eng::RopeCursor>();
    cursor.ChangeLength(3);
    EXPECT_FALSE(actor.isLoaded());
    EXPECT_EQ(actor.restLength(), 0);
}

}  // namespace
}  // namespace gstest
