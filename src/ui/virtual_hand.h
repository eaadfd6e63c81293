#pragma once
// The tutorial hand: a drawn hand that acts out touch gestures on the
// interface (press, release, tap, move, drag) so a new player sees what to do.
// Each gesture is a task the caller can await. Units are interface units with
// y up; angles are degrees counter-clockwise from +x; times are game seconds.
#include <tuple>

#include "platform/base/math.h"
#include "platform/scene/component.h"
#include "platform/scene/fields.h"
#include "platform/scene/handle.h"
#include "platform/scene/task.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace gs {

class VirtualHand : public eng::Component {
public:
    eng::Ref<eng::RectTransform> hand;  // moved by anchored position, scaled
    eng::Ref<eng::RectTransform> tap;   // the tap ring, scaled
    eng::Ref<eng::RectTransform> line;  // the drag trail: placed, rotated, widened
    eng::Ref<eng::Image> handImage;
    eng::Ref<eng::Image> tapImage;  // its alpha is tweened
    eng::Ref<eng::Image> lineImage;

    static constexpr auto fields() {
        return std::tuple{eng::field("hand", &VirtualHand::hand),
                          eng::field("tap", &VirtualHand::tap),
                          eng::field("line", &VirtualHand::line),
                          // The images on the three rectangles, found at creation.
                          eng::state("handImage", &VirtualHand::handImage),
                          eng::state("tapImage", &VirtualHand::tapImage),
                          eng::state("lineImage", &VirtualHand::lineImage)};
    }

    void Awake() override;

    eng::Vec2 AnchoredPosition() const;

    void Show();
    // Kills every tween of the three rectangles and their images where they are
    // (no completion) and switches the images off. Stop the gesture tasks first.
    void Hide();
    void Teleport(eng::Vec2 anchoredPosition);

    eng::Task Tap();
    eng::Task Press();
    eng::Task Release(float delay);
    eng::Task Move(eng::Vec2 destination, float time);
    eng::Task Drag(float angle, float amount, float time);
};

}  // namespace gs
