// Trigger notifications: once per enter and exit, to both sides (and to the
// body of a child collider), never for switched-off colliders, and safely when
// hooks switch colliders off or a collider dies.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/physics/physics_test_world.h"

namespace gstest {
namespace {

using eng::Vec3;
using Lines = std::vector<std::string>;

// Within one step the order of the sides is not promised; the set is.
Lines sorted(Lines lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}
Lines slice(const Lines& lines, size_t from, size_t count) {
    return Lines(lines.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines.size())),
                 lines.begin() + static_cast<std::ptrdiff_t>(std::min(from + count, lines.size())));
}

// Writes "label enter Other" / "label exit Other" (Other: the other collider's entity).
class TriggerProbe : public eng::Component {
public:
    TriggerProbe(Lines& log, std::string label) : log_(log), label_(std::move(label)) {}
    std::function<void(eng::Collider& other)> onEnter;

    void OnTriggerEnter(eng::Collider& other) override {
        log_.push_back(label_ + " enter " + other.entity().name());
        if (onEnter) onEnter(other);
    }
    void OnTriggerExit(eng::Collider& other) override { log_.push_back(label_ + " exit " + other.entity().name()); }

private:
    Lines& log_;
    std::string label_;
};

class Trigger : public PhysicsWorld {
protected:
    // A trigger box "Zone" of size 2 at the origin; a body "Mover" at x = -3
    // whose ball collider sits on its child "Hitbox", drifting +x at 10 units
    // per second (0.2 a step): it overlaps the zone after step 8 and leaves
    // it in step 23.
    void SetUp() override {
        PhysicsWorld::SetUp();
        zone = &entity("Zone");
        box(*zone, Vec3(2)).isTrigger = true;
        zone->addComponent<TriggerProbe>(log, "zone");
        mover = &entity("Mover", Vec3(-3, 0, 0));
        rb = &body(*mover);
        rb->velocity = Vec3(10, 0, 0);
        mover->addComponent<TriggerProbe>(log, "mover");
        hitbox = &entity("Hitbox", Vec3(0), mover);
        ball = &sphere(*hitbox, 0.5f);
        hitbox->addComponent<TriggerProbe>(log, "hitbox");
    }
    // Steps until the mover's ball overlaps the zone.
    void stepIntoZone() {
        while (mover->position().x < -1.4f) step();
    }

    Lines log;
    eng::Entity* zone = nullptr;
    eng::Entity* mover = nullptr;
    eng::Entity* hitbox = nullptr;
    eng::Rigidbody* rb = nullptr;
    eng::SphereCollider* ball = nullptr;
};

TEST_F(Trigger, PassingThroughEntersAndExitsOnceOnEverySide) {
    std::vector<int> enterSteps;
    for (int i = 1; i <= 40; ++i) {
        const size_t before = log.size();
        step();
        if (log.size() != before && log[before].find("enter") != std::string::npos) enterSteps.push_back(i);
    }
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(sorted(slice(log, 0, 3)), (Lines{"hitbox enter Zone", "mover enter Zone", "zone enter Hitbox"}));
    EXPECT_EQ(sorted(slice(log, 3, 3)), (Lines{"hitbox exit Zone", "mover exit Zone", "zone exit Hitbox"}));
    // Bodies pass through triggers.
    EXPECT_GT(mover->position().x, 4.0f);
    // Contacts are found at the poses each step starts with: the ball's edge
    // passes x = -1 during step 8, so step 9 reports it.
    EXPECT_EQ(enterSteps, (std::vector<int>{9}));
}

TEST_F(Trigger, ASwitchedOffColliderNeverEnters) {
    ball->setEnabled(false);
    step(40);
    EXPECT_TRUE(log.empty());
}

TEST_F(Trigger, SwitchingOffInsideExitsOnceAndSwitchingOnEntersAgain) {
    stepIntoZone();
    rb->velocity = Vec3(0);
    step(2);
    ASSERT_EQ(log.size(), 3u);
    log.clear();
    ball->setEnabled(false);
    step(3);
    // The collider is off but its entity is active: its own components hear of the exit too.
    EXPECT_EQ(sorted(log), (Lines{"hitbox exit Zone", "mover exit Zone", "zone exit Hitbox"}));
    log.clear();
    ball->setEnabled(true);
    step(2);
    EXPECT_EQ(sorted(log), (Lines{"hitbox enter Zone", "mover enter Zone", "zone enter Hitbox"}));
}

TEST_F(Trigger, ADeactivatedEntityExitsTowardTheOtherSideOnly) {
    stepIntoZone();
    rb->velocity = Vec3(0);
    step(2);
    log.clear();
    hitbox->setActive(false);
    step(2);
    EXPECT_EQ(sorted(log), (Lines{"mover exit Zone", "zone exit Hitbox"}));
}

TEST_F(Trigger, AColliderSwitchedOffByAnEnterHookEntersNothingElseThatStep) {
    // A second zone over the same stretch of x, so the ball enters both in one step.
    auto& zone2 = entity("Zone2", Vec3(0, 0.5f, 0));
    box(zone2, Vec3(2)).isTrigger = true;
    zone2.addComponent<TriggerProbe>(log, "zone2");
    // One-shot, as a hitbox that removes its collider on its first contact.
    hitbox->getComponent<TriggerProbe>()->onEnter = [this](eng::Collider&) { ball->setEnabled(false); };
    stepIntoZone();
    step(3);
    // Whichever zone came first got the whole enter, then the exit; the other
    // never heard of the ball.
    ASSERT_EQ(log.size(), 6u);
    const bool zoneFirst = std::count(log.begin(), log.end(), "hitbox enter Zone") == 1;
    const std::string other = zoneFirst ? "Zone" : "Zone2";
    const std::string label = zoneFirst ? "zone" : "zone2";
    EXPECT_EQ(sorted(slice(log, 0, 3)), sorted({"hitbox enter " + other, "mover enter " + other, label + " enter Hitbox"}));
    EXPECT_EQ(sorted(slice(log, 3, 3)), sorted({"hitbox exit " + other, "mover exit " + other, label + " exit Hitbox"}));
}

TEST_F(Trigger, ADestroyedColliderEndsItsContactsWithoutExits) {
    stepIntoZone();
    rb->velocity = Vec3(0);
    step(2);
    log.clear();
    world->destroyImmediate(*ball);
    step(3);
    EXPECT_TRUE(log.empty());
    // Its slot may be reused by a new collider, which must enter afresh.
    sphere(*hitbox, 0.5f);
    step(2);
    EXPECT_EQ(sorted(log), (Lines{"hitbox enter Zone", "mover enter Zone", "zone enter Hitbox"}));
}

TEST_F(Trigger, NothingIsReportedWithoutARigidbodyOrWithinOneBody) {
    world->destroyImmediate(*mover);
    // A static collider in a static trigger.
    auto& post = entity("Post");
    box(post, Vec3(0.5f));
    // A body whose solid collider and trigger overlap each other.
    auto& player = entity("Player", Vec3(10, 0, 0));
    body(player);
    capsule(player, 0.5f, 2, 1);
    auto& hurtbox = entity("Hurtbox", Vec3(0), &player);
    sphere(hurtbox, 1).isTrigger = true;
    hurtbox.addComponent<TriggerProbe>(log, "hurtbox");
    player.addComponent<TriggerProbe>(log, "player");
    step(5);
    EXPECT_TRUE(log.empty());
}

TEST_F(Trigger, ATriggerOnABodyMeetsAStaticCollider) {
    // The ball becomes the trigger and the zone a solid wall it drifts into.
    ball->isTrigger = true;
    zone->getComponent<eng::BoxCollider>()->isTrigger = false;
    stepIntoZone();
    step();
    EXPECT_EQ(sorted(log), (Lines{"hitbox enter Zone", "mover enter Zone", "zone enter Hitbox"}));
}

}  // namespace
}  // namespace gstest
