#include "platform/ui/event_system.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ui_fixture.h"

namespace gstest {
namespace {

using eng::PointerEventData;
using eng::Vec2;
using Lines = std::vector<std::string>;

Lines& eventLog() {
    static Lines log;
    return log;
}

std::string xy(Vec2 v) { return std::to_string(int(v.x)) + "," + std::to_string(int(v.y)); }

// Logs every pointer event as "name.kind position [delta]"; `react` lets a test
// act from inside a handler.
class PointerProbe : public eng::Component,
                     public eng::IPointerDownHandler,
                     public eng::IDragHandler,
                     public eng::IPointerUpHandler,
                     public eng::IPointerClickHandler {
public:
    std::string name = "probe";
    std::function<void(PointerProbe&, const std::string& kind)> react;

    void OnPointerDown(PointerEventData& d) override { note("down " + xy(d.position)); }
    void OnDrag(PointerEventData& d) override { note("drag " + xy(d.position) + " d" + xy(d.delta)); }
    void OnPointerUp(PointerEventData& d) override { note("up " + xy(d.position)); }
    void OnPointerClick(PointerEventData& d) override { note("click " + xy(d.position)); }

private:
    void note(const std::string& what) {
        eventLog().push_back(name + "." + what);
        if (react) react(*this, what.substr(0, what.find(' ')));
    }
};

// Takes presses only: the other events must be looked for further up.
class DownOnly : public eng::Component, public eng::IPointerDownHandler {
public:
    void OnPointerDown(PointerEventData&) override { eventLog().push_back("downOnly.down"); }
};

// At 540×960: a 400×400-unit panel in the middle (170..370 × 380..580 px) with a
// 100×100-unit icon at its centre (245..295 × 455..505 px).
class EventSystemTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        eventLog().clear();
        canvas = &makeCanvas("Canvas");
        panel = &makeImage(canvas->entity(), "Panel", {0, 0}, {400, 400});
        icon = &makeImage(panel->entity(), "Icon", {0, 0}, {100, 100});
        system = &makeEventSystem();
    }
    PointerProbe& probe(eng::Entity& e, const char* name) {
        auto& p = e.addComponent<PointerProbe>();
        p.name = name;
        return p;
    }

    eng::Canvas* canvas = nullptr;
    eng::Image* panel = nullptr;
    eng::Image* icon = nullptr;
    eng::EventSystem* system = nullptr;
};

TEST_F(EventSystemTest, APressDragAndReleaseReachThePressedElement) {
    probe(icon->entity(), "icon");
    pointerDown({270, 480});
    pointerMove({280, 490});
    frame();  // no movement, no drag
    pointerMove({350, 560});  // off the icon: the drag stays with it
    pointerMove({270, 490});
    pointerUp();
    EXPECT_EQ(eventLog(), (Lines{"icon.down 270,480", "icon.drag 280,490 d10,10", "icon.drag 350,560 d70,70",
                                 "icon.drag 270,490 d-80,-70", "icon.up 270,490", "icon.click 270,490"}));
    EXPECT_FALSE(system->pressing());
}

TEST_F(EventSystemTest, ReleasingAwayFromThePressedElementIsNoClick) {
    probe(icon->entity(), "icon");
    probe(panel->entity(), "panel");
    pointerDown({270, 480});
    pointerMove({200, 400});  // still over the panel, which is not what was pressed
    pointerUp();
    EXPECT_EQ(eventLog(), (Lines{"icon.down 270,480", "icon.drag 200,400 d-70,-80", "icon.up 200,400"}));
}

TEST_F(EventSystemTest, EachEventGoesToTheNearestAncestorThatHandlesIt) {
    probe(canvas->entity(), "canvas");  // further up: never reached
    probe(panel->entity(), "panel");
    icon->entity().addComponent<DownOnly>();
    pointerDown({270, 480});
    pointerMove({275, 480});
    pointerUp();
    EXPECT_EQ(eventLog(),
              (Lines{"downOnly.down", "panel.drag 275,480 d5,0", "panel.up 275,480", "panel.click 275,480"}));

    // A disabled handler does not count: the press goes past it.
    eventLog().clear();
    icon->entity().getComponent<DownOnly>()->setEnabled(false);
    pointerDown({270, 480});
    EXPECT_EQ(eventLog(), (Lines{"panel.down 270,480"}));
}

TEST_F(EventSystemTest, ATapBetweenTwoFramesIsAPressAndARelease) {
    probe(icon->entity(), "icon");
    eng::Input::pointerDown({260, 470});
    eng::Input::pointerUp();
    frame();
    EXPECT_EQ(eventLog(), (Lines{"icon.down 260,470", "icon.up 260,470", "icon.click 260,470"}));
}

TEST_F(EventSystemTest, PressesOnNothingOrOnADisabledCanvasReachNoOne) {
    probe(icon->entity(), "icon");
    probe(panel->entity(), "panel");
    pointerDown({20, 20});
    pointerMove({270, 480});
    pointerUp();
    canvas->setEnabled(false);
    pointerDown({270, 480});
    pointerUp();
    icon->raycastTarget = false;
    panel->raycastTarget = false;
    canvas->setEnabled(true);
    pointerDown({270, 480});
    pointerUp();
    EXPECT_EQ(eventLog(), Lines{});
}

TEST_F(EventSystemTest, TheEventDataKeepsThePressPoint) {
    PointerProbe& p = probe(icon->entity(), "icon");
    std::vector<PointerEventData> seen;
    p.react = [&](PointerProbe&, const std::string&) { seen.push_back(system->pointerData()); };
    pointerDown({270, 480});
    pointerMove({290, 470});
    pointerUp();
    ASSERT_EQ(seen.size(), 4u);
    for (const PointerEventData& d : seen) {
        expectVec(d.pressPosition, {270, 480});
        EXPECT_FALSE(d.pressEventCamera) << "a screen-space overlay has no camera";
        EXPECT_EQ(d.pointerId, 0);
        EXPECT_EQ(d.button, 0);
    }
    expectVec(seen[1].delta, {20, -10});
}

// ---- handlers that change the world ---------------------------------------------------

TEST_F(EventSystemTest, AHandlerMayDestroyThePressedElementAndItsNeighbours) {
    PointerProbe& first = probe(icon->entity(), "first");
    probe(icon->entity(), "second");
    first.react = [this](PointerProbe&, const std::string& kind) {
        if (kind == "down") world.destroyImmediate(icon->entity());
    };
    pointerDown({270, 480});
    pointerMove({280, 480});
    pointerUp();
    EXPECT_EQ(eventLog(), (Lines{"first.down 270,480"})) << "the second probe died with the entity";
    frame();
}

TEST_F(EventSystemTest, AHandlerMayDeactivateTheElementOrDestroyTheEventSystem) {
    PointerProbe& p = probe(icon->entity(), "icon");
    PointerProbe& second = probe(icon->entity(), "second");
    p.react = [this](PointerProbe& self, const std::string& kind) {
        if (kind == "drag") self.entity().setActive(false);
    };
    pointerDown({270, 480});
    pointerMove({280, 480});
    pointerUp();
    EXPECT_EQ(eventLog(), (Lines{"icon.down 270,480", "second.down 270,480", "icon.drag 280,480 d10,0"}))
        << "the second probe went inactive with its entity before its turn";
    world.destroyImmediate(second);

    icon->entity().setActive(true);
    eventLog().clear();
    p.react = [this](PointerProbe&, const std::string& kind) {
        if (kind == "down") world.destroyImmediate(system->entity());
    };
    pointerDown({270, 480});
    pointerUp();
    frame();
    EXPECT_EQ(eventLog(), (Lines{"icon.down 270,480"}));
    EXPECT_EQ(eng::EventSystem::current(), nullptr);
}

TEST_F(EventSystemTest, OnlyTheCurrentEventSystemDispatches) {
    probe(icon->entity(), "icon");
    eng::EventSystem& second = makeEventSystem();
    EXPECT_EQ(eng::EventSystem::current(), system);
    pointerDown({270, 480});
    pointerUp();
    EXPECT_EQ(eventLog().size(), 3u) << "down, up and click, once each";

    world.destroyImmediate(system->entity());
    EXPECT_EQ(eng::EventSystem::current(), &second);
    eventLog().clear();
    pointerDown({270, 480});
    pointerUp();
    EXPECT_EQ(eventLog().size(), 3u);
}

}  // namespace
}  // namespace gstest
