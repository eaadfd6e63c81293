// A small canvas written as designers write it: the fields load, the layout
// follows them, and the state dump writes them back by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "platform/scene/assets.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/type_registry.h"
#include "platform/scene/world_internal.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "ui_fixture.h"

namespace gstest {
namespace {

// Colours appear in both accepted forms, a hex string and an array of four numbers. Positions and
// sizes are in reference units, which on the fixture's 540×960 screen are half a pixel each.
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
    // Building the tree and waking it are separate calls; the whole hierarchy exists before its
    // components are woken.
    eng::Entity& hud = eng::buildEntityTree(world, eng::json::parse(kHud), "scenes/hud.json", nullptr);
    eng::WorldInternal::awakeHierarchy(world, hud);

    eng::Entity* timer = hud.find("Timer");
    eng::Entity* cont = hud.find("Continue");
    ASSERT_TRUE(timer && cont);
    // 540×960 screen: half the reference units; the timer hangs 20 px below the top.
    expectVec(timer->position(), {270, 940, 0});
    // Anchor and pivot are both at the bottom centre, so x is 540 / 2 = 270 and y is 120 units ×
    // 0.5 = 60 px.
    expectVec(cont->position(), {270, 60, 0});

    auto* button = cont->getComponent<eng::Button>();
    auto* image = cont->getComponent<eng::Image>();
    ASSERT_TRUE(button && image);
    // The data names no target, so the button must have picked the Image on its own entity.
    EXPECT_EQ(button->targetGraphic(), image);
    EXPECT_FALSE(button->interactable());

    const auto& quads = draw().quads;
    ASSERT_EQ(quads.size(), 2u + 3u);  // timer, button, "GO!"
    // Quads follow the hierarchy, a parent before its children and siblings in order: 0 is the
    // timer, 1 the button, and 2 to 4 are G, O and the exclamation mark.
    EXPECT_EQ(quads[0].fill, eng::UiFill::Radial360);
    // The alpha byte CC is 204, and 204 / 255 = 0.8.
    EXPECT_FLOAT_EQ(quads[0].color.a, 0.8f);
    // The colour was loaded with alpha 1, so dimming halves it.
    EXPECT_FLOAT_EQ(quads[1].color.a, 0.5f) << "a button that is not interactable is dimmed";
    EXPECT_EQ(quads[4].shape, eng::UiShape::Glyph);
    EXPECT_GT(quads[2].size.y, quads[4].size.y) << "<size=64> letters are taller than the 48 ones";

    // Enum fields must come back as the names used in the data, not as numbers.
    const eng::json dumped = eng::TypeRegistry::componentType<eng::Image>().write(*timer->getComponent<eng::Image>(), {});
    EXPECT_EQ(dumped["type"], "Filled");
    EXPECT_EQ(dumped["shape"], "Circle");
    EXPECT_FLOAT_EQ(dumped["fillAmount"].get<float>(), 0.75f);
    const eng::json layout =
        eng::TypeRegistry::componentType<eng::RectTransform>().write(*timer->getComponent<eng::RectTransform>(), {});
    // The dump holds the value in reference units as loaded, -40, not the 20 px it takes up on
    // this screen.
    EXPECT_EQ(layout["anchoredPosition"], eng::json::parse("[0.0, -40.0]"));
}

// Lists the keys in the object's own iteration order, without sorting, so that callers can check
// the order as well as the names.
std::vector<std::string> keysOf(const eng::json& o) {
    std::vector<std::string> keys;
    for (auto it = o.begin(); it != o.end(); ++it) keys.push_back(it.key());
    return keys;
}

// Image and Text take color and raycastTarget from Graphic's table; each must
// still read them from data and dump every field in the order tools know.
TEST_F(UiData, GraphicsReadTheirBaseFieldsAndDumpInTheirOwnOrder) {
    // Nothing here is woken or drawn, so the values checked below must come from the build alone.
    eng::Entity& hud = eng::buildEntityTree(world, eng::json::parse(R"({"name": "Hud", "children": [
      {"name": "Dot", "components": [{"type": "Image", "fields": {"color": "#FF0000", "raycastTarget": false}}]},
      {"name": "Label", "components": [{"type": "Text", "fields": {"color": [0, 1, 0, 1], "raycastTarget": true}}]}
    ]})"), "scenes/hud.json", nullptr);
    const auto& image = *hud.find("Dot")->getComponent<eng::Image>();
    const auto& text = *hud.find("Label")->getComponent<eng::Text>();
    // A hex colour of six digits has no alpha part and reads as opaque.
    EXPECT_EQ(image.color, (eng::Color{1, 0, 0, 1}));
    EXPECT_FALSE(image.raycastTarget);
    EXPECT_EQ(text.color, (eng::Color{0, 1, 0, 1}));
    EXPECT_TRUE(text.raycastTarget);

    using Keys = std::vector<std::string>;
    // The data set two fields, but the dump must list all ten, defaults included. Image puts the
    // two shared fields first, whereas Text has color third and raycastTarget last, so the shared
    // table cannot simply be written out ahead of the type's own fields.
    EXPECT_EQ(keysOf(eng::TypeRegistry::componentType<eng::Image>().write(image, {})),
              (Keys{"color", "raycastTarget", "shape", "cornerRadius", "ringThickness", "type", "fillMethod",
                    "fillOrigin", "fillClockwise", "fillAmount"}));
    EXPECT_EQ(keysOf(eng::TypeRegistry::componentType<eng::Text>().write(text, {})),
              (Keys{"text", "fontSize", "color", "alignment", "richText", "horizontalOverflow", "lineSpacing",
                    "raycastTarget"}));
}

// A fill amount from data is clamped as it is read, so the game's own copies of
// a template (which run no validation hook) show the same fill as the template.
TEST_F(UiData, RunTimeCopiesClampTheFillAmountFromData) {
    TempDir assets;
    // The asset store is a single instance shared by the whole process, so its root is saved here
    // and put back at the end.
    const std::string savedRoot = eng::AssetStore::instance().root();
    eng::AssetStore::instance().setRoot(assets.path());
    // Drops what was loaded under the old root, so that the template is read from the temporary
    // directory.
    eng::AssetStore::instance().clear();
    std::filesystem::create_directories(assets.file("templates"));
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before loadTemplate opens it.
    std::ofstream(assets.file("templates/bars.json")) << R"({"name": "Bars", "children": [
      {"name": "Over", "components": [{"type": "Image", "fields": {"type": "Filled", "fillAmount": 1.5}}]},
      {"name": "Under", "components": [{"type": "Image", "fields": {"type": "Filled", "fillAmount": -0.5}}]}]})";
    const eng::Template bars = eng::AssetStore::instance().loadTemplate("templates/bars.json");
    eng::Entity& copy = world.instantiate(bars);
    // 1.5 comes down to 1 and -0.5 comes up to 0, so both ends of the range are covered.
    EXPECT_FLOAT_EQ(copy.find("Over")->getComponent<eng::Image>()->fillAmount(), 1.0f);
    EXPECT_FLOAT_EQ(copy.find("Under")->getComponent<eng::Image>()->fillAmount(), 0.0f);
    // Cleared again before the root changes back, so that later tests do not find the template
    // from the temporary directory.
    eng::AssetStore::instance().clear();
    eng::AssetStore::instance().setRoot(savedRoot);
}

}  // namespace
}  // namespace gstest
