// The trigger relay: Hitbox → Hurtbox → IHurtboxResponder, one-shot boxes,
// and the one "Player" tag test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catching/hitbox.h"
#include "catching/hurtbox.h"
#include "catching/i_hurtbox_responder.h"
#include "common/case_name.h"
#include "common/scene_fixture.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"

namespace {

// Records the calls that reach it at the end of the relay: a hitbox looks for a hurtbox on the
// entity of the collider it meets, and the hurtbox hands the contact to a responder on its own
// entity or an ancestor. One test lets the physics engine produce the contacts; the others call
// OnTriggerEnter and OnTriggerExit by hand, so the result is there without a step. The last tests
// leave the relay aside and check which parent a hitbox reports as the player.
class Responder : public eng::Component, public gs::IHurtboxResponder {
public:
    // Kept in order of arrival with the hitbox entity's name, so one comparison covers kind,
    // sender, order and count.
    std::vector<std::string> calls;
    void OnHitboxEnter(gs::Hitbox& h) override { calls.push_back("enter " + h.entity().name()); }
    void OnHitboxExit(gs::Hitbox& h) override { calls.push_back("exit " + h.entity().name()); }
};

class TriggerRelay : public gstest::SceneFixture {
protected:
    // Runs the base setup first and then makes the world, which the helpers below use through the
    // world pointer.
    void SetUp() override {
        SceneFixture::SetUp();
        newWorld();
    }
    // A receiving volume: a trigger collider and a hurtbox whose responder sits on `responderOn`.
    gs::Hurtbox& hurtbox(eng::Entity& e) {
        // The collider goes on before the hurtbox, which later switches it off through hurtColl.
        // The tests also place the responder and set the parent before calling this.
        auto& c = e.addComponent<eng::SphereCollider>();
        c.isTrigger = true;
        return e.addComponent<gs::Hurtbox>();
    }
    gs::Hitbox& hitbox(const std::string& name, bool oneShot) {
        eng::Entity& e = world->createEntity(name);
        e.addComponent<eng::SphereCollider>();
        gs::Hitbox& h = e.addComponent<gs::Hitbox>();
        // Set after the component is added, which is early enough because the flag matters only
        // when a contact comes.
        h.removeColliderOnTrigger = oneShot;
        return h;
    }
};

TEST_F(TriggerRelay, RelaysEnterAndExitToTheResponderOnAnAncestor) {
    eng::Entity& zone = world->createEntity("Zone");
    auto& responder = zone.addComponent<Responder>();
    eng::Entity& volume = world->createEntity("Volume");
    volume.setParent(&zone, false);
    gs::Hurtbox& hurt = hurtbox(volume);
    EXPECT_EQ(hurt.Responder(), &responder);
    // Through the physics engine: a moving hitbox passes through the volume.
    gs::Hitbox& hit = hitbox("Mover", false);
    hit.entity().setPosition({0, 0, -3});
    auto& body = hit.entity().addComponent<eng::Rigidbody>();
    // Falling would take it off its straight path through the volume.
    body.useGravity = false;
    body.velocity = {0, 0, 6};
    // A second and a half at 6 units a second is about 9 units, from z = -3 to z = 6: into the
    // volume round the origin and out on the far side.
    step(90);
    EXPECT_EQ(responder.calls, (std::vector<std::string>{"enter Mover", "exit Mover"}));
}

TEST_F(TriggerRelay, AHurtboxWithoutResponderDropsContacts) {
    eng::Entity& volume = world->createEntity("Volume");
    gs::Hurtbox& hurt = hurtbox(volume);
    EXPECT_EQ(hurt.Responder(), nullptr);
    gs::Hitbox& hit = hitbox("Mover", false);
    hit.OnTriggerEnter(*volume.getComponent<eng::Collider>());  // nothing to reach, nothing breaks
    hit.OnTriggerExit(*volume.getComponent<eng::Collider>());
}

TEST_F(TriggerRelay, AOneShotHitboxSpendsItselfOnAnyContactAndNeverReportsLeaving) {
    eng::Entity& zone = world->createEntity("Zone");
    auto& responder = zone.addComponent<Responder>();
    hurtbox(zone);
    eng::Entity& bare = world->createEntity("Bare");
    auto& bareCollider = bare.addComponent<eng::SphereCollider>();

    gs::Hitbox& spent = hitbox("Spent", true);
    // The other entity has no hurtbox, so nothing is relayed, yet the contact still uses up the
    // one shot.
    spent.OnTriggerEnter(bareCollider);
    EXPECT_FALSE(spent.hitColl->enabled()) << "switched off by a contact without a hurtbox";

    gs::Hitbox& once = hitbox("Once", true);
    once.OnTriggerEnter(*zone.getComponent<eng::Collider>());
    // Called by hand, as the collider is already off; the single entry below shows that a spent
    // hitbox keeps the exit to itself.
    once.OnTriggerExit(*zone.getComponent<eng::Collider>());
    EXPECT_FALSE(once.hitColl->enabled());
    EXPECT_EQ(responder.calls, std::vector<std::string>{"enter Once"});
}

TEST_F(TriggerRelay, AOneShotHurtboxPassesItsFirstContactOnThenSwitchesOff) {
    eng::Entity& zone = world->createEntity("Zone");
    auto& responder = zone.addComponent<Responder>();
    gs::Hurtbox& hurt = hurtbox(zone);
    hurt.removeColliderOnTrigger = true;
    gs::Hitbox& hit = hitbox("Mover", false);
    hit.OnTriggerEnter(*zone.getComponent<eng::Collider>());
    EXPECT_FALSE(hurt.hurtColl->enabled());
    // Unlike a one-shot hitbox, a one-shot hurtbox gives up its collider but still relays an exit
    // that reaches it.
    hit.OnTriggerExit(*zone.getComponent<eng::Collider>());
    EXPECT_EQ(responder.calls, (std::vector<std::string>{"enter Mover", "exit Mover"})) << "exits still pass";
}

TEST_F(TriggerRelay, OnlyTheFirstOfTwoHurtboxesOnTheOtherEntityIsReached) {
    eng::Entity& first = world->createEntity("First");
    auto& firstResponder = first.addComponent<Responder>();
    eng::Entity& second = world->createEntity("Second");
    auto& secondResponder = second.addComponent<Responder>();
    eng::Entity& volume = world->createEntity("Volume");
    volume.setParent(&first, false);
    gs::Hurtbox& a = hurtbox(volume);
    gs::Hurtbox& b = volume.addComponent<gs::Hurtbox>();
    // Set by hand: both hurtboxes share one entity, so a search up the parents would lead this one
    // to First as well.
    b.responder = &secondResponder;
    ASSERT_EQ(a.Responder(), &firstResponder);
    hitbox("Mover", false).OnTriggerEnter(*volume.getComponent<eng::Collider>());
    // Relaying to both hurtboxes would leave a call with the second responder too; the one added
    // first takes the contact.
    EXPECT_EQ(firstResponder.calls.size(), 1u);
    EXPECT_TRUE(secondResponder.calls.empty());
}

TEST_F(TriggerRelay, AHurtboxOnAChildOfTheOtherColliderIsNotSearched) {
    eng::Entity& body = world->createEntity("Body");
    auto& collider = body.addComponent<eng::SphereCollider>();
    eng::Entity& inner = world->createEntity("Inner");
    inner.setParent(&body, false);
    auto& responder = inner.addComponent<Responder>();
    hurtbox(inner);
    // The collider's own entity has no hurtbox. The search for a responder climbs to ancestors,
    // but the search for a hurtbox does not go down to children.
    hitbox("Mover", false).OnTriggerEnter(collider);
    EXPECT_TRUE(responder.calls.empty());
}

struct PlayerCase {
    const char* name;
    // Goes on the outer parent, which in the grandchild case is not the direct one.
    const char* parentTag;  // nullptr: the hitbox's entity is a root
    const char* ownTag;
    bool grandchild;
    bool isPlayer;
};

class PlayerTag : public TriggerRelay, public ::testing::WithParamInterface<PlayerCase> {};

TEST_P(PlayerTag, IsReadFromTheHitboxEntitysDirectParent) {
    const PlayerCase& c = GetParam();
    gs::Hitbox& hit = hitbox("Hit", false);
    // Tagged in each case, so that a hitbox reading its own tag instead of its parent's would be
    // caught.
    hit.entity().setTag(c.ownTag);
    if (c.parentTag) {
        eng::Entity& parent = world->createEntity("Parent");
        parent.setTag(c.parentTag);
        // The entity that becomes the direct parent: the tagged one, or an untagged one placed
        // between.
        eng::Entity* under = &parent;
        if (c.grandchild) {
            under = &world->createEntity("Middle");
            under->setParent(&parent, false);
        }
        hit.entity().setParent(under, false);
        // The result is the parent entity itself, not just a yes or no.
        EXPECT_EQ(hit.PlayerEntity(), c.isPlayer ? &parent : nullptr);
    } else {
        EXPECT_EQ(hit.PlayerEntity(), nullptr);
    }
}

// Only the first case finds the player. A root has no parent to read, "player" differs in case,
// the grandchild's direct parent is the untagged Middle, and in the last case the hitbox's own
// "Player" does not make up for a parent tagged "Ghost".
INSTANTIATE_TEST_SUITE_P(Relay, PlayerTag,
                         ::testing::Values(PlayerCase{"ChildOfPlayer", "Player", "Untagged", false, true},
                                           PlayerCase{"OnThePlayerItself", nullptr, "Player", false, false},
                                           PlayerCase{"TagIsCaseSensitive", "player", "Untagged", false, false},
                                           PlayerCase{"GrandchildOfPlayer", "Player", "Untagged", true, false},
                                           PlayerCase{"OwnTagIgnored", "Ghost", "Player", false, false}),
                         gstest::CaseName());

}  // namespace
