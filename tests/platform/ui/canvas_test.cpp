/*
 * Checks in which order canvases and their images are drawn and which of them a press hits. Each
 * test stacks overlapping squares around one point, then compares the reds in the draw list with
 * the expected order and casts a ray at that point. Sorting order, hierarchy, enabled state and
 * raycasters are changed between checks, so later expectations in a test build on earlier steps.
 * The last two tests run whole frames to see when the draw list is filled and emptied.
 */
#include "platform/ui/canvas.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui_fixture.h"

namespace gstest {
namespace {

using eng::Canvas;
using eng::Graphic;
using eng::Image;
using eng::Vec2;

// Each image gets its own red value, so the draw order reads as a list of them.
class CanvasTest : public UiFixture {
protected:
    // At the half scale of this screen 400 units are 200 px, so a square in the middle covers
    // 170..370 by 380..580 px and contains kCentre. All squares overlap there, so a hit depends on
    // order alone.
    Image& square(eng::Entity& parent, const char* name, float red) {
        return makeImage(parent, name, {0, 0}, {400, 400}, {red, 0, 0, 1});
    }
    // Draws anew on each call, so changes made just before are seen. The reds are compared
    // exactly, since colours should reach the quads unchanged.
    std::vector<float> drawnReds() {
        std::vector<float> reds;
        for (const eng::UiQuad& q : draw().quads) reds.push_back(q.color.r);
        return reds;
    }
    Graphic* hit() { return eng::Ui::ensure(world).raycast(kCentre); }

    static constexpr Vec2 kCentre{270, 480};
};

using Reds = std::vector<float>;

TEST_F(CanvasTest, CanvasesDrawAndTakePressesBySortingOrderThenCreationOrder) {
    Canvas& a = makeCanvas("A", 0);
    Image& ia = square(a.entity(), "IA", 0.1f);
    Canvas& b = makeCanvas("B", 1);
    Image& ib = square(b.entity(), "IB", 0.2f);
    EXPECT_EQ(drawnReds(), (Reds{0.1f, 0.2f}));
    EXPECT_EQ(hit(), &ib);

    a.sortingOrder = 2;
    EXPECT_EQ(drawnReds(), (Reds{0.2f, 0.1f}));
    EXPECT_EQ(hit(), &ia);

    a.sortingOrder = 1;  // a tie: the later canvas is on top
    EXPECT_EQ(drawnReds(), (Reds{0.1f, 0.2f}));
    EXPECT_EQ(hit(), &ib);

    b.setEnabled(false);
    EXPECT_EQ(drawnReds(), (Reds{0.1f}));
    EXPECT_EQ(hit(), &ia);

    // Without a raycaster a canvas still draws but lets presses through.
    b.setEnabled(true);
    // Drawing and pressing are separate: B stays on top in the draw order, but the hit falls
    // through to A.
    world.destroyImmediate(*b.getComponent<eng::GraphicRaycaster>());
    EXPECT_EQ(drawnReds(), (Reds{0.1f, 0.2f}));
    EXPECT_EQ(hit(), &ia);
}

TEST_F(CanvasTest, WithinACanvasTheLastDrawnRaycastTargetIsOnTop) {
    Canvas& c = makeCanvas("C");
    Image& back = square(c.entity(), "Back", 0.1f);
    Image& backChild = square(back.entity(), "BackChild", 0.2f);
    Image& front = square(c.entity(), "Front", 0.3f);
    EXPECT_EQ(drawnReds(), (Reds{0.1f, 0.2f, 0.3f}));  // parents before children, siblings in order
    EXPECT_EQ(hit(), &front);

    // Still drawn, but presses pass through to the next target below, the child, which is drawn
    // over its parent.
    front.raycastTarget = false;
    EXPECT_EQ(hit(), &backChild);
    front.color.a = 0;  // fully transparent: not drawn
    EXPECT_EQ(drawnReds(), (Reds{0.1f, 0.2f}));

    // Takes the child out of both drawing and hit testing; its parent becomes the top target.
    backChild.entity().setActive(false);
    EXPECT_EQ(hit(), &back);
    EXPECT_EQ(drawnReds(), (Reds{0.1f}));

    back.setEnabled(false);
    EXPECT_EQ(hit(), nullptr);
    EXPECT_EQ(eng::Ui::ensure(world).raycast({5, 5}), nullptr);
}

TEST_F(CanvasTest, ANestedCanvasSortsOnItsOwnOnlyWithOverrideSorting) {
    Canvas& a = makeCanvas("A", 0);
    eng::Entity& nestedEntity = makeBox(a.entity(), "Nested", {0, 0}, {400, 400}).entity();
    Canvas& nested = nestedEntity.addComponent<Canvas>();
    // Higher than B's 5 but without effect at first: the nested canvas goes with A, whose order is
    // 0, so B is above it.
    nested.sortingOrder = 10;
    Image& in = square(nestedEntity, "IN", 0.1f);
    Canvas& b = makeCanvas("B", 5);
    Image& ib = square(b.entity(), "IB", 0.2f);

    // Without overrideSorting the nested canvas is drawn and hit as part of A.
    EXPECT_EQ(drawnReds(), (Reds{0.1f, 0.2f}));
    EXPECT_EQ(hit(), &ib);

    nested.overrideSorting = true;
    // Now its own 10 counts against B's 5, and it moves from below B to above it.
    EXPECT_EQ(drawnReds(), (Reds{0.2f, 0.1f}));
    EXPECT_EQ(hit(), &ib) << "sorting on its own, it takes presses only through its own raycaster";
    nestedEntity.addComponent<eng::GraphicRaycaster>();
    EXPECT_EQ(hit(), &in);
    // The nested canvas scales with its root; it is not pinned to the screen.
    EXPECT_FLOAT_EQ(nested.scaleFactor(), 0.5f);
    EXPECT_FALSE(nested.isRootCanvas());

    // A disabled canvas hides what is nested in it.
    a.setEnabled(false);
    EXPECT_EQ(drawnReds(), (Reds{0.2f}));
    EXPECT_EQ(hit(), &ib);
}

TEST_F(CanvasTest, TheRenderStepFillsTheListOnlyWhileSomethingReadsIt) {
    Canvas& canvas = makeCanvas("C", 0);
    Image& image = square(canvas.entity(), "Square", 0.3f);
    const eng::Entity& child = image.entity();
    image.rectTransform()->setAnchoredPosition({10, 20});
    frame();
    ASSERT_EQ(eng::UiDrawList::current().quads.size(), 1u);
    // A copy, so the position from the first layout can be compared after the next one.
    const eng::Vec3 laidOut = child.position();

    // Without the reader the list must come out empty, not keep the quad of the frame before.
    reader.reset();
    image.rectTransform()->setAnchoredPosition({30, 40});
    frame();
    EXPECT_TRUE(eng::UiDrawList::current().quads.empty());
    EXPECT_NE(child.position(), laidOut) << "layout still runs with nothing drawing";

    reader.emplace();
    frame();
    ASSERT_EQ(eng::UiDrawList::current().quads.size(), 1u);
    EXPECT_FLOAT_EQ(eng::UiDrawList::current().quads[0].color.r, 0.3f);
}

TEST_F(CanvasTest, CanvasesAddedAndDestroyedAtRunTimeDrawFromTheNextRender) {
    // Starts as a plain element with a square below it; adding the canvas to this same entity
    // later must pick up the child already there.
    eng::Entity& late = world.createEntity("Late");
    late.addComponent<eng::RectTransform>();
    square(late, "Square", 0.4f);
    EXPECT_TRUE(draw().quads.empty()) << "an element outside any canvas is not drawn";

    Canvas& canvas = late.addComponent<Canvas>();
    late.addComponent<eng::GraphicRaycaster>();
    frame();
    ASSERT_EQ(eng::UiDrawList::current().quads.size(), 1u);
    EXPECT_FLOAT_EQ(eng::UiDrawList::current().quads[0].color.r, 0.4f);
    EXPECT_NE(hit(), nullptr);

    world.destroy(canvas);
    // The canvas still exists while this frame renders, so it takes the second frame to empty the
    // list.
    frame();  // destroyed at the end of this frame
    frame();
    EXPECT_TRUE(eng::UiDrawList::current().quads.empty());
    EXPECT_EQ(hit(), nullptr);
}

}  // namespace
}  // namespace gstest
