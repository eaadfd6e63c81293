#pragma once
// The money counter and its coin flight. When a capsule bursts at the sell
// zone its coins are credited at once and one coin is shown where the capsule
// was drawn, flying to the coin icon; the counter text catches up when the
// coin lands, so the stored money runs up to a second ahead of what it shows.
// The panel has its own screen-space canvas: a coin's position on it is a
// screen point. Also keeps the tally of money earned since the scene loaded,
// which the level completed screen reads.
#include <cstdint>
#include <tuple>

#include "core/upgrade_type.h"
#include "platform/scene/assets.h"
#include "platform/scene/component.h"
#include "platform/scene/entity.h"
#include "platform/scene/fields.h"
#include "platform/scene/handle.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace gs {

class GhostCapsule;

class MoneyUI : public eng::Component {
public:
    eng::Ref<eng::Text> moneyCounter;
    eng::Template coinTemplate;  // an interface element, copied under this entity per coin
    eng::Ref<eng::RectTransform> coinIcon;  // where every coin flies to
    eng::Ref<eng::Canvas> canvas;           // on this entity, found at creation
    // Money credited through coins since this component was made; only grows.
    int32_t moneyEarned = 0;

    static constexpr auto fields() {
        return std::tuple{eng::field("moneyCounter", &MoneyUI::moneyCounter),
                          eng::field("coinTemplate", &MoneyUI::coinTemplate),
                          eng::field("coinIcon", &MoneyUI::coinIcon), eng::state("canvas", &MoneyUI::canvas),
                          eng::state("moneyEarned", &MoneyUI::moneyEarned)};
    }

    // The flight, in the coin's own seconds, and the pop it shrinks from.
    static constexpr float kFlightTime = 1.0f;
    static constexpr float kPopScale = 1.3f;
    static constexpr float kPopTime = 1.0f;

    // A panel without a coin template would burst capsules with nothing to show
    // for them: reported as bad data, naming the field.
    void CheckData(eng::LoadContext& ctx) const;

    // Needs SaveLoadManager::Instance to exist already (the progress store is
    // made before the interface).
    void Awake() override;
    void OnDestroy() override;

    // Writes currentMoney of the stored progress into the counter, in plain digits.
    void UpdateMoneyCounterText();
    // A coin has landed: the counter shows the stored total (which already holds
    // every coin still flying) and the coin goes. `money` is the coin's amount.
    void OnCoinReachesCounter(eng::Ref<eng::Entity> gem, int money);

    void OnLevelStarted(int currentLevel);
    void SaveAndShowMoneyEarned(int currentLevel, int score);
    // Runs while the burst capsule still stands at its final place.
    void OnCapsuleDestroyed(eng::Ref<GhostCapsule> capsule);
    void OnUpgrade(UpgradeType type);

private:
    void ShowPanel();
    void Credit(int32_t coins);
};

}  // namespace gs
