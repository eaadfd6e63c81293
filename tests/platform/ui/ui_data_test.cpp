// A small canvas written as designers write it: the fields load, the layout
// follows them, and the state dump writes them back by name.
#include <gtest/gtest.h>

#include "platform/scene/scene_loader.h"
#include "platform/scene/type_registry.h"
#include "platform/scene/world_internal.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "ui_fixture.h"

namespace gstest {
namespace {

constexpr const char* kHud = R"({
  "name": "Hud",
  "components": [
    {"type": "RectTransform"},
    {"type": "Canvas", "fields": {"sortingOrder": 1}},
    {"type": "GraphicRaycaster"}
  ],
  "children": [
    {"name": "Timer", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
                                           "anchoredPosition": [0, -40], "sizeDelta": [160, 160]}},
      {"type": "Image", "fields": {"shape": "Circle", "color": "#FFFFFFCC", "type": "Filled",
                                   "fillMethod": "Radial360", "fillOrigin": 2, "fillAmount": 0.75}}
    ]},
    {"name": "Continue", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
                                           "anchoredPosition": [0, 120], "sizeDelta": [600, 160]}},
      {"type": "Image", "fields": {"shape": "RoundedRect", "cornerRadius": 40, "color": [0.2, 0.7, 0.3, 1]}},
      {"type": "Button", "fields": {"interactable": false}}
    ],
    "children": [
      {"name": "Label", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
        {"type": "Text", "fields": {"text": "<size=64>GO</size>!", "fontSize": 48, "alignment": "MiddleCenter"}}
      ]}
    ]}
  ]
})";

class UiData : public UiFixture {};

TEST_F(UiData, ACanvasFromDataLaysOutDrawsAndDumpsItsFields) {
    eng::Entity& hud = eng::buildEntityTree(world, eng::json::parse(kHud), "scenes/hud.json", nullptr);
    eng::WorldInternal::awakeHierarchy(world, hud);

    eng::Entity* timer = hud.find("Timer");
    eng::Entity* cont = hud.find("Continue");
    ASSERT_TRUE(timer && cont);
    // 540×960 screen: half the reference units; the timer hangs 20 px below the top.
    expectVec(timer->position(), {270, 940, 0});
    expectVec(cont->position(), {270, 60, 0});

    auto* button = cont->getComponent<eng::Button>();
    auto* image = cont->getComponent<eng::Image>();
    ASSERT_TRUE(button && image);
    EXPECT_EQ(button->targetGraphic(), image);
    EXPECT_FALSE(button->interactable());

    const auto& quads = draw().quads;
    ASSERT_EQ(quads.size(), 2u + 3u);  // timer, button, "GO!"
    EXPECT_EQ(quads[0].fill, eng::UiFill::Radial360);
    EXPECT_FLOAT_EQ(quads[0].color.a, 0.8f);
    EXPECT_FLOAT_EQ(quads[1].color.a, 0.5f) << "a button that is not interactable is dimmed";
    EXPECT_EQ(quads[4].shape, eng::UiShape::Glyph);
    EXPECT_GT(quads[2].size.y, quads[4].size.y) << "<size=64> letters are taller than the 48 ones";

    const eng::json dumped = eng::TypeRegistry::componentType<eng::Image>().write(*timer->getComponent<eng::Image>(), {});
    EXPECT_EQ(dumped["type"], "Filled");
    EXPECT_EQ(dumped["shape"], "Circle");
    EXPECT_FLOAT_EQ(dumped["fillAmount"].get<float>(), 0.75f);
    const eng::json layout =
        eng::TypeRegistry::componentType<eng::RectTransform>().write(*timer->getComponent<eng::RectTransform>(), {});
    EXPECT_EQ(layout["anchoredPosition"], eng::json::parse("[0.0, -40.0]"));
}

}  // namespace
}  // namespace gstest
