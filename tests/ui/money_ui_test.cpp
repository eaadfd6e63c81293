// The money counter: coins credited at burst, flown from the capsule's screen
// point to the icon, the counter catching up as they land.
#include "ui/money_ui.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "app/game_types.h"
#include "catching/ghost_capsule.h"
#include "catching/rarity_data.h"
#include "common/case_name.h"
#include "common/scene_fixture.h"
#include "common/temp_dir.h"
#include "core/game_events.h"
#include "core/save_load_manager.h"
#include "platform/base/application.h"
#include "platform/base/random.h"
#include "platform/io/app_paths.h"
#include "platform/render/camera.h"
#include "platform/scene/assets.h"
#include "platform/scene/data_error.h"
#include "platform/scene/scene_loader.h"
#include "platform/tween/tween.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_fixture.h"

namespace {

using eng::Vec2;
using eng::Vec3;

class MoneyUITest : public gstest::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        eng::AppPaths::persistentDataPath = data.path();
        eng::Application::isPlaying = true;
        eng::Random::seed(1234);
        gs::registerGameTypes();
        eng::Tweens::get();

        store = &world.createEntity("Store").addComponent<gs::SaveLoadManager>();
        ASSERT_EQ(gs::SaveLoadManager::Instance.get(), store);
        store->GetPlayerData().currentMoney = 10;

        // Ten units behind the origin, looking along +z.
        eng::Entity& cam = world.createEntity("Main Camera");
        cam.setTag("MainCamera");
        cam.setPosition({0, 0, -10});
        camera = &cam.addComponent<eng::Camera>();

        buildPanel();
    }
    void TearDown() override {
        world.shutdown();
        eng::Application::isPlaying = false;
        UiFixture::TearDown();
    }

    // The panel as the scene's template has it: a root canvas, an icon at the
    // top left and the counter, with the game's coin template.
    void buildPanel() {
        panel = &world.createEntity("MoneyPanel");
        panel->setActive(false);
        panel->addComponent<eng::Canvas>();
        icon = &makeElement(*panel, "CoinIcon", {0, 1}, {0, 1}, {0.5f, 0.5f}, {85, -105}, {84, 84});
        counter = &makeElement(*panel, "Counter", {0, 1}, {0, 1}, {0, 0.5f}, {145, -105}, {240, 90})
                       .entity()
                       .addComponent<eng::Text>();
        money = &panel->addComponent<gs::MoneyUI>();
        money->moneyCounter = eng::Ref<eng::Text>(counter);
        money->coinIcon = eng::Ref<eng::RectTransform>(icon);
        money->coinTemplate = eng::AssetStore::instance().loadTemplate("templates/ui/coin.json");
        panel->setActive(true);
    }

    // A capsule standing at `position` worth min..max-1; inactive, so only its
    // place and rarity matter here.
    eng::Ref<gs::GhostCapsule> capsule(Vec3 position, int min, int max) {
        eng::Entity& e = world.createEntity("Capsule");
        e.setActive(false);
        e.setPosition(position);
        auto& c = e.addComponent<gs::GhostCapsule>();
        auto rarity = std::make_shared<gs::RarityData>();
        rarity->money = gs::RangeInt(min, max);
        c.data = eng::AssetRef<gs::RarityData>(rarity, "design/test_rarity.json");
        return eng::Ref<gs::GhostCapsule>(&c);
    }
    void burst(Vec3 position, int min, int max) { gs::GameEvents::OnCapsuleDestroyed.raise(capsule(position, min, max)); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    int coinsInFlight() const {
        int n = 0;
        for (const eng::Entity* child : panel->children())
            if (!child->destroyed() && child->name() == "Coin") ++n;
        return n;
    }
    eng::RectTransform* firstCoin() const {
        for (eng::Entity* child : panel->children())
            if (!child->destroyed() && child->name() == "Coin") return child->getComponent<eng::RectTransform>();
        return nullptr;
    }
    int stored() const { return store->GetPlayerData().currentMoney; }

    gstest::TempDir data;
    gs::SaveLoadManager* store = nullptr;
    eng::Camera* camera = nullptr;
    eng::Entity* panel = nullptr;
    eng::RectTransform* icon = nullptr;
    eng::Text* counter = nullptr;
    gs::MoneyUI* money = nullptr;
};

TEST_F(MoneyUITest, CreationShowsThePanelWithTheStoredMoney) {
    EXPECT_TRUE(money->canvas.get() && money->canvas->enabled());
    EXPECT_EQ(counter->text, "10");
    EXPECT_EQ(money->moneyEarned, 0);
    // The level events show it again after something hid it.
    money->canvas->setEnabled(false);
    gs::GameEvents::OnLevelStarted.raise(0);
    EXPECT_TRUE(money->canvas->enabled());
}

// Stored money runs ahead of the counter; each landing shows the whole stored
// total, coins still flying included.
TEST_F(MoneyUITest, TwoBurstsAreCreditedAtOnceAndShownAsTheyLand) {
    burst({1, 0, 0}, 5, 6);
    frames(12);  // 0.2 s
    burst({-1, 0, 0}, 7, 8);
    EXPECT_EQ(stored(), 22);
    EXPECT_EQ(money->moneyEarned, 12);
    EXPECT_EQ(counter->text, "10");
    EXPECT_EQ(coinsInFlight(), 2);

    frames(47);  // just before the first landing
    EXPECT_EQ(counter->text, "10");
    frames(1);
    EXPECT_EQ(counter->text, "22");
    EXPECT_EQ(coinsInFlight(), 1);
    frames(12);
    EXPECT_EQ(counter->text, "22");
    EXPECT_EQ(coinsInFlight(), 0);
    EXPECT_EQ(stored(), 22);
}

TEST_F(MoneyUITest, ACoinWorthNothingStillFliesAndLands) {
    burst({0, 0, 0}, 0, 1);
    EXPECT_EQ(coinsInFlight(), 1);
    frames(60);
    EXPECT_EQ(coinsInFlight(), 0);
    EXPECT_EQ(counter->text, "10");
    EXPECT_EQ(stored(), 10);
}

TEST_F(MoneyUITest, APurchaseRefreshesTheCounterAtOnceWhileCoinsFly) {
    burst({0, 0, 0}, 5, 6);
    store->GetPlayerData().currentMoney -= 3;  // what the controller does before raising OnUpgrade
    gs::GameEvents::OnUpgrade.raise(gs::UpgradeType::SuckRadius);
    EXPECT_EQ(counter->text, "12");
    EXPECT_EQ(money->moneyEarned, 5);  // a purchase never lowers it
    frames(60);
    EXPECT_EQ(counter->text, "12");
}

TEST_F(MoneyUITest, LevelEndWhileACoinFliesShowsTheTotalAndTheLandingChangesNothing) {
    burst({0, 0, 0}, 4, 5);
    frames(30);
    money->canvas->setEnabled(false);
    gs::GameEvents::OnLevelCompleted.raise(0, 1);
    EXPECT_EQ(counter->text, "14");
    EXPECT_TRUE(money->canvas->enabled());
    EXPECT_EQ(money->moneyEarned, 4);
    frames(30);
    EXPECT_EQ(counter->text, "14");
    EXPECT_EQ(coinsInFlight(), 0);
}

TEST_F(MoneyUITest, TheAmountIsDrawnFromTheRarityRange) {
    // Reproducible under the fixed seed, and always inside [min, max).
    int total = 0;
    for (int i = 0; i < 20; ++i) {
        const int before = stored();
        burst({0, 0, 0}, 3, 9);
        const int coins = stored() - before;
        EXPECT_GE(coins, 3);
        EXPECT_LT(coins, 9);
        total += coins;
    }
    EXPECT_EQ(money->moneyEarned, total);
}

// Nothing to pay for when the capsule is already gone; with no camera to place
// the coin the money is still credited and the coin still lands.
TEST_F(MoneyUITest, AGoneCapsuleIsIgnoredAndAMissingCameraLosesNoMoney) {
    gs::GameEvents::OnCapsuleDestroyed.raise(eng::Ref<gs::GhostCapsule>());
    EXPECT_EQ(stored(), 10);
    EXPECT_EQ(coinsInFlight(), 0);

    world.destroyImmediate(camera->entity());
    burst({0, 0, 0}, 6, 7);
    EXPECT_EQ(stored(), 16);
    frames(60);
    EXPECT_EQ(counter->text, "16");
}

TEST_F(MoneyUITest, ADestroyedCounterHearsNoMoreBursts) {
    world.destroyImmediate(*money);
    burst({0, 0, 0}, 5, 6);
    EXPECT_EQ(stored(), 10);
    EXPECT_EQ(coinsInFlight(), 0);
}

TEST_F(MoneyUITest, TheCoinPopsFrom1Point3To1WhileItFlies) {
    burst({0, 0, 0}, 1, 2);
    eng::RectTransform* coin = firstCoin();
    ASSERT_NE(coin, nullptr);
    EXPECT_FLOAT_EQ(coin->entity().localScale().x, 1.3f);
    frames(30);
    EXPECT_LT(coin->entity().localScale().x, 1.3f);
    EXPECT_GT(coin->entity().localScale().x, 1.0f);
    frames(29);
    EXPECT_NEAR(coin->entity().localScale().x, 1.0f, 1e-3f);
}

// The whole road from a capsule's Destroy: it jumps, shrinks, bursts where it
// landed, and the coin appears there and is paid at once.
TEST_F(MoneyUITest, ACapsuleSentToTheZonePaysAndItsCoinStartsWhereItLanded) {
    eng::Entity& e = world.createEntity("Capsule");
    e.setPosition({1, 0, 2});
    auto& capsule = e.addComponent<gs::GhostCapsule>();
    auto rarity = std::make_shared<gs::RarityData>();
    rarity->money = gs::RangeInt(8, 9);
    capsule.data = eng::AssetRef<gs::RarityData>(rarity, "design/test_rarity.json");
    frames(20);  // popped in
    const eng::Ref<gs::GhostCapsule> ref(&capsule);
    capsule.Destroy();
    int waited = 0;
    while (coinsInFlight() == 0 && waited++ < 120) frame();
    ASSERT_EQ(coinsInFlight(), 1) << "no coin after the capsule's burst";
    EXPECT_EQ(stored(), 18);
    EXPECT_EQ(counter->text, "10");
    const Vec3 landed{1, gs::GhostCapsule::kLandingY, 2};
    gstest::expectVec(Vec2(firstCoin()->position()), Vec2(camera->WorldToScreenPoint(landed + Vec3(0, 1, 0))), 0.5f);
    EXPECT_EQ(ref.get(), nullptr) << "the capsule goes in the frame of its burst";
    frames(61);
    EXPECT_EQ(counter->text, "18");
}

struct ScreenCase {
    const char* name;
    int width, height;
};
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class MoneyUIScreens : public MoneyUITest, public testing::WithParamInterface<ScreenCase> {};

// The coin starts where the capsule (lifted one unit) is drawn and ends on the
// icon, whatever the window's size: the canvas scale is undone by the layout.
TEST_P(MoneyUIScreens, CoinStartsAtTheCapsulesScreenPointAndEndsAtTheIcon) {
    setScreen(GetParam().width, GetParam().height);
    frame();
    const Vec3 capsuleAt{2, -1, 3};
    const Vec3 expected = camera->WorldToScreenPoint(capsuleAt + Vec3(0, 1, 0));
    const Vec3 iconAt = icon->position();
    burst(capsuleAt, 1, 2);
    eng::RectTransform* coin = firstCoin();
    ASSERT_NE(coin, nullptr);
    gstest::expectVec(Vec2(coin->position()), Vec2(expected), 0.01f);
    // Its rectangle is centred there too (what the interface draws).
    const auto corners = coin->worldCorners();
    gstest::expectVec(Vec2((corners[0] + corners[2]) * 0.5f), Vec2(expected), 0.01f);
    frames(30);
    const Vec2 midway = Vec2(coin->position());
    EXPECT_GT(glm::distance(midway, Vec2(expected)), 1.0f);
    EXPECT_GT(glm::distance(midway, Vec2(iconAt)), 1.0f);
    frames(29);  // the last frame before it lands: InOutSine has all but arrived
    gstest::expectVec(Vec2(coin->position()), Vec2(iconAt), 1.0f);
    frames(1);
    EXPECT_EQ(coinsInFlight(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MoneyUIScreens,
                         testing::Values(ScreenCase{"Phone540x960", 540, 960}, ScreenCase{"Phone1080x1920", 1080, 1920},
                                         ScreenCase{"Wide1280x720", 1280, 720}),
                         gstest::CaseName{});

}  // namespace

namespace {

class MoneyUIInTheGame : public gstest::SceneFixture {};

// The game's money panel: its own root canvas, the counter and icon wired, and
// a burst in the level flies a coin that lands on the icon; a reload keeps the
// money but starts the earned tally again.
TEST_F(MoneyUIInTheGame, ThePanelCountsTheStoredMoneyFliesCoinsAndStartsAfreshOnReload) {
    gs::registerGameTypes();
    loadScene("scenes/main.json");
    step(2);
    auto* money = world->findObjectOfType<gs::MoneyUI>();
    ASSERT_NE(money, nullptr);
    ASSERT_NE(money->canvas.get(), nullptr);
    EXPECT_TRUE(money->canvas->isRootCanvas());
    EXPECT_TRUE(money->canvas->enabled());
    ASSERT_NE(money->moneyCounter.get(), nullptr);
    ASSERT_NE(money->coinIcon.get(), nullptr);
    gs::SaveLoadManager* store = gs::SaveLoadManager::Instance.get();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(money->moneyCounter->text, std::to_string(store->GetPlayerData().currentMoney));

    eng::Entity& e = world->createEntity("Capsule");
    e.setActive(false);
    auto& capsule = e.addComponent<gs::GhostCapsule>();
    auto rarity = std::make_shared<gs::RarityData>();
    rarity->money = gs::RangeInt(3, 4);
    capsule.data = eng::AssetRef<gs::RarityData>(rarity, "design/test_rarity.json");
    const int before = store->GetPlayerData().currentMoney;
    gs::GameEvents::OnCapsuleDestroyed.raise(eng::Ref<gs::GhostCapsule>(&capsule));
    EXPECT_EQ(store->GetPlayerData().currentMoney, before + 3);
    step(61);
    EXPECT_EQ(money->moneyCounter->text, std::to_string(before + 3));
    EXPECT_EQ(money->moneyEarned, 3);

    // Retry and next level reload the scene: the tally starts again, the money stays.
    world->loadScene(0);
    step(2);
    money = world->findObjectOfType<gs::MoneyUI>();
    ASSERT_NE(money, nullptr);
    EXPECT_EQ(money->moneyEarned, 0);
    EXPECT_EQ(money->moneyCounter->text, std::to_string(before + 3));
}

}  // namespace

namespace {

TEST(MoneyUIData, APanelWithoutACoinTemplateIsBadData) {
    gs::registerGameTypes();
    const std::string scene = R"({"entities": [{"name": "Interface", "children": [{"name": "MoneyPanel",
        "components": [{"type": "Canvas"}, {"type": "MoneyUI", "fields": {"moneyCounter": null}}]}]}]})";
    try {
        eng::validateSceneText("scenes/no_coin.json", scene);
        FAIL() << "accepted";
    } catch (const eng::DataError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("scenes/no_coin.json"), std::string::npos) << what;
        EXPECT_NE(what.find("Interface/MoneyPanel"), std::string::npos) << what;
        EXPECT_NE(what.find("coinTemplate"), std::string::npos) << what;
    }
}

}  // namespace

namespace {

// Without a coin template (a panel made in code) the coins still count and show.
TEST_F(MoneyUITest, WithoutACoinTemplateTheMoneyShowsAtOnce) {
    money->coinTemplate = eng::Template();
    burst({0, 0, 0}, 5, 6);
    EXPECT_EQ(stored(), 15);
    EXPECT_EQ(counter->text, "15");
    EXPECT_EQ(coinsInFlight(), 0);
}

}  // namespace
