#pragma once
// The "+1" that rises above the player for every ghost caught. Pop-ups are
// pooled by the HUD: one is free while its entity is inactive, and it goes
// back to the pool by deactivating itself when its animation ends (0.7 s).
#include <string>
#include <tuple>

#include "platform/base/math.h"
#include "platform/scene/component.h"
#include "platform/scene/fields.h"
#include "platform/scene/handle.h"
#include "platform/ui/text.h"

namespace gs {

class GhostCaughtPopup : public eng::Component {
public:
    static constexpr float kFadeInTime = 0.2f;
    static constexpr float kRiseTime = 0.5f;  // the rise and the grow, together
    static constexpr float kRise = 50;        // in the pop-up's parent's units
    static constexpr float kFadeOutTime = 0.2f;

    eng::Ref<eng::Text> label;  // the Text on the pop-up's own entity, found at creation

    static constexpr auto fields() { return std::tuple{eng::state("label", &GhostCaughtPopup::label)}; }

    void Awake() override;

    // Places the label's pivot on `position` (a screen point), shows `text`,
    // fades it in while it rises and grows to full size, then fades it out.
    void StartAnimation(eng::Vec3 position, const std::string& text);
    void OnAnimationComplete();
};

}  // namespace gs
