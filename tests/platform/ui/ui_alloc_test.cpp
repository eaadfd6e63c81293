// Once an interface has been laid out and drawn, frames that move, refill,
// press and drag it allocate nothing on the heap.
#include <gtest/gtest.h>

#include "alloc_counter.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "ui_fixture.h"

namespace gstest {
namespace {

// Counts without allocating.
class DragCounter : public eng::Component, public eng::IPointerDownHandler, public eng::IDragHandler {
public:
    int events = 0;
    void OnPointerDown(eng::PointerEventData&) override { ++events; }
    void OnDrag(eng::PointerEventData&) override { ++events; }
};

struct Clicks {
    int count = 0;
    void OnClick() { ++count; }
};

class UiAllocation : public UiFixture {};

TEST_F(UiAllocation, SteadyFramesOfLayoutDrawingAndPointerEventsAllocateNothing) {
    // Without a working counter the final check for zero would prove nothing.
    if (!alloc_counter::available()) GTEST_SKIP() << "allocation counting is off in sanitizer builds";
    eng::Canvas& canvas = makeCanvas("Hud");
    makeCanvas("Popup", 3);
    eng::Image& bar = makeImage(canvas.entity(), "Bar", {0, -300}, {800, 60});
    bar.imageType = eng::ImageType::Filled;
    bar.fillMethod = eng::FillMethod::Horizontal;
    eng::Image& ring = makeImage(bar.entity(), "Ring", {0, 100}, {100, 100});
    ring.shape = eng::UiShape::Ring;
    eng::Image& stick = makeImage(canvas.entity(), "Stick", {0, 300}, {400, 400});
    auto& dragger = stick.entity().addComponent<DragCounter>();
    eng::Image& play = makeImage(canvas.entity(), "Play", {0, 0}, {300, 150});
    auto& button = play.entity().addComponent<eng::Button>();
    Clicks clicks;
    // Bound by address, so clicks has to stay alive for as long as the pointer can still press the
    // button.
    button.onClick.add<&Clicks::OnClick>(&clicks);
    auto& label = makeBox(play.entity(), "Label", {0, 0}, {300, 150}).entity().addComponent<eng::Text>();
    label.text = "<size=60>PLAY</size> now, wrapped over lines";
    makeEventSystem();

    // Stick at (270, 630) px, button at (270, 480) px.
    const auto cycle = [&](int i) {
        // Fill and position change from one cycle to the next, which keeps layout and drawing
        // busy; the ring moves along as the bar's child. The six pointer calls run a frame each.
        // The drag stays on the stick, which covers x 170 to 370 and y 530 to 730 px.
        bar.setFillAmount(float(i % 10) / 10.0f);
        bar.rectTransform()->setAnchoredPosition({float(i % 7), -300});
        pointerDown({270, 630});
        pointerMove({280, 640});
        pointerMove({260, 620});
        pointerUp();
        pointerDown({270, 480});
        pointerUp();
    };
    for (int i = 0; i < 3; ++i) cycle(i);  // first layout, first draw, first raise
    // These checks show that the warm-up really reached the handlers and drew something; idle
    // frames would pass the allocation test for no good reason.
    ASSERT_GT(dragger.events, 0);
    ASSERT_GT(clicks.count, 0);
    ASSERT_FALSE(eng::UiDrawList::current().quads.empty());

    alloc_counter::start();
    for (int i = 3; i < 20; ++i) cycle(i);
    // Counting stops before the expectations run, so that their own work is not included.
    const size_t allocations = alloc_counter::stop();
    EXPECT_EQ(allocations, 0u);
    // Three warm-up cycles and 17 counted ones, with one click each: the button kept working while
    // allocations were counted.
    EXPECT_EQ(clicks.count, 20);
}

}  // namespace
}  // namespace gstest
