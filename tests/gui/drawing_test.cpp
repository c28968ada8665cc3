// What a control draws, read back from the back buffer: background, image, border and caption.
#include <memory>

#include "render/device/vrx.h"
#include "render/device/vrx_texture.h"
#include "render/render_target.h"
#include "tests/gui/gui_fixture.h"

namespace guitest {
namespace {

using tzgui::Control;

using DrawingTest = StartedGuiTest;

TEST_F(DrawingTest, BackgroundFillsTheRectangleAndTheBorderOutlinesIt) {
    addControl(L"C", 20, 20, 60, 40);
    drawFrame();
    const gpu::test::Pixel inside = pixel(50, 40);
    EXPECT_EQ(inside.r, 255);
    EXPECT_EQ(inside.g, 0);
    // The outline runs along the pixel boundaries, so a rasteriser may light either neighbour.
    auto outline = [&](int x, int y, int dx, int dy) {
        return pixel(x, y).g == 255 || pixel(x + dx, y + dy).g == 255;
    };
    EXPECT_TRUE(outline(19, 40, 1, 0));  // left edge
    EXPECT_TRUE(outline(50, 19, 0, 1));  // top edge
    EXPECT_TRUE(outline(79, 40, 1, 0));  // right edge
    EXPECT_TRUE(outline(50, 59, 0, 1));  // bottom edge
    EXPECT_EQ(pixel(10, 10).r, 0);    // outside
    EXPECT_EQ(pixel(90, 40).r, 0);
}

TEST_F(DrawingTest, ChildIsDrawnAtItsScreenPositionOnlyWhileVisible) {
    Control* parent = addControl(L"P", 20, 20, 80, 60);
    parent->drawBorder = false;
    Control* child = parent->add(std::make_unique<Control>(L"CHILD", gui.get()));
    child->setPosition(10, 10);
    child->setSize(20, 20);
    child->drawBorder = false;
    child->backColor = vec4f(0, 0, 1, 1);
    drawFrame();
    EXPECT_EQ(pixel(40, 40).b, 255);  // screen (30..50, 30..50)
    EXPECT_EQ(pixel(25, 25).b, 0);
    child->visible = false;
    drawFrame();
    EXPECT_EQ(pixel(40, 40).b, 0);
    EXPECT_EQ(pixel(40, 40).r, 255);
}

TEST_F(DrawingTest, ImageIsDrawnOverTheBackgroundInItsTint) {
    Control* c = addControl(L"C", 20, 20, 40, 40);
    c->drawBorder = false;
    RenderTarget picture(graphics.get(), 0, 4, 4, true, false);
    const float cyan[4] = {0, 1, 1, 1};
    vrxClearTarget(picture.color, cyan, 1);
    c->image = TextureRef::fromRenderTarget(picture);
    const std::unique_ptr<vrxTexture, void (*)(vrxTexture*)> record(c->image.texture, vrxFreeTexture);
    c->imageColor = vec4f(1, 1, 0, 1);  // tint: only the green survives
    drawFrame();
    const gpu::test::Pixel p = pixel(40, 40);
    EXPECT_EQ(p.r, 0);
    EXPECT_EQ(p.g, 255);
    EXPECT_EQ(p.b, 0);
    c->image = TextureRef();  // no texture: no image
    drawFrame();
    EXPECT_EQ(pixel(40, 40).r, 255);
}

TEST_F(DrawingTest, CaptionSitsAtTheTopEdgeForEachAlignmentAndNotForOthers) {
    struct Case {
        int align;
        int x0, x1;  // where the ink may lie
    };
    Control* c = addControl(L"C", 10, 30, 140, 60);
    c->drawBackground = false;
    c->drawBorder = false;
    c->setText(L"HH");
    for (const Case& k : {Case{0, 10, 50}, Case{1, 110, 151}, Case{2, 60, 100}}) {
        SCOPED_TRACE(k.align);
        c->textAlign = k.align;
        drawFrame();
        const int ink = count(k.x0, 30, k.x1, 30 + 20, white);
        EXPECT_GT(ink, 20);
        EXPECT_EQ(count(0, 0, kWidth, 30, white), 0);             // nothing above the top edge
        EXPECT_EQ(count(0, 30, kWidth, 50, white), ink);          // and nothing outside its place
    }
    c->textAlign = 3;
    c->drawBackground = true;
    drawFrame();
    EXPECT_EQ(count(0, 30, kWidth, 50, white), 0);
    EXPECT_EQ(pixel(80, 60).r, 255);  // the background is still drawn
}

TEST_F(DrawingTest, HoveredCaptionTakesTheHoverColour) {
    Control* c = addControl(L"C", 10, 30, 140, 60);
    c->drawBackground = false;
    c->drawBorder = false;
    c->setText(L"HH");
    c->hoverHighlight = true;
    c->hoverColor = vec4f(0, 1, 0, 1);
    window->mouseMoveEvent.trigger({80, 40, -1});
    drawFrame();
    auto green = [](const gpu::test::Pixel& p) { return p.g > 200 && p.r < 50; };
    EXPECT_GT(count(60, 30, 100, 50, green), 20);
    EXPECT_EQ(count(60, 30, 100, 50, white), 0);
}

}  // namespace
}  // namespace guitest
