#pragma once
// A bare world (no renderer) with a screen size, helpers that build canvases
// and elements in code, and a pointer driven through Input as the backend does.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/base/screen.h"
#include "platform/input/input.h"
#include "platform/render/ui_draw_list.h"
#include "platform/scene/entity.h"
#include "platform/scene/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic_raycaster.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_types.h"

namespace gstest {

inline void expectVec(eng::Vec2 actual, eng::Vec2 expected, float tol = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
}
inline void expectVec(eng::Vec3 actual, eng::Vec3 expected, float tol = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

class UiFixture : public testing::Test {
protected:
    void SetUp() override {
        eng::registerUiTypes();
        eng::Input::reset();
        savedWidth_ = eng::Screen::width;
        savedHeight_ = eng::Screen::height;
        setScreen(540, 960);
    }
    void TearDown() override {
        eng::Input::reset();
        eng::Screen::width = savedWidth_;
        eng::Screen::height = savedHeight_;
    }

    static void setScreen(int w, int h) {
        eng::Screen::width = w;
        eng::Screen::height = h;
    }

    // A root canvas; with a raycaster unless told otherwise.
    eng::Canvas& makeCanvas(const std::string& name, int sortingOrder = 0, bool raycaster = true) {
        eng::Entity& e = world.createEntity(name);
        auto& c = e.addComponent<eng::Canvas>();
        c.sortingOrder = sortingOrder;
        if (raycaster) e.addComponent<eng::GraphicRaycaster>();
        return c;
    }

    // A child element with its layout inputs.
    eng::RectTransform& makeElement(eng::Entity& parent, const std::string& name, eng::Vec2 anchorMin,
                                    eng::Vec2 anchorMax, eng::Vec2 pivot, eng::Vec2 anchoredPosition,
                                    eng::Vec2 sizeDelta) {
        eng::Entity& e = world.createEntity(name);
        e.setParent(&parent, false);
        auto& rt = e.addComponent<eng::RectTransform>();
        rt.setAnchors(anchorMin, anchorMax);
        rt.setPivot(pivot);
        rt.setAnchoredPosition(anchoredPosition);
        rt.setSizeDelta(sizeDelta);
        return rt;
    }
    // A centred, fixed-size element (anchors and pivot in the middle).
    eng::RectTransform& makeBox(eng::Entity& parent, const std::string& name, eng::Vec2 position, eng::Vec2 size) {
        return makeElement(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
    }
    eng::Image& makeImage(eng::Entity& parent, const std::string& name, eng::Vec2 position, eng::Vec2 size,
                          eng::Color color = {}) {
        eng::RectTransform& rt = makeBox(parent, name, position, size);
        auto& img = rt.entity().addComponent<eng::Image>();
        img.color = color;
        return img;
    }
    eng::EventSystem& makeEventSystem() { return world.createEntity("EventSystem").addComponent<eng::EventSystem>(); }

    void frame() {
        eng::Input::beginFrame();
        world.runFrame(1.0f / 60.0f);
    }
    // Draws the interface as the render step does and returns the list.
    const eng::UiDrawList& draw() {
        eng::Ui::ensure(world).buildDrawList(list);
        return list;
    }

    void pointerDown(eng::Vec2 p) {
        eng::Input::pointerDown(p);
        frame();
    }
    void pointerMove(eng::Vec2 p) {
        eng::Input::pointerMove(p);
        frame();
    }
    void pointerUp() {
        eng::Input::pointerUp();
        frame();
    }

    // Frames fill UiDrawList::current(), as with a renderer; reset it to see a
    // run that draws nothing.
    std::optional<eng::UiDrawListReader> reader{std::in_place};
    eng::World world;
    eng::UiDrawList list;

private:
    int savedWidth_ = 0;
    int savedHeight_ = 0;
};

}  // namespace gstest
