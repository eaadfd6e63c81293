// Ray casts and sphere overlaps: masks, exact shapes (not bounds), switched-off
// colliders, triggers, and the caller's buffer or vector.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <utility>
#include <optional>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "common/case_name.h"
#include "platform/physics/physics_test_world.h"

namespace gstest {
namespace {

using eng::LayerMask;
using eng::Physics;
using eng::QueryTriggerInteraction;
using eng::RaycastHit;
using eng::Vec3;

class PhysicsQuery : public PhysicsWorld {
protected:
    // Two walls across the +x axis: "Near" on layer 3 at x = 5, "Far" on layer 5 at x = 10.
    void twoWalls() {
        auto& nearWall = entity("Near", Vec3(5, 0, 0));
        nearWall.setLayer(3);
        box(nearWall, Vec3(1, 4, 4));
        auto& farWall = entity("Far", Vec3(10, 0, 0));
        farWall.setLayer(5);
        box(farWall, Vec3(1, 4, 4));
    }
    std::optional<std::string> firstHit(LayerMask mask, Vec3 origin = Vec3(0), float maxDistance = 100) {
        RaycastHit hit;
        if (!Physics::Raycast(origin, Vec3(1, 0, 0), maxDistance, mask, hit)) return std::nullopt;
        return hit.collider->entity().name();
    }
    int overlapCount(Vec3 center, float radius, LayerMask mask = LayerMask::All()) {
        std::array<eng::Collider*, 8> found{};
        return Physics::OverlapSphere(center, radius, mask, found);
    }
};

struct MaskCase {
    const char* name;
    LayerMask mask;
    std::optional<std::string> expected;
};
void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }

class PhysicsQueryMask : public PhysicsQuery, public testing::WithParamInterface<MaskCase> {};

TEST_P(PhysicsQueryMask, RayFindsTheNearestColliderOnTheMasksLayers) {
    twoWalls();
    EXPECT_EQ(firstHit(GetParam().mask), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Physics, PhysicsQueryMask,
                         testing::Values(MaskCase{"AllFindsNear", LayerMask::All(), "Near"},
                                         MaskCase{"Layer3FindsNear", LayerMask::Layer(3), "Near"},
                                         MaskCase{"Layer5FindsFar", LayerMask::Layer(5), "Far"},
                                         MaskCase{"AllButLayer3FindsFar", ~LayerMask::Layer(3), "Far"},
                                         MaskCase{"OtherLayersFindNothing", LayerMask::Layers({0, 7}), std::nullopt},
                                         MaskCase{"NoneFindsNothing", LayerMask::None(), std::nullopt}),
                         gstest::CaseName{});

TEST_F(PhysicsQuery, RayReportsPointNormalAndDistanceAndStopsAtMaxDistance) {
    twoWalls();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(0, 1, 0), Vec3(2, 0, 0), 20, LayerMask::All(), hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-5f);
    expectVecNear(hit.point, Vec3(4.5f, 1, 0));
    expectVecNear(hit.normal, Vec3(-1, 0, 0));
    EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3(1, 0, 0), 4.4f));
    EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3(0), 100));
}

struct ShapeCase {
    const char* name;
    eng::ColliderShape shape;
    Vec3 origin, direction;
    float distance;
    Vec3 normal;
};
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class PhysicsQueryShape : public PhysicsQuery, public testing::WithParamInterface<ShapeCase> {};

// Every shape sits at (0, 0, 5): a unit box turned 45 degrees about y, a ball
// of radius 1, a capsule of radius 0.5 lying along x, 3 long.
TEST_P(PhysicsQueryShape, RayMeetsTheExactSurface) {
    const ShapeCase& c = GetParam();
    auto& e = entity("Shape", Vec3(0, 0, 5));
    switch (c.shape) {
        case eng::ColliderShape::Box:
            e.setEulerAngles(Vec3(0, 45, 0));
            box(e);
            break;
        case eng::ColliderShape::Sphere: sphere(e, 1); break;
        case eng::ColliderShape::Capsule: capsule(e, 0.5f, 3, 0); break;
    }
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(c.origin, c.direction, 100, LayerMask::All(), hit)) << c.name;
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.name;
    expectVecNear(hit.normal, c.normal);
}

const float kHalfDiagonal = 0.70710678f;

INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsQueryShape,
    testing::Values(
        ShapeCase{"TurnedBox", eng::ColliderShape::Box, Vec3(0.2f, 0, 0), Vec3(0, 0, 1), 5 - kHalfDiagonal + 0.2f,
                  glm::normalize(Vec3(1, 0, -1))},
        ShapeCase{"Ball", eng::ColliderShape::Sphere, Vec3(0, 0.6f, 0), Vec3(0, 0, 1), 5 - 0.8f, Vec3(0, 0.6f, -0.8f)},
        ShapeCase{"CapsuleSide", eng::ColliderShape::Capsule, Vec3(0.8f, 5, 5), Vec3(0, -1, 0), 4.5f, Vec3(0, 1, 0)},
        ShapeCase{"CapsuleCap", eng::ColliderShape::Capsule, Vec3(10, 0, 5), Vec3(-1, 0, 0), 8.5f, Vec3(1, 0, 0)}),
    gstest::CaseName{});

TEST_F(PhysicsQuery, RayIgnoresTheColliderItStartsInside) {
    twoWalls();
    EXPECT_EQ(firstHit(LayerMask::All(), Vec3(5, 0, 0)), "Far");
}

TEST_F(PhysicsQuery, SwitchedOffAndInactiveCollidersAreNotFound) {
    twoWalls();
    world->findEntity("Near")->getComponent<eng::Collider>()->setEnabled(false);
    EXPECT_EQ(firstHit(LayerMask::All()), "Far");
    world->findEntity("Far")->setActive(false);
    EXPECT_EQ(firstHit(LayerMask::All()), std::nullopt);
    EXPECT_EQ(overlapCount(Vec3(7.5f, 0, 0), 3), 0);
}

TEST_F(PhysicsQuery, TriggersAreFoundUnlessAskedNotTo) {
    auto& zone = entity("Zone", Vec3(3, 0, 0));
    box(zone).isTrigger = true;
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast(Vec3(0), Vec3(1, 0, 0), 10, LayerMask::All(), hit));
    EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3(1, 0, 0), 10, LayerMask::All(), hit, QueryTriggerInteraction::Ignore));
    std::array<eng::Collider*, 4> found{};
    EXPECT_EQ(Physics::OverlapSphere(Vec3(3, 0, 0), 1, LayerMask::All(), found), 1);
    EXPECT_EQ(Physics::OverlapSphere(Vec3(3, 0, 0), 1, LayerMask::All(), found, QueryTriggerInteraction::Ignore), 0);
}

TEST_F(PhysicsQuery, QueriesSeeCollidersWhereTheirEntitiesAreNow) {
    twoWalls();
    world->findEntity("Near")->setPosition(Vec3(5, 10, 0));  // no step since
    EXPECT_EQ(firstHit(LayerMask::All()), "Far");
}

// A collider's volume is kept between queries: after a first query finds a
// ball of radius 0.5 at (0, 0, 3) under a parent, each change must be seen
// by the next one (a ray along +x at height 0, z = 3, and an overlap at the
// ball's old centre).
struct KeptVolumeCase {
    const char* name;
    void (*change)(eng::Entity& parent, eng::SphereCollider& ball);
    bool rayHits;
    bool overlapFinds;
};
void PrintTo(const KeptVolumeCase& c, std::ostream* os) { *os << c.name; }

class PhysicsQueryKeptVolume : public PhysicsQuery, public testing::WithParamInterface<KeptVolumeCase> {};

TEST_P(PhysicsQueryKeptVolume, AChangeSinceTheLastQueryIsSeen) {
    auto& parent = entity("Parent");
    auto& child = entity("Ball", Vec3(5, 0, 3), &parent);
    auto& ball = sphere(child, 0.5f);
    ASSERT_TRUE(firstHit(LayerMask::All(), Vec3(0, 0, 3)));
    ASSERT_EQ(overlapCount(Vec3(5, 0, 3), 0.1f), 1);
    GetParam().change(parent, ball);
    EXPECT_EQ(firstHit(LayerMask::All(), Vec3(0, 0, 3)).has_value(), GetParam().rayHits);
    EXPECT_EQ(overlapCount(Vec3(5, 0, 3), 0.1f), GetParam().overlapFinds ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsQueryKeptVolume,
    testing::Values(
        KeptVolumeCase{"ParentMovedUp", [](eng::Entity& p, eng::SphereCollider&) { p.setPosition(Vec3(0, 2, 0)); },
                       false, false},
        KeptVolumeCase{"ParentTurnedAway",
                       [](eng::Entity& p, eng::SphereCollider&) { p.setEulerAngles(Vec3(0, 90, 0)); }, false, false},
        KeptVolumeCase{"ParentScaledUp",
                       [](eng::Entity& p, eng::SphereCollider&) { p.setLocalScale(Vec3(3, 3, 3)); }, false, false},
        KeptVolumeCase{"CenterRaised", [](eng::Entity&, eng::SphereCollider& b) { b.center = Vec3(0, 2, 0); },
                       false, false},
        KeptVolumeCase{"RadiusShrunkBelowTheOverlap",
                       [](eng::Entity&, eng::SphereCollider& b) { b.radius = 0.01f; }, true, true},
        KeptVolumeCase{"RadiusGrownOverTheRayOrigin",
                       [](eng::Entity&, eng::SphereCollider& b) { b.radius = 6; }, false, true}),
    [](const testing::TestParamInfo<KeptVolumeCase>& info) { return std::string(info.param.name); });

// Each of these colliders has bounds that reach the query ball at the origin
// (radius 0.6), but only "Reaches" has any of its volume inside it.
TEST_F(PhysicsQuery, OverlapFindsVolumesThatReachTheSphereNotJustTheirBounds) {
    sphere(entity("BallOffCorner", Vec3(1.2f, 1.2f, 0)), 1.0f);  // bounds from 0.2; surface 0.70 away
    auto& turned = entity("TurnedBox", Vec3(1.2f, 0, 1.2f));
    turned.setEulerAngles(Vec3(0, 45, 0));
    box(turned, Vec3(1.2f, 1, 1.2f));  // bounds from 0.35; nearest face 1.10 away
    auto& slanted = entity("SlantedCapsule", Vec3(-1, 1, 0));
    slanted.setEulerAngles(Vec3(0, 0, 45));
    capsule(slanted, 0.2f, 3, 0);  // bounds hold the origin; its axis passes 1.41 away
    sphere(entity("Reaches", Vec3(0, -1.05f, 0)), 0.5f);

    std::array<eng::Collider*, 8> found{};
    const int n = Physics::OverlapSphere(Vec3(0), 0.6f, LayerMask::All(), found);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(found[0]->entity().name(), "Reaches");
}

TEST_F(PhysicsQuery, OverlapWritesNoMoreThanTheBufferHoldsAndHonoursTheMask) {
    for (int i = 0; i < 4; ++i) {
        auto& e = entity("Ball" + std::to_string(i), Vec3(float(i) * 0.1f, 0, 0));
        e.setLayer(i % 2);
        sphere(e, 0.5f);
    }
    std::array<eng::Collider*, 3> found{};
    EXPECT_EQ(Physics::OverlapSphere(Vec3(0), 1, LayerMask::All(), found), 3);
    EXPECT_EQ(found[0]->entity().name(), "Ball0");
    EXPECT_EQ(Physics::OverlapSphere(Vec3(0), 1, LayerMask::Layer(1), found), 2);
    EXPECT_EQ(found[1]->entity().name(), "Ball3");
    EXPECT_EQ(Physics::OverlapSphere(Vec3(0), 1, LayerMask::All(), std::span<eng::Collider*>()), 0);
}

// A crowd in reach larger than any buffer a caller would start with, such as
// every ghost round the vacuum's mouth.
TEST_F(PhysicsQuery, OverlapIntoAVectorReturnsEveryColliderInReachInTheSpanOrder) {
    constexpr int kCrowd = 100;
    for (int i = 0; i < kCrowd; ++i) {
        auto& e = entity("Ball" + std::to_string(i), Vec3(float(i) * 0.01f, 0, 0));
        e.setLayer(i % 2);
        sphere(e, 0.5f);
    }
    sphere(entity("Away", Vec3(10, 0, 0)), 0.5f);
    std::vector<eng::Collider*> found(3, nullptr);  // what it held before is not kept
    found.reserve(8);

    ASSERT_EQ(Physics::OverlapSphere(Vec3(0), 1, LayerMask::All(), found), kCrowd);
    ASSERT_EQ(found.size(), size_t(kCrowd));
    std::array<eng::Collider*, kCrowd> spanFound{};
    ASSERT_EQ(Physics::OverlapSphere(Vec3(0), 1, LayerMask::All(), spanFound), kCrowd);
    for (int i = 0; i < kCrowd; ++i) EXPECT_EQ(found[size_t(i)], spanFound[size_t(i)]) << i;

    EXPECT_EQ(Physics::OverlapSphere(Vec3(0), 1, LayerMask::Layer(1), found), kCrowd / 2);
    EXPECT_EQ(found.front()->entity().name(), "Ball1");
    EXPECT_EQ(Physics::OverlapSphere(Vec3(0), 1, LayerMask::None(), found), 0);
    EXPECT_TRUE(found.empty());
}

TEST_F(PhysicsQuery, RepeatedOverlapIntoTheSameVectorAllocatesNothing) {
    if (!alloc_counter::available()) GTEST_SKIP() << "allocation counting is off in sanitizer builds";
    for (int i = 0; i < 40; ++i) sphere(entity("Ball" + std::to_string(i), Vec3(float(i) * 0.02f, 0, 0)), 0.5f);
    std::vector<eng::Collider*> found;
    alloc_counter::start();
    Physics::OverlapSphere(Vec3(0), 1, LayerMask::All(), found);
    ASSERT_GT(alloc_counter::stop(), 0u) << "the first query grows the vector, and the counter must see it";
    alloc_counter::start();
    int total = 0;
    for (int i = 0; i < 10; ++i) total += Physics::OverlapSphere(Vec3(0), 1, LayerMask::All(), found);
    EXPECT_EQ(alloc_counter::stop(), 0u);
    EXPECT_EQ(total, 400);
}

// A crowd of 400 balls (radius 0.5) on a 20 by 20 grid of 2-unit cells, and
// queries that reach few or many of them, checked against the answer worked
// out ball by ball. Between queries, with no step: balls moved into and out
// of reach, switched off, destroyed, and new ones added in freed places.
class PhysicsQueryCrowd : public PhysicsQuery {
protected:
    void SetUp() override {
        PhysicsQuery::SetUp();
        for (int i = 0; i < 400; ++i) add(Vec3(float(i % 20) * 2, 0, float(i / 20) * 2));
        step();
    }
    void add(Vec3 at) { balls.push_back(&sphere(entity("Ball", at), 0.5f)); }
    // The balls an overlap must find, in the order they joined (a ball
    // destroyed leaves its place to the next one added).
    std::vector<eng::Collider*> expectedOverlap(Vec3 center, float radius) const {
        std::vector<eng::Collider*> out;
        for (eng::Collider* c : balls)
            if (c && c->isActiveAndEnabled() && glm::length(c->entity().position() - center) <= radius + 0.5f)
                out.push_back(c);
        return out;
    }
    // The ball a ray along +x at height 0 and depth z first meets.
    eng::Collider* expectedRay(Vec3 origin) const {
        eng::Collider* best = nullptr;
        float bestX = 1e9f;
        for (eng::Collider* c : balls) {
            if (!c || !c->isActiveAndEnabled()) continue;
            const Vec3 p = c->entity().position();
            if (std::fabs(p.y - origin.y) > 1e-4f || std::fabs(p.z - origin.z) > 1e-4f) continue;
            if (p.x - 0.5f > origin.x && p.x < bestX) {
                bestX = p.x;
                best = c;
            }
        }
        return best;
    }
    void expectQueriesRight(const char* when) {
        SCOPED_TRACE(when);
        std::vector<eng::Collider*> found;
        for (const auto& [center, radius] : {std::pair(Vec3(-1, 0, -1), 1.0f), std::pair(Vec3(19, 0, 19), 6.0f),
                                             std::pair(Vec3(10, 0, 10), 30.0f), std::pair(Vec3(7, 0.3f, 7), 0.6f)}) {
            Physics::OverlapSphere(center, radius, LayerMask::All(), found);
            EXPECT_EQ(found, expectedOverlap(center, radius)) << "overlap of radius " << radius;
        }
        for (float z : {0.0f, 8.0f, 38.0f}) {
            RaycastHit hit;
            Physics::Raycast(Vec3(-5, 0, z), Vec3(1, 0, 0), Physics::kInfinity, LayerMask::All(), hit);
            EXPECT_EQ(hit.collider.get(), expectedRay(Vec3(-5, 0, z))) << "ray at z = " << z;
        }
        std::array<eng::Collider*, 16> inBox{};
        const int n = Physics::get(*world).collidersInBounds(Vec3(3.6f, -1, 3.6f), Vec3(6.4f, 1, 4.4f),
                                                             LayerMask::All(), inBox, QueryTriggerInteraction::Collide);
        std::vector<eng::Collider*> boxed(inBox.begin(), inBox.begin() + n), expected;
        for (eng::Collider* c : balls)
            if (c && c->isActiveAndEnabled()) {
                const Vec3 p = c->entity().position();
                if (p.x + 0.5f >= 3.6f && p.x - 0.5f <= 6.4f && p.z + 0.5f >= 3.6f && p.z - 0.5f <= 4.4f &&
                    std::fabs(p.y) <= 1.5f)
                    expected.push_back(c);
            }
        EXPECT_EQ(boxed, expected) << "bounds";
    }
    std::vector<eng::Collider*> balls;  // in the order of their places; nullptr once destroyed
};

TEST_F(PhysicsQueryCrowd, QueriesFindExactlyWhatIsInReachAsTheCrowdChangesBetweenSteps) {
    expectQueriesRight("settled");
    // Moved since the last step: a far ball into each query's reach, a near
    // one away, one a long way within the tree's margin.
    balls[399]->entity().setPosition(Vec3(-1.2f, 0, -1.2f));
    balls[0]->entity().setPosition(Vec3(100, 0, 100));
    balls[21]->entity().setPosition(Vec3(2.03f, 0, 2));
    balls[30]->entity().setPosition(Vec3(7, 0, 8));  // onto the ray at z = 8, before the rest of its row
    balls[30]->entity().setPosition(Vec3(-3, 0, 8));
    expectQueriesRight("moved");
    balls[1]->setEnabled(false);
    balls[22]->entity().setActive(false);
    expectQueriesRight("switched off");
    // Destroyed, then others added: they take the freed places, first the last freed.
    world->destroyImmediate(*balls[5]);
    world->destroyImmediate(*balls[3]);
    balls[5] = balls[3] = nullptr;
    add(Vec3(-1.3f, 0, -1.6f));
    add(Vec3(0, 0, -1.6f));
    std::swap(balls[3], balls[balls.size() - 2]);
    std::swap(balls[5], balls.back());
    balls.resize(balls.size() - 2);
    expectQueriesRight("places reused");
    step();
    expectQueriesRight("stepped");
}

TEST_F(PhysicsQuery, AColliderGrownByItsFieldsIsFoundAfterAStepOrAnotherCollidersMove) {
    auto& ball = sphere(entity("Ball", Vec3(0)), 0.5f);
    box(entity("Other", Vec3(-20, 0, 0)));
    EXPECT_EQ(overlapCount(Vec3(3, 0, 0), 0.1f), 0);
    ball.radius = 3;
    world->findEntity("Other")->setPosition(Vec3(-21, 0, 0));
    EXPECT_EQ(overlapCount(Vec3(3, 0, 0), 0.1f), 1);
    ball.center = Vec3(0, 0, 8);
    step();
    EXPECT_EQ(overlapCount(Vec3(0, 0, 10), 0.1f), 1);
    EXPECT_EQ(overlapCount(Vec3(3, 0, 0), 0.1f), 0);
}

TEST_F(PhysicsQuery, QueriesWithoutAPhysicsFindNothing) {
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3(1, 0, 0), 10, LayerMask::All(), hit));
    EXPECT_FALSE(hit.collider);
    EXPECT_EQ(overlapCount(Vec3(0), 5), 0);
    std::vector<eng::Collider*> found(2, nullptr);
    EXPECT_EQ(Physics::OverlapSphere(Vec3(0), 5, LayerMask::All(), found), 0);
    EXPECT_TRUE(found.empty());
}

}  // namespace
}  // namespace gstest
