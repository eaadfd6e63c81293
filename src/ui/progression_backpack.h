#pragma once
// The backpack gauge: how full the vacuum's tank is, as a filled image and as
// "ghosts/capacity" whose first number swells on every change. While the tank
// is exactly full a full-tank panel pops in and pulses until the next change.
// It hears only OnBackpackChange; the vacuum raises it on every catch, drop
// and capacity change.
#include <string>
#include <tuple>

#include "platform/scene/component.h"
#include "platform/scene/entity.h"
#include "platform/scene/fields.h"
#include "platform/scene/handle.h"
#include "platform/tween/tween.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "util/range_float.h"

namespace gs {

class ProgressionBackpack : public eng::Component {
public:
    // The fill amounts of an empty tank (min) and a full one (max).
    RangeFloat fillRange{0, 1};
    eng::Ref<eng::Image> imageToFill;
    eng::Ref<eng::Text> progressionText;  // rich text on: the count's size tag
    eng::Ref<eng::Entity> fullPanel;      // hidden at creation
    // The running pulse of fullPanel, if any. A tween handle, not data.
    eng::Sequence anim;

    static constexpr auto fields() {
        return std::tuple{eng::field("fillRange", &ProgressionBackpack::fillRange).range(0, 1),
                          eng::field("imageToFill", &ProgressionBackpack::imageToFill),
                          eng::field("progressionText", &ProgressionBackpack::progressionText),
                          eng::field("fullPanel", &ProgressionBackpack::fullPanel)};
    }

    // The count's size at rest and at the top of its swell, and the swell's half time.
    static constexpr float kCountSize = 70;
    static constexpr float kCountSwellSize = 80;
    static constexpr float kCountSwellTime = 0.15f;
    static constexpr float kFillTime = 0.3f;

    void Awake() override;
    void OnDestroy() override;

    // Redraws the gauge for a tank holding `ghostsInBackpack` of `backpackCapacity`
    // (expected at least 1). Earlier fill and swell tweens run on; the newest is
    // applied last each frame, so it is what shows.
    void UpdateGraphic(int ghostsInBackpack, int backpackCapacity);
    // Shows or hides the full panel; pops it in and starts its pulse only when it
    // was not showing (itself or a parent hidden). Always stops a running pulse.
    void SetFullPanel(bool fullPanelActive);

    // "<size={size}>{ghosts}</size>/{capacity}", the size in general format
    // (70, 75.5: up to seven significant digits, no trailing zeros).
    static void FormatCount(float size, int ghostsInBackpack, int backpackCapacity, std::string& out);
};

}  // namespace gs
