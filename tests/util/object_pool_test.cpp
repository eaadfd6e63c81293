// The object pool: its holder, growth, which copy it hands out, and where the
// holder and the copies hang.
#include "util/object_pool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "common/core_assets.h"
#include "common/scene_fixture.h"
#include "common/test_components.h"

namespace {

using Pool = gs::ObjectPool<gstest::Quiet>;

// Each test starts from a new world and the same loaded template. Component types are registered
// before the template is loaded, and assets, being a member, is already constructed when SetUp
// runs.
class ObjectPoolTest : public gstest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        gstest::registerTestComponents();
        newWorld();
        popup = eng::AssetStore::instance().loadTemplate("core/templates/popup.json");  // "Popup" at (1, 2, 3)
    }
    gstest::CoreFixtureAssets assets;
    eng::Template popup;
};

// Uses an absolute tolerance per component, because world positions and scales worked out through
// a turned and scaled container pick up float rounding.
void expectNear(eng::Vec3 actual, eng::Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST_F(ObjectPoolTest, PrewarmZeroMakesTheHolderAndTheFirstRequestMakesACopy) {
    Pool pool;
    pool.Create(popup, 0, nullptr);
    eng::Entity* holder = world->findEntity("Pool Popup");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder, pool.holder());
    EXPECT_EQ(holder->childCount(), 0u);
    EXPECT_EQ(world->findObjectOfType<gstest::Quiet>(true), nullptr);

    gstest::Quiet* first = pool.GetObject();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(pool.size(), 1u);
    EXPECT_FALSE(first->entity().activeSelf()) << "the pool hands copies out inactive";
    EXPECT_EQ(first->entity().parent(), holder);
}

TEST_F(ObjectPoolTest, GrowsByOneWhenEveryCopyIsInUse) {
    Pool pool;
    pool.Create(popup, 15, nullptr);
    EXPECT_EQ(pool.size(), 15u);
    std::set<gstest::Quiet*> handedOut;
    for (int i = 0; i < 16; ++i) {
        gstest::Quiet* q = pool.GetObject();
        ASSERT_NE(q, nullptr);
        // Being active is what marks a copy as in use. Without this call each request would find
        // the same inactive copy again and the pool would not grow past 15.
        q->entity().setActive(true);
        handedOut.insert(q);
    }
    EXPECT_EQ(handedOut.size(), 16u) << "a copy in use was handed out again";
    EXPECT_EQ(pool.size(), 16u);
    EXPECT_EQ(pool.holder()->childCount(), 16u);
}

TEST_F(ObjectPoolTest, ADeactivatedCopyComesBackBeforeLaterOnes) {
    Pool pool;
    pool.Create(popup, 4, nullptr);
    gstest::Quiet* copies[3];
    for (auto& c : copies) {
        c = pool.GetObject();
        c->entity().setActive(true);
    }
    // Three of the four copies are active and the fourth is free all along, so freeing the second
    // must put it ahead of that fourth one.
    copies[1]->entity().setActive(false);
    EXPECT_EQ(pool.GetObject(), copies[1]);
    // The copy returned above was not activated, so copies 0 and 1 and the untouched fourth are
    // now all free, and the first in order wins.
    copies[0]->entity().setActive(false);
    EXPECT_EQ(pool.GetObject(), copies[0]) << "the earliest free copy comes first";
    EXPECT_EQ(pool.size(), 4u);
}

TEST_F(ObjectPoolTest, AnInactiveHolderOrContainerMakesEveryCopyFree) {
    for (const bool containerOff : {false, true}) {
        SCOPED_TRACE(containerOff ? "container inactive" : "holder inactive");
        eng::Entity& container = world->createEntity("Hud");
        Pool pool;
        pool.Create(popup, 3, &container);
        (containerOff ? container : *pool.holder()).setActive(false);
        gstest::Quiet* first = pool.GetObject();
        ASSERT_NE(first, nullptr);
        // A copy counts as free when it is inactive in the hierarchy, so its own flag changes
        // nothing under an inactive parent: the same copy returns three times and the pool stays
        // at 3.
        for (int i = 0; i < 3; ++i) {
            first->entity().setActive(true);  // active itself, still not in the hierarchy
            EXPECT_EQ(pool.GetObject(), first);
        }
        EXPECT_EQ(pool.size(), 3u);
    }
}

TEST_F(ObjectPoolTest, CopiesHangUnderTheHolderWhichKeepsItsPlaceUnderTheContainer) {
    eng::Entity& container = world->createEntity("Hud");
    container.setPosition({10, 0, 0});
    container.setEulerAngles({0, 90, 0});
    container.setLocalScale({2, 2, 2});
    Pool pool;
    pool.Create(popup, 2, &container);

    eng::Entity* holder = pool.holder();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->name(), "Pool Popup");
    EXPECT_EQ(holder->parent(), &container);
    // The container sits at x = 10, turned 90 degrees and scaled by 2, yet the holder keeps an
    // unturned, unscaled world pose at the origin.
    expectNear(holder->position(), {0, 0, 0});
    expectNear(holder->lossyScale(), {1, 1, 1});
    // A quaternion and its negation describe the same rotation, hence the absolute value of the
    // dot product.
    EXPECT_NEAR(std::abs(glm::dot(holder->rotation(), eng::identityQuat())), 1.0f, 1e-4f);

    ASSERT_EQ(holder->childCount(), 2u);
    for (eng::Entity* copy : holder->children()) {
        EXPECT_EQ(copy->name(), "Popup");
        EXPECT_NE(copy->getComponent<gstest::Quiet>(), nullptr);
        expectNear(copy->position(), {1, 2, 3});  // the template's own placement
        expectNear(copy->lossyScale(), {1, 1, 1});
    }

    // The holder moves with its container; a copy made afterwards still starts
    // at the template's placement, not at the template's offset from the holder.
    container.setPosition({-5, 0, 0});
    // The first two requests use up the prewarmed copies and the third creates one. The container
    // moved by -15 in x and took the holder to x = -15, so a copy that kept the template's offset
    // from the holder would land at x = -14 instead of 1.
    for (int i = 0; i < 3; ++i) pool.GetObject()->entity().setActive(true);
    ASSERT_EQ(pool.size(), 3u);
    eng::Entity& grown = *holder->child(2);
    EXPECT_EQ(grown.parent(), holder);
    expectNear(grown.position(), {1, 2, 3});
    expectNear(grown.lossyScale(), {1, 1, 1});
}

}  // namespace
