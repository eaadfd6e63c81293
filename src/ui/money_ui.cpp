#include "ui/money_ui.h"

#include <string>

#include "catching/ghost_capsule.h"
#include "catching/rarity_data.h"
#include "core/game_events.h"
#include "core/save_load_manager.h"
#include "platform/render/camera.h"
#include "platform/scene/field_io_fwd.h"
#include "platform/scene/world.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_tweens.h"
#include "util/saturating_add.h"

namespace gs {

namespace {
// One coin in the air: its entity, what it carries, and who it lands on.
struct CoinFlight {
    eng::Ref<eng::Entity> coinPopup;
    int32_t coins = 0;
    eng::Ref<MoneyUI> owner;
};

// The coin is drawn one unit above the capsule's centre.
const eng::Vec3 kCoinLift{0, 1, 0};
}  // namespace

void MoneyUI::CheckData(eng::LoadContext& ctx) const {
    if (coinTemplate) return;
    ctx.fieldPath.push_back("coinTemplate");
    ctx.fail("is missing: every burst capsule's coin is a copy of it");
}

void MoneyUI::Awake() {
    canvas = eng::Ref<eng::Canvas>(getComponent<eng::Canvas>());
    ShowPanel();
    UpdateMoneyCounterText();
    GameEvents::OnLevelStarted.add<&MoneyUI::OnLevelStarted>(this);
    GameEvents::OnLevelCompleted.add<&MoneyUI::SaveAndShowMoneyEarned>(this);
    GameEvents::OnLevelFailed.add<&MoneyUI::SaveAndShowMoneyEarned>(this);
    GameEvents::OnCapsuleDestroyed.add<&MoneyUI::OnCapsuleDestroyed>(this);
    GameEvents::OnUpgrade.add<&MoneyUI::OnUpgrade>(this);
}

void MoneyUI::OnDestroy() {
    GameEvents::OnLevelStarted.remove<&MoneyUI::OnLevelStarted>(this);
    GameEvents::OnLevelCompleted.remove<&MoneyUI::SaveAndShowMoneyEarned>(this);
    GameEvents::OnLevelFailed.remove<&MoneyUI::SaveAndShowMoneyEarned>(this);
    GameEvents::OnCapsuleDestroyed.remove<&MoneyUI::OnCapsuleDestroyed>(this);
    GameEvents::OnUpgrade.remove<&MoneyUI::OnUpgrade>(this);
}

void MoneyUI::ShowPanel() {
    if (eng::Canvas* c = canvas.get()) c->setEnabled(true);
}

void MoneyUI::UpdateMoneyCounterText() {
    eng::Text* text = moneyCounter.get();
    SaveLoadManager* store = SaveLoadManager::Instance.get();
    if (!text || !store) return;
    text->text = std::to_string(store->GetPlayerData().currentMoney);
}

void MoneyUI::OnCoinReachesCounter(eng::Ref<eng::Entity> gem, int /*money*/) {
    UpdateMoneyCounterText();
    if (eng::Entity* coin = gem.get()) world().destroy(*coin);
}

// Credited at the burst, shown on landing: the money is safe even if the coin
// never lands (the scene unloads under it). Held at the 32-bit limits rather
// than wrapping round into a negative fortune.
void MoneyUI::Credit(int32_t coins) {
    moneyEarned = SaturatingAdd(moneyEarned, coins);
    if (SaveLoadManager* store = SaveLoadManager::Instance.get()) {
        int32_t& money = store->GetPlayerData().currentMoney;
        money = SaturatingAdd(money, coins);
    }
}

void MoneyUI::OnLevelStarted(int /*currentLevel*/) { ShowPanel(); }

// The level screens draw over the level: the counter shows the final total
// with them. Saving is the progress store's business.
void MoneyUI::SaveAndShowMoneyEarned(int /*currentLevel*/, int /*score*/) {
    UpdateMoneyCounterText();
    ShowPanel();
}

void MoneyUI::OnUpgrade(UpgradeType /*type*/) { UpdateMoneyCounterText(); }

void MoneyUI::OnCapsuleDestroyed(eng::Ref<GhostCapsule> capsuleRef) {
    // An earlier handler of the same burst may have destroyed it: then there
    // is neither a place nor a rarity to pay for.
    GhostCapsule* capsule = capsuleRef.get();
    if (!capsule) return;

    CoinFlight flight;
    flight.owner = eng::Ref<MoneyUI>(this);
    // A panel built without a coin template still pays; it shows the money at once.
    eng::Entity* coin = coinTemplate ? &world().instantiate(coinTemplate, &entity()) : nullptr;
    flight.coinPopup = eng::Ref<eng::Entity>(coin);
    eng::RectTransform* coinRect = coin ? coin->getComponent<eng::RectTransform>() : nullptr;

    // On this screen-space canvas a world position is a screen point, so the
    // layout is told where the capsule is drawn; the canvas scale then keeps
    // it there at any window size.
    const eng::Camera* cam = eng::Camera::main();
    if (coin && cam) {
        const eng::Vec3 screenPoint = cam->WorldToScreenPoint(capsule->entity().position() + kCoinLift);
        if (coinRect)
            coinRect->setPosition(screenPoint);
        else
            coin->setPosition(screenPoint);
    }

    if (const RarityData* rarity = capsule->data.get()) flight.coins = rarity->money.RandomValue();
    Credit(flight.coins);
    if (!coin) {
        UpdateMoneyCounterText();
        return;
    }

    // The icon's place is taken now; an icon that moves later is not followed.
    eng::RectTransform* icon = coinIcon.get();
    const eng::Vec3 target = icon ? icon->position() : (coinRect ? coinRect->position() : coin->position());
    auto land = [flight] {
        if (MoneyUI* owner = flight.owner.get()) owner->OnCoinReachesCounter(flight.coinPopup, flight.coins);
    };
    if (coinRect)
        eng::UiTweens::move(*coinRect, target, kFlightTime).setEase(eng::Ease::InOutSine).onComplete(land);
    else
        eng::Tween::move(*coin, target, kFlightTime).setEase(eng::Ease::InOutSine).onComplete(land);

    coin->setLocalScale(eng::Vec3(kPopScale));
    eng::Tween::scale(*coin, 1.0f, kPopTime);
}

}  // namespace gs
