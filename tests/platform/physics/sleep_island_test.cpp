// Bodies whose bounds meet sleep and wake together: a body next to one
// that keeps moving never sleeps, and waking one wakes all it is joined to,
// through sleeping neighbours too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics/physics_test_world.h"

namespace gstest {
namespace {

using eng::Vec3;

constexpr int kStepsToSleep = 110;  // 2 s of rest and a few steps to spare

class SleepIsland : public PhysicsWorld {
protected:
    // A ball of radius 0.5 at rest, no gravity.
    eng::Rigidbody& ball(const std::string& name, Vec3 at) {
        eng::Entity& e = entity(name, at);
        sphere(e, 0.5f);
        return body(e);
    }
};

TEST_F(SleepIsland, WakingOneBodyWakesEveryBodyItIsJoinedToThroughSleepingOnes) {
    // A row a hair apart: each pair's bounds meet, no two balls touch.
    std::vector<eng::Rigidbody*> row;
    for (int i = 0; i < 3; ++i) row.push_back(&ball("Ball" + std::to_string(i), Vec3(1.01f * float(i), 0, 0)));
    eng::Rigidbody& alone = ball("Alone", Vec3(10, 0, 0));
    step(kStepsToSleep);
    for (eng::Rigidbody* rb : row) ASSERT_TRUE(rb->IsSleeping());
    ASSERT_TRUE(alone.IsSleeping());

    row[0]->velocity = Vec3(0, 0.5f, 0);  // away from its neighbour
    step();
    for (eng::Rigidbody* rb : row) EXPECT_FALSE(rb->IsSleeping()) << rb->entity().name();
    EXPECT_TRUE(alone.IsSleeping());
    // The far end was only woken: it has not moved.
    EXPECT_EQ(row[2]->entity().position(), Vec3(2.02f, 0, 0));
}

TEST_F(SleepIsland, ABodyBesideOneThatKeepsMovingStaysAwakeAndSleepsOnceTheOtherStops) {
    eng::Rigidbody& resting = ball("Resting", Vec3(0));
    eng::Rigidbody& spinning = ball("Spinning", Vec3(1.01f, 0, 0));
    spinning.angularVelocity = Vec3(0, 1, 0);
    step(3 * kStepsToSleep);
    EXPECT_FALSE(resting.IsSleeping());
    EXPECT_FALSE(spinning.IsSleeping());
    EXPECT_EQ(resting.entity().position(), Vec3(0));

    spinning.angularVelocity = Vec3(0);
    step(kStepsToSleep);
    EXPECT_TRUE(resting.IsSleeping());
    EXPECT_TRUE(spinning.IsSleeping());
}

}  // namespace
}  // namespace gstest
