// The 2D physics queries against real shapes: where casts meet boxes and
// circles, what layer masks let through, how the overlap buffer is filled, and
// that shapes follow their entities without a step.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "common/case_name.h"
#include "common/scene_fixture.h"
#include "platform/physics2d/box_shape2d.h"
#include "platform/physics2d/circle_shape2d.h"
#include "platform/physics2d/physics2d.h"
#include "platform/physics2d/physics2d_types.h"
#include "platform/scene/data_error.h"
#include "platform/scene/scene_loader.h"

namespace {

using eng::Physics2D;
using eng::RaycastHit2D;
using eng::Vec2;
using eng::Vec3;

// Checks ray casts, circle casts and circle overlaps against geometry worked out by hand. The
// fixture gives each test a new world, its helpers put one shape on one entity, and queries go to
// that world's Physics2D. A parameter table drives single casts at one target centred at the
// origin; the remaining tests build their own scenes for masks, buffers, moving shapes and scene
// data. No test steps the world, so a query has to see each change to a shape or entity by itself.
class Physics2DTest : public gstest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // Runs before every test, so registering the types has to tolerate being repeated within
        // one process.
        eng::registerPhysics2DTypes();
        newWorld();
    }
    // The size is the full extent, not the half: Vec2(2, 2) at the origin has its faces at -1 and
    // 1. The world owns the shape, so the returned reference dies with its entity.
    eng::BoxShape2D& box(Vec3 at, Vec2 size, int layer = 0) {
        eng::Entity& e = world->createEntity("Box");
        e.setPosition(at);
        auto& b = e.addComponent<eng::BoxShape2D>();
        b.size = size;
        b.layer = layer;
        return b;
    }
    eng::CircleShape2D& circle(Vec3 at, float radius, int layer = 0) {
        eng::Entity& e = world->createEntity("Circle");
        e.setPosition(at);
        auto& c = e.addComponent<eng::CircleShape2D>();
        c.radius = radius;
        c.layer = layer;
        return c;
    }
    Physics2D& physics() { return Physics2D::get(*world); }
};

void expectNear(Vec2 got, Vec2 want, float tol, const char* what) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
}

// One cast and its expected result. The direction need not have unit length: {0, -3} from y = 5
// still travels 4 to the top at y = 1. The centroid is where the centre of the cast circle stops,
// which for a ray is the hit point itself. When hit is false the fields after it are not looked
// at.
struct CastCase {
    const char* name;
    bool againstCircle;  // else the box
    Vec2 origin;
    float radius;  // 0: a ray
    Vec2 dir;
    float distance;
    bool hit;
    Vec2 centroid;
    Vec2 point;
    Vec2 normal;
    float travelled;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CastCase; failures then print the case's name instead of its raw bytes.
void PrintTo(const CastCase& c, std::ostream* os) { *os << c.name; }

class Physics2DCast : public Physics2DTest, public ::testing::WithParamInterface<CastCase> {};

// The target: a 2 x 2 box centred at (0, 0), or a circle of radius 1 there.
TEST_P(Physics2DCast, MeetsTheShapeWhereGeometrySays) {
    const CastCase& c = GetParam();
    eng::Shape2D* target = nullptr;
    if (c.againstCircle)
        target = &circle(Vec3(0), 1.0f);
    else
        target = &box(Vec3(0), Vec2(2, 2));
    const RaycastHit2D h = c.radius > 0 ? physics().CircleCast(c.origin, c.radius, c.dir, c.distance)
                                        : physics().Raycast(c.origin, c.dir, c.distance);
    // Fatal on a mismatch, because the comparisons below mean nothing if one side hit and the
    // other missed.
    ASSERT_EQ(h.hit, c.hit);
    if (!c.hit) {
        EXPECT_FALSE(h.collider);
        return;
    }
    // Circle casts settle within Box2D's contact tolerance; rays are exact.
    const float tol = c.radius > 0 ? 3e-3f : 1e-5f;
    expectNear(h.centroid, c.centroid, tol, "centroid");
    expectNear(h.point, c.point, tol, "point");
    // Looser than the positions, since a small error in the centre is divided by the radius: 0.001
    // off on a 0.2 circle at a corner already tilts the normal by about 0.005.
    expectNear(h.normal, c.normal, 1e-2f, "normal");
    EXPECT_NEAR(h.distance, c.travelled, tol);
    // The fraction is the share of the requested distance: 4 travelled out of 10 gives 0.4.
    EXPECT_NEAR(h.fraction, c.distance > 0 ? c.travelled / c.distance : 0.0f, tol);
    EXPECT_EQ(h.collider.get(), target);
}

// The centre runs along y = 1.1 and the corner is at (-1, 1), so contact comes when the centre is
// still 0.1732 short in x: at x = -1.1732, after travelling 3.8268. The normal points from corner
// to centre, (-0.1732, 0.1) / 0.2 = (-0.866, 0.5).
const float kCornerDx = 0.17320508f;  // sqrt(0.2^2 - 0.1^2): a 0.2 circle grazing a corner 0.1 off its path

INSTANTIATE_TEST_SUITE_P(
    Physics2D, Physics2DCast,
    ::testing::Values(
        CastCase{"RayHitsTheNearFace", false, {-5, 0.5f}, 0, {1, 0}, 10, true, {-1, 0.5f}, {-1, 0.5f}, {-1, 0}, 4},
        CastCase{"RayFromAboveHitsTheTop", false, {0.25f, 5}, 0, {0, -3}, 10, true, {0.25f, 1}, {0.25f, 1}, {0, 1}, 4},
        CastCase{"RayTooShortMisses", false, {-5, 0.5f}, 0, {1, 0}, 3.9f, false, {}, {}, {}, 0},
        CastCase{"RayPassingByMisses", false, {-5, 1.01f}, 0, {1, 0}, 10, false, {}, {}, {}, 0},
        CastCase{"RayStartingInsideHitsAtOnce", false, {0.5f, 0}, 0, {0, 2}, 10, true, {0.5f, 0}, {0.5f, 0}, {0, -1}, 0},
        CastCase{"CircleStopsItsRadiusShort", false, {-5, 0.5f}, 0.25f, {1, 0}, 10, true, {-1.25f, 0.5f}, {-1, 0.5f},
                 {-1, 0}, 3.75f},
        CastCase{"CircleGrazingACornerTouchesIt", false, {-5, 1.1f}, 0.2f, {1, 0}, 10, true,
                 {-1 - kCornerDx, 1.1f}, {-1, 1}, {-kCornerDx / 0.2f, 0.5f}, 4 - kCornerDx},
        CastCase{"CirclePassingTheCornerMisses", false, {-5, 1.21f}, 0.2f, {1, 0}, 10, false, {}, {}, {}, 0},
        CastCase{"CircleAlreadyOverlappingHitsAtOnce", false, {-1.1f, 0}, 0.25f, {1, 0}, 10, true, {-1.1f, 0},
                 {-1, 0}, {-1, 0}, 0},
        CastCase{"CircleAgainstCircleMeetsAtTheSumOfRadii", true, {-5, 0}, 0.25f, {1, 0}, 10, true, {-1.25f, 0},
                 {-1, 0}, {-1, 0}, 3.75f},
        CastCase{"RayAgainstCircle", true, {0, -5}, 0, {0, 1}, 10, true, {0, -1}, {0, -1}, {0, -1}, 4},
        CastCase{"ZeroDirectionSweepsNothing", false, {-5, 0}, 0.25f, {0, 0}, 10, false, {}, {}, {}, 0}),
    gstest::CaseName{});

// Both boxes lie on the path of the casts, so a mask holding only layer 7 must look straight
// through the nearer box. The last mask has every bit except 2 and 7 and finds nothing.
TEST_F(Physics2DTest, CastsSeeOnlyTheLayersOfTheirMask) {
    eng::BoxShape2D& nearBox = box(Vec3(0, 0, 0), Vec2(1, 1), 2);
    eng::BoxShape2D& farBox = box(Vec3(5, 0, 0), Vec2(1, 1), 7);
    struct Case {
        uint32_t mask;
        eng::Shape2D* expected;
    };
    for (const Case& c : {Case{Physics2D::kAllLayers, &nearBox}, Case{1u << 2, &nearBox}, Case{1u << 7, &farBox},
                          Case{~(1u << 2) & ~(1u << 7), nullptr}}) {
        SCOPED_TRACE(c.mask);
        const RaycastHit2D ray = physics().Raycast(Vec2(-5, 0), Vec2(1, 0), 20, c.mask);
        const RaycastHit2D sweep = physics().CircleCast(Vec2(-5, 0), 0.2f, Vec2(1, 0), 20, c.mask);
        EXPECT_EQ(ray.collider.get(), c.expected);
        EXPECT_EQ(sweep.collider.get(), c.expected);
        std::array<eng::Ref<eng::Shape2D>, 4> found;
        // This circle lies over the near box only. The far one begins at x = 4.5, so even the mask
        // that lets it through counts 0 here.
        const int n = physics().OverlapCircle(Vec2(0, 0), 0.2f, c.mask, found);
        EXPECT_EQ(n, c.expected == &nearBox ? 1 : 0);
    }
}

TEST_F(Physics2DTest, OverlapFillsAtMostTheBufferAndDropsTheRest) {
    // Centres run from x = 0 to 0.4. The query at 0.2 is at most 0.2 from any of them, well under
    // the radius sum of 0.6, so all five overlap.
    for (int i = 0; i < 5; ++i) circle(Vec3(0.1f * static_cast<float>(i), 0, 0), 0.5f);
    std::array<eng::Ref<eng::Shape2D>, 3> small;
    EXPECT_EQ(physics().OverlapCircle(Vec2(0.2f, 0), 0.1f, Physics2D::kAllLayers, small), 3);
    for (const auto& r : small) EXPECT_TRUE(r);
    // The three entries must be different shapes; which three of the five are kept is left open.
    EXPECT_NE(small[0], small[1]);
    EXPECT_NE(small[1], small[2]);
    EXPECT_NE(small[0], small[2]);

    std::array<eng::Ref<eng::Shape2D>, 8> large;
    EXPECT_EQ(physics().OverlapCircle(Vec2(0.2f, 0), 0.1f, Physics2D::kAllLayers, large), 5);
    EXPECT_FALSE(large[5]) << "entries past the count are left alone";
    // The result counts entries written, not shapes overlapped, so an empty buffer gives 0.
    EXPECT_EQ(physics().OverlapCircle(Vec2(0.2f, 0), 0.1f, Physics2D::kAllLayers, {}), 0);
}

TEST_F(Physics2DTest, OverlapKeepsOnlyTrueOverlapsNotBoundingBoxes) {
    circle(Vec3(0), 1.0f);
    box(Vec3(5, 0, 0), Vec2(2, 2));
    std::array<eng::Ref<eng::Shape2D>, 4> found;
    // The point (0.9, 0.9) is 1.273 from the circle's centre: radii of 1 + 0.2 fall short of it, 1
    // + 0.3 reach it.
    const auto count = [&](Vec2 p, float r) { return physics().OverlapCircle(p, r, Physics2D::kAllLayers, found); };
    EXPECT_EQ(count(Vec2(0.9f, 0.9f), 0.2f), 0) << "inside the circle's box, outside the circle";
    EXPECT_EQ(count(Vec2(0.9f, 0.9f), 0.3f), 1);
    EXPECT_EQ(count(Vec2(1.5f, 0), 0.5f), 0) << "touching is not overlapping";
    EXPECT_EQ(count(Vec2(3.5f, 0), 0.5f), 0) << "touching the box's face";
    EXPECT_EQ(count(Vec2(5, 0), 0.1f), 1) << "well inside the box";
}

TEST_F(Physics2DTest, ShapesFollowTheirEntitiesBeforeEveryQuery) {
    eng::CircleShape2D& c = circle(Vec3(0), 0.5f);
    eng::Entity& e = c.entity();
    // Gives the leftmost surface on the line y = 0. The ray ends at x = 10, so 999 cannot be
    // mistaken for a real hit.
    const auto hitX = [&] {
        const RaycastHit2D h = physics().Raycast(Vec2(-10, 0), Vec2(1, 0), 20);
        return h ? h.point.x : 999.0f;
    };
    EXPECT_NEAR(hitX(), -0.5f, 1e-5f);

    e.setPosition(Vec3(3, 0, 7));  // z plays no part in the 2D world
    EXPECT_NEAR(hitX(), 2.5f, 1e-5f) << "moved without a step";

    eng::Entity& parent = world->createEntity("Parent");
    // Attached before the parent moves, so the move by 1 alone takes the centre from x = 3 to 4
    // and the surface to 3.5.
    e.setParent(&parent);
    parent.setPosition(Vec3(1, 0, 0));
    EXPECT_NEAR(hitX(), 3.5f, 1e-5f) << "the world position counts";

    c.radius = 1.0f;
    EXPECT_NEAR(hitX(), 3.0f, 1e-5f) << "a new radius is picked up";
    // The centre goes from x = 4 to 3, and with radius 1 the surface is at 2.
    c.offset = Vec2(-1, 0);
    EXPECT_NEAR(hitX(), 2.0f, 1e-5f) << "and a new offset";
    e.setEulerAngles(Vec3(0, 0, 90));
    EXPECT_NEAR(physics().Raycast(Vec2(4, -10), Vec2(0, 1), 20).point.y, -2.0f, 1e-4f)
        << "the offset turns with the roll: centre (4, 0) + (0, -1)";
    // Turned back because the rolled circle spans y = -2 to 0 and would only touch the line that
    // hitX casts along.
    e.setEulerAngles(Vec3(0));

    c.setEnabled(false);
    EXPECT_EQ(hitX(), 999.0f) << "a disabled shape is found by nothing";
    c.setEnabled(true);
    parent.setActive(false);
    EXPECT_EQ(hitX(), 999.0f) << "nor one on an inactive entity";
    parent.setActive(true);
    EXPECT_NEAR(hitX(), 2.0f, 1e-5f);

    c.radius = 0;
    EXPECT_EQ(hitX(), 999.0f) << "a shape without area is found by nothing";
    // Restored so that the last miss below can come only from the destruction, not from a missing
    // area.
    c.radius = 1;

    EXPECT_EQ(physics().shapeCount(), 1);
    // Ends the shape along with its entity, so c and e must not be used after this. The count
    // drops at once, before another query runs.
    world->destroyImmediate(e);
    EXPECT_EQ(physics().shapeCount(), 0);
    EXPECT_EQ(hitX(), 999.0f);
}

TEST_F(Physics2DTest, BadShapeDataIsADataErrorNamingTheField) {
    // Wraps one component in the smallest scene around it, so a rejection can only concern that
    // component.
    const auto scene = [](const std::string& shape) {
        return R"({"entities": [{"name": "S", "components": [)" + shape + "]}]}";
    };
    // Layer 31 is the highest that fits a 32-bit mask; 32 and -1 below lie just outside the range.
    EXPECT_NO_THROW(eng::validateSceneText(
        "scenes/t.json", scene(R"({"type": "BoxShape2D", "fields": {"size": [2, 1], "offset": [0, 1], "layer": 31}})")));
    for (const char* bad : {R"({"type": "BoxShape2D", "fields": {"layer": 32}})",
                            R"({"type": "CircleShape2D", "fields": {"layer": -1}})",
                            R"({"type": "CircleShape2D", "fields": {"radius": -0.5}})",
                            R"({"type": "BoxShape2D", "fields": {"size": [1, -1]}})"}) {
        try {
            eng::validateSceneText("scenes/t.json", scene(bad));
            // Reached only when validation throws nothing. The failure is not fatal, so the
            // remaining texts are still tried.
            ADD_FAILURE() << "accepted " << bad;
        } catch (const eng::DataError& e) {
            const std::string what = e.what();
            EXPECT_TRUE(what.find("layer") != std::string::npos || what.find("radius") != std::string::npos ||
                        what.find("size") != std::string::npos)
                << what;
        }
    }
}

}  // namespace
