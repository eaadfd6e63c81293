// The interface system lays a root canvas's tree out again only when something
// the layout reads or writes has changed. Each case lets the tree settle (a frame
// that lays nothing out), changes one input, and checks that the next frame
// leaves every entity exactly where a full layout puts it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/case_name.h"
#include "platform/scene/type_registry.h"
#include "ui_fixture.h"

namespace gstest {
namespace {

using eng::Canvas;
using eng::Entity;
using eng::RectTransform;
using eng::Vec3;

// What the cases change.
struct Tree {
    eng::World& world;
    std::function<void()> frame;
    Entity* holder = nullptr;
    Canvas* canvas = nullptr;
    RectTransform* panel = nullptr;
    RectTransform* button = nullptr;
    RectTransform* label = nullptr;
    Entity* group = nullptr;
    RectTransform* icon = nullptr;
    Canvas* other = nullptr;
};

class LayoutPass : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // A plain holder above the canvas (its moves reach the canvas's
        // placement); a stretched panel, a button in its corner with a label,
        // and an icon under an entity without a RectTransform.
        t.holder = &world.createEntity("Holder");
        t.canvas = &makeCanvas("Canvas");
        t.canvas->entity().setParent(t.holder, false);
        t.panel = &makeElement(t.canvas->entity(), "Panel", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-100, -200});
        t.button = &makeElement(t.panel->entity(), "Button", {1, 0}, {1, 0}, {1, 0}, {-20, 30}, {300, 120});
        t.label = &makeElement(t.button->entity(), "Label", {0, 0}, {1, 1}, {0, .5f}, {10, 0}, {-20, -20});
        t.group = &world.createEntity("Group");
        t.group->setParent(&t.panel->entity(), false);
        t.icon = &makeElement(*t.group, "Icon", {1, 1}, {1, 1}, {.5f, .5f}, {40, -40}, {64, 64});
        t.other = &makeCanvas("Other", 1);
        makeBox(t.other->entity(), "Badge", {100, 200}, {50, 50});
    }

    uint64_t layouts() { return eng::Ui::ensure(world).treeLayouts(); }

    // Runs frames until one lays nothing out.
    void settle() {
        for (int i = 0; i < 4; ++i) {
            const uint64_t before = layouts();
            frame();
            if (layouts() == before) return;
        }
        FAIL() << "the interface never settled";
    }

    struct Placement {
        std::string path;
        Vec3 position, scale;
        eng::Quat rotation;
        bool operator==(const Placement& o) const {
            return path == o.path && std::memcmp(&position, &o.position, sizeof position) == 0 &&
                   std::memcmp(&scale, &o.scale, sizeof scale) == 0 &&
                   std::memcmp(&rotation, &o.rotation, sizeof rotation) == 0;
        }
    };
    static void collect(const Entity& e, std::vector<Placement>& out) {
        out.push_back({e.path(), e.localPosition(), e.localScale(), e.localRotation()});
        for (const Entity* c : e.children()) collect(*c, out);
    }
    std::vector<Placement> placements() const {
        std::vector<Placement> out;
        for (const Entity* r : world.roots()) collect(*r, out);
        return out;
    }

    // Every entity where the full layout of each active root canvas (what the
    // pass did every frame before it learnt to skip) puts it, to the bit.
    void expectAsFullLayout() {
        const std::vector<Placement> now = placements();
        std::vector<Canvas*> canvases;
        world.findObjectsOfType(canvases);
        for (Canvas* c : canvases)
            if (c->isRootCanvas()) c->getComponent<RectTransform>()->syncTransform();
        const std::vector<Placement> full = placements();
        ASSERT_EQ(now.size(), full.size());
        for (size_t i = 0; i < now.size(); ++i)
            EXPECT_TRUE(now[i] == full[i]) << now[i].path << " was left where the last layout put it";
    }

    Tree t{world, [this] { frame(); }};
};

struct ChangeCase {
    const char* name;
    void (*change)(Tree&);
};
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class LayoutPassChange : public LayoutPass, public testing::WithParamInterface<ChangeCase> {};

TEST_P(LayoutPassChange, TheFrameAfterAChangeLaysOutAsAFullLayoutWould) {
    settle();
    const uint64_t settled = layouts();
    frame();
    ASSERT_EQ(layouts(), settled) << "a frame with nothing changed lays nothing out";

    GetParam().change(t);
    frame();
    expectAsFullLayout();
    // And it settles again, still right.
    settle();
    expectAsFullLayout();
}

using P = Tree;
void screen(int w, int h) {
    eng::Screen::width = w;
    eng::Screen::height = h;
}
Entity& child(Entity& parent, const char* name) {
    Entity& e = parent.world().createEntity(name);
    e.setParent(&parent, false);
    return e;
}

INSTANTIATE_TEST_SUITE_P(
    LayoutPass, LayoutPassChange,
    testing::Values(
        // Layout inputs.
        // Setters bring the transforms up to date themselves and leave a settled
        // tree settled; a move right after must still be heard of.
        ChangeCase{"FieldSetter", [](P& t) { t.panel->setSizeDelta({-300, -500}); }},
        ChangeCase{"FieldSetterBelowAPlainEntity", [](P& t) { t.icon->setAnchors({0, 0}, {0, 1}); }},
        ChangeCase{"FieldSetterOnTheCanvas", [](P& t) { t.canvas->getComponent<RectTransform>()->setPivot({0, 0}); }},
        ChangeCase{"SetPosition", [](P& t) { t.label->setPosition({100, 200, 5}); }},
        ChangeCase{"SetterAfterAMove",
                   [](P& t) {
                       t.label->entity().setLocalPosition({2, 2, 0});
                       t.icon->setAnchoredPosition({0, 0});
                   }},
        ChangeCase{"MovedAfterASetter",
                   [](P& t) {
                       t.panel->setSizeDelta({-300, -500});
                       t.frame();
                       t.button->entity().setLocalPosition({1, 1, 0});
                       t.label->entity().setLocalPosition({2, 2, 0});
                   }},
        ChangeCase{"ScreenResize", [](P&) { screen(1080, 2400); }},
        ChangeCase{"ScaleSettings",
                   [](P& t) {
                       t.canvas->referenceResolution = {720, 1280};
                       t.canvas->matchWidthOrHeight = 1;
                   }},
        // Transforms the layout writes, or reads through, moved by game code.
        ChangeCase{"ElementMoved", [](P& t) { t.label->entity().setLocalPosition({5, 5, 0}); }},
        ChangeCase{"ElementUnderAPlainEntityMoved", [](P& t) { t.icon->entity().setLocalPosition({1, 2, 3}); }},
        ChangeCase{"CanvasMoved", [](P& t) { t.canvas->entity().setLocalScale({1, 1, 1}); }},
        ChangeCase{"CanvasParentMoved", [](P& t) { t.holder->setLocalPosition({100, 50, 0}); }},
        ChangeCase{"CanvasParentScaled", [](P& t) { t.holder->setLocalScale({2, 4, 1}); }},
        ChangeCase{"MovedWhileItsBranchIsInactive",
                   [](P& t) {
                       t.panel->entity().setActive(false);
                       t.label->entity().setLocalPosition({5, 5, 0});
                   }},
        // The hierarchy and its components.
        ChangeCase{"Reparented", [](P& t) { t.icon->entity().setParent(&t.button->entity(), false); }},
        ChangeCase{"ChildBuiltApartThenAdded",
                   [](P& t) {
                       Entity& e = t.world.createEntity("Late");
                       auto& rt = e.addComponent<RectTransform>();
                       rt.setAnchors({0, 0}, {0, 0});
                       rt.setAnchoredPosition({-60, 80});
                       Entity& below = child(e, "LateChild");
                       below.addComponent<RectTransform>().setSizeDelta({10, 10});
                       e.setParent(&t.panel->entity(), false);
                   }},
        ChangeCase{"GrandchildAdded",
                   [](P& t) {
                       Entity& e = t.world.createEntity("Late");
                       t.world.addComponentOfType(e, eng::TypeRegistry::componentType<RectTransform>());
                       e.setParent(&t.label->entity(), false);
                   }},
        ChangeCase{"RectTransformAdded",
                   [](P& t) {
                       // By type, as a data file adds it: no creation hook lays it out.
                       t.world.addComponentOfType(*t.group, eng::TypeRegistry::componentType<RectTransform>());
                   }},
        ChangeCase{"RectTransformRemoved", [](P& t) { t.world.destroyImmediate(*t.button); }},
        ChangeCase{"ElementDestroyed", [](P& t) { t.world.destroyImmediate(t.button->entity()); }},
        // Activity of the canvas, with changes made while it was off.
        ChangeCase{"CanvasReactivatedAfterChanges",
                   [](P& t) {
                       t.canvas->entity().setActive(false);
                       t.frame();
                       screen(1080, 1920);
                       t.label->entity().setLocalPosition({5, 5, 0});
                       t.frame();
                       t.canvas->entity().setActive(true);
                   }},
        // A root canvas nested in another for a while, then a root again.
        ChangeCase{"CanvasNestedThenFreed",
                   [](P& t) {
                       t.other->entity().setParent(&t.panel->entity(), false);
                       t.frame();
                       t.frame();
                       t.other->entity().setParent(nullptr, false);
                   }},
        ChangeCase{"OuterCanvasRemoved",
                   [](P& t) {
                       t.other->entity().setParent(&t.panel->entity(), false);
                       t.frame();
                       t.frame();
                       t.world.destroyImmediate(*t.canvas);
                   }}),
    gstest::CaseName{});

// Without a reader nothing is drawn, and an unchanged interface costs no layout.
TEST_F(LayoutPass, HeadlessFramesSkipAnUnchangedTreeAndLayOutAChangedOne) {
    reader.reset();
    settle();
    const uint64_t settled = layouts();
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(layouts(), settled);
    t.label->entity().setLocalPosition({5, 5, 0});
    frame();
    EXPECT_EQ(layouts(), settled + 1) << "only the tree that changed";
    expectAsFullLayout();
}

// Through a turned, scaled parent the canvas's placement (a world point taken
// back into the parent's space) need not come out the same twice: each pass
// starts from the last one's result. A pass that moved anything is no proof of
// a settled tree, so passes go on until one moves nothing.
TEST_F(LayoutPass, ACanvasUnderATurnedParentIsLaidOutUntilAPassMovesNothing) {
    settle();
    t.holder->setLocalPosition({3.3f, 7.7f, 1.1f});
    t.holder->setLocalEulerAngles({10, 20, 33});
    t.holder->setLocalScale({1.3f, 0.7f, 2.1f});
    int passes = 0;
    for (int i = 0; i < 30; ++i) {
        const uint64_t before = layouts();
        frame();
        if (layouts() != before)
            ++passes;
        else
            expectAsFullLayout();
    }
    EXPECT_GT(passes, 2) << "placements that settle in one pass show nothing here";
    EXPECT_LT(passes, 30) << "and it does settle";
}

}  // namespace
}  // namespace gstest
