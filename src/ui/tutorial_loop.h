#pragma once
// Plays the tutorial hand's drag gesture over and over, returning the hand to
// where it started after each one: the drag tutorial of a start screen, and
// the demo of the interface scene.
#include <tuple>

#include "platform/base/math.h"
#include "platform/scene/component.h"
#include "platform/scene/fields.h"
#include "platform/scene/handle.h"
#include "platform/scene/task.h"
#include "ui/virtual_hand.h"

namespace gs {

class TutorialLoop : public eng::Component {
public:
    eng::Ref<VirtualHand> hand;
    float angle = -135;   // degrees, counter-clockwise from +x
    float amount = 300;   // interface units
    float time = 1;       // seconds of the slide
    float pause = 0.5f;   // seconds between two drags

    static constexpr auto fields() {
        return std::tuple{eng::field("hand", &TutorialLoop::hand), eng::field("angle", &TutorialLoop::angle),
                          eng::field("amount", &TutorialLoop::amount).min(0), eng::field("time", &TutorialLoop::time).min(0),
                          eng::field("pause", &TutorialLoop::pause).min(0)};
    }

    void Start() override { startCoroutine(Loop()); }

private:
    eng::Task Loop() {
        VirtualHand* h = hand.get();
        if (!h) co_return;
        const eng::Vec2 startingPos = h->AnchoredPosition();
        h->Show();
        while (true) {
            co_await h->Drag(angle, amount, time);
            co_await eng::seconds(pause);
            h->Teleport(startingPos);
        }
    }
};

}  // namespace gs
