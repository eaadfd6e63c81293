#include "ui/progression_backpack.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "core/game_events.h"
#include "platform/ui/ui_tweens.h"

namespace gs {

namespace {
// The full panel's pop-in and its pulse: a rest at scale 1, a swell to 1.1 and back.
constexpr float kPopTime = 0.4f;
constexpr float kPopAmplitude = 1.0f;
constexpr float kPopPeriod = 0.2f;
constexpr float kPulseRest = 1.0f;
constexpr float kPulseSize = 1.1f;
constexpr float kPulseHalfTime = 0.4f;

// One change's swell of the count: the size it has reached and the counts it
// writes. Shared by the swell tween's reader and writer and gone with them.
struct CountSwell {
    float size = ProgressionBackpack::kCountSize;
    int ghostsInBackpack = 0;
    int backpackCapacity = 0;
};
}  // namespace

void ProgressionBackpack::Awake() {
    GameEvents::OnBackpackChange.add<&ProgressionBackpack::UpdateGraphic>(this);
    if (eng::Entity* panel = fullPanel.get()) panel->setActive(false);
}

void ProgressionBackpack::OnDestroy() {
    // The pulse belongs to the panel, which may outlive this gauge; stop it
    // where it is rather than leave it looping on its own.
    anim.kill();
    GameEvents::OnBackpackChange.remove<&ProgressionBackpack::UpdateGraphic>(this);
}

void ProgressionBackpack::FormatCount(float size, int ghostsInBackpack, int backpackCapacity, std::string& out) {
    // %.7g is the general format: whole sizes print without a point.
    char buffer[96];
    const int n = std::snprintf(buffer, sizeof buffer, "<size=%.7g>%d</size>/%d", static_cast<double>(size),
                                ghostsInBackpack, backpackCapacity);
    out.assign(buffer, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof buffer) - 1)));
}

void ProgressionBackpack::UpdateGraphic(int ghostsInBackpack, int backpackCapacity) {
    auto swell = std::make_shared<CountSwell>();
    swell->ghostsInBackpack = ghostsInBackpack;
    swell->backpackCapacity = backpackCapacity;

    SetFullPanel(ghostsInBackpack == backpackCapacity);

    // Over capacity (just after the capacity went down) shows as full. A tank
    // with no room at all (0/0) would divide into NaN and leave the image with
    // no fill amount at all: it shows full, as its panel does.
    float t = static_cast<float>(ghostsInBackpack) / static_cast<float>(backpackCapacity);
    t = std::isnan(t) ? 1.0f : std::clamp(t, 0.0f, 1.0f);
    const float fill = fillRange.min + (fillRange.max - fillRange.min) * t;
    if (eng::Image* image = imageToFill.get()) eng::UiTweens::fillAmount(*image, fill, kFillTime);

    swell->size = kCountSize;
    eng::Tween::to(
        *this, [swell](ProgressionBackpack&) { return swell->size; },
        [swell](ProgressionBackpack& gauge, float size) {
            swell->size = size;
            if (eng::Text* text = gauge.progressionText.get())
                FormatCount(size, swell->ghostsInBackpack, swell->backpackCapacity, text->text);
        },
        kCountSwellSize, kCountSwellTime)
        .setLoops(2, eng::LoopType::Yoyo);
}

void ProgressionBackpack::SetFullPanel(bool fullPanelActive) {
    anim.kill();
    anim = eng::Sequence();
    eng::Entity* panel = fullPanel.get();
    if (!panel) return;

    if (!panel->activeInHierarchy() && fullPanelActive) {
        panel->setLocalScale({0, 0, 0});
        eng::Tween::scale(*panel, 1.0f, kPopTime).setEase(eng::Ease::OutElastic, kPopAmplitude, kPopPeriod);
        // The rest is inside the sequence, so every loop starts with it and
        // the pop-in above plays during the first one.
        anim = eng::Sequence::create()
                   .appendInterval(kPulseRest)
                   .append(eng::Tween::scale(*panel, kPulseSize, kPulseHalfTime))
                   .append(eng::Tween::scale(*panel, 1.0f, kPulseHalfTime))
                   .setLoops(-1, eng::LoopType::Restart);
    }
    panel->setActive(fullPanelActive);
}

}  // namespace gs
