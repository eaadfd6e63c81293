#include "platform/ui/image.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/scene/field_io.h"
#include "ui_fixture.h"

namespace gstest {
namespace {

using eng::Image;
using eng::UiQuad;
using eng::Vec2;

class ImageTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        canvas = &makeCanvas("Canvas");  // 540×960: half size on screen
        // 400×100 units, bottom-left corner at (100, 200) units.
        rt = &makeElement(canvas->entity(), "Bar", {0, 0}, {0, 0}, {0, 0}, {100, 200}, {400, 100});
        image = &rt->entity().addComponent<Image>();
    }
    const UiQuad& onlyQuad() {
        const auto& quads = draw().quads;
        EXPECT_EQ(quads.size(), 1u);
        static const UiQuad none{};
        return quads.empty() ? none : quads[0];
    }

    eng::Canvas* canvas = nullptr;
    eng::RectTransform* rt = nullptr;
    Image* image = nullptr;
};

TEST_F(ImageTest, AFilledImageHandsTheRendererItsScreenRectColourAndFill) {
    image->color = {1, 0.5f, 0, 0.5f};
    image->imageType = eng::ImageType::Filled;
    image->fillMethod = eng::FillMethod::Horizontal;
    image->fillOrigin = 1;
    image->fillClockwise = false;
    image->setFillAmount(0.25f);

    const UiQuad& q = onlyQuad();
    expectVec(q.center, {150, 125});
    expectVec(q.size, {200, 50});
    EXPECT_NEAR(q.rotation, 0, 1e-6f);
    EXPECT_EQ(q.color, (eng::Color{1, 0.5f, 0, 0.5f}));
    EXPECT_EQ(q.shape, eng::UiShape::Rect);
    EXPECT_EQ(q.fill, eng::UiFill::Horizontal);
    EXPECT_EQ(q.fillOrigin, 1);
    EXPECT_FALSE(q.fillClockwise);
    EXPECT_FLOAT_EQ(q.fillAmount, 0.25f);

    // A simple image is never cut, whatever its fill settings say.
    image->imageType = eng::ImageType::Simple;
    EXPECT_EQ(onlyQuad().fill, eng::UiFill::None);
}

TEST_F(ImageTest, FillAmountIsClampedAndAnEmptyFillDrawsNothing) {
    image->imageType = eng::ImageType::Filled;
    image->setFillAmount(1.5f);
    EXPECT_FLOAT_EQ(image->fillAmount(), 1.0f);
    image->setFillAmount(NAN);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.0f);
    image->setFillAmount(-0.5f);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.0f);
    EXPECT_TRUE(draw().quads.empty());
}

TEST_F(ImageTest, ShapeSizesScaleWithTheCanvasAndTheElementsTransform) {
    image->shape = eng::UiShape::RoundedRect;
    image->cornerRadius = 40;
    rt->entity().setLocalEulerAngles({0, 0, 90});
    rt->entity().setLocalScale({2, 1, 1});
    const UiQuad& q = onlyQuad();
    EXPECT_EQ(q.shape, eng::UiShape::RoundedRect);
    expectVec(q.size, {400, 50});  // ×0.5 canvas, ×2 and ×1 own scale
    EXPECT_NEAR(q.rotation, 1.5707963f, 1e-5f);
    EXPECT_FLOAT_EQ(q.cornerRadius, 20);  // the smaller of the two scales
    // Turned about its pivot (the bottom-left corner at (50, 100) px), so the
    // centre is now above it.
    expectVec(q.center, {50 - 25, 100 + 200});
}

TEST_F(ImageTest, BadFillSettingsInDataAreReportedWithTheField) {
    eng::LoadContext ctx;
    ctx.file = "scenes/hud.json";
    ctx.entityPath = "Canvas/Timer";
    ctx.component = "Image";
    Image fresh;
    const auto read = [&](const char* text) { eng::readFields(eng::json::parse(text), fresh, ctx); };
    EXPECT_NO_THROW(read(R"({"type": "Filled", "fillMethod": "Radial90", "fillOrigin": 3})"));
    try {
        read(R"({"type": "Filled", "fillMethod": "Vertical", "fillOrigin": 2})");
        FAIL() << "a vertical fill has two origins";
    } catch (const eng::DataError& e) {
        EXPECT_NE(std::string(e.what()).find("fillOrigin"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Canvas/Timer"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace gstest
