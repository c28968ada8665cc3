// Immediate-mode drawing through the graphics manager, read back from the back buffer.
#include "render/device/vrx.h"
#include "render/gl_renderer.h"
#include "render/render_target.h"
#include "tests/render_graphics/graphics_fixture.h"

namespace gfxtest {
namespace {

// Each test starts on a black, depth-cleared frame in 2D mode, with r the manager's default
// renderer.
class DrawingTest : public GraphicsTest {
protected:
    void SetUp() override {
        start();
        graphics->beginFrame();
        const float black[4] = {0, 0, 0, 1};
        graphics->clearColor(black);
        graphics->clearDepth(1);
        graphics->set2D();
        r = graphics->renderer;
    }
    GLRenderer* r = nullptr;
};

TEST_F(DrawingTest, RectUnderSet2DLandsOnTheTopRows) {
    r->color3f(1, 0, 0);
    // Covers rows 0 to 15 over the full width, so row 16 stays black; in 2D mode y 0 is the top
    // row.
    r->rect(0, 0, kSize, 16);
    EXPECT_EQ(backBufferPixel(5, 2).r, 255);
    EXPECT_EQ(backBufferPixel(60, 15).r, 255);
    EXPECT_EQ(backBufferPixel(5, 16).r, 0);
    EXPECT_EQ(backBufferPixel(5, 60).r, 0);
}

TEST_F(DrawingTest, ColouredTrianglesAndQuadsExpandedToTriangles) {
    r->begin(GLRenderer::Quads);
    r->color3f(0, 1, 0);
    r->vertex3f(32, 32, 0);
    r->vertex3f(32, 64, 0);
    r->vertex3f(64, 64, 0);
    r->vertex3f(64, 32, 0);
    r->end();
    // One quad becomes two triangles of three vertices each, so four vertices count as six.
    EXPECT_EQ(r->vertexCount, 6);
    EXPECT_EQ(backBufferPixel(48, 48).g, 255);
    EXPECT_EQ(backBufferPixel(40, 60).g, 255);   // both triangles of the quad
    EXPECT_EQ(backBufferPixel(60, 40).g, 255);
    EXPECT_EQ(backBufferPixel(10, 10).g, 0);
}

TEST_F(DrawingTest, TexturedBatchMultipliesTheSlotZeroTexture) {
    RenderTarget target(graphics, 0, 4, 4, true, false);
    const float blue[4] = {0, 0, 1, 1};
    // The 4 by 4 target is cleared blue and bound to slot 0; a white vertex colour times that
    // texture leaves red 0 and blue 255.
    vrxClearTarget(target.color, blue, 1);
    graphics->bindBackBuffer();
    graphics->setTextureFromTarget(0, &target);
    r->color4f(1, 1, 1, 1);
    r->rect(0, 0, kSize, kSize, true);
    EXPECT_EQ(r->textured, true);
    const gpu::test::Pixel p = backBufferPixel(20, 20);
    EXPECT_EQ(p.r, 0);
    EXPECT_EQ(p.b, 255);
}

TEST_F(DrawingTest, LineStripDrawsAlongItsRow) {
    r->begin(GLRenderer::LineStrip);
    r->color3f(1, 1, 1);
    // Height 10.5 is the middle of row 10, so the line lights that row and not its neighbours.
    r->vertex3f(0, 10.5f, 0);
    r->vertex3f(32, 10.5f, 0);
    r->vertex3f(64, 10.5f, 0);
    r->end();
    EXPECT_EQ(backBufferPixel(16, 10).r, 255);
    EXPECT_EQ(backBufferPixel(48, 10).r, 255);
    EXPECT_EQ(backBufferPixel(16, 30).r, 0);
}

TEST_F(DrawingTest, FullScreenQuadCoversTheTarget) {
    mat44f identity;
    identity.loadIdentity();
    graphics->setProjection(identity);
    graphics->setView(identity);
    graphics->setWorld(identity);
    r->drawFullScreenQuad();   // "GL": the quad's normal (0, 1, 0) is its colour
    EXPECT_EQ(backBufferPixel(0, 0).g, 255);
    EXPECT_EQ(backBufferPixel(63, 63).g, 255);
    // The full-screen quad does not go through the manager's draw counter, which stays 0.
    EXPECT_EQ(graphics->drawCalls, 0);
}

TEST_F(DrawingTest, ShortBatchesDrawNothingAndOverflowIsDropped) {
    // A quad one vertex short, whose first three would make a triangle over the top right, and a
    // triangle one vertex short: neither reaches the device.
    gpu::test::resetCounters();
    r->color3f(1, 1, 1);
    r->begin(GLRenderer::Quads);
    r->vertex3f(0, 0, 0);
    r->vertex3f(64, 0, 0);
    r->vertex3f(64, 64, 0);
    r->end();
    r->begin(GLRenderer::Triangles);
    r->vertex3f(0, 0, 0);
    r->vertex3f(64, 0, 0);
    r->end();
    // Neither short batch reaches the device, so no draw of either kind is counted and the top
    // right stays black.
    EXPECT_EQ(gpu::test::calls(gpu::test::Call::Draw), 0u);
    EXPECT_EQ(gpu::test::calls(gpu::test::Call::DrawIndexed), 0u);
    EXPECT_EQ(backBufferPixel(50, 10).r, 0);

    GLRenderer* small = graphics->createRenderer(12);
    beginCapture();
    small->begin(GLRenderer::Quads);
    for (int q = 0; q < 3; ++q)
        for (int i = 0; i < 4; ++i) small->vertex3f(0, 0, 0);
    const std::string out = endCapture();
    EXPECT_EQ(small->vertexCount, 12);
    EXPECT_NE(out.find("ERROR! GLRenderer::vertex3f currentIndex> 12"), std::string::npos);
}

TEST_F(DrawingTest, LadderAndNonPositiveCapacity) {
    auto capacities = [](const GLRenderer& g) {
        std::vector<int> c;
        for (const auto& e : g.ladder) c.push_back(e.capacity);
        return c;
    };
    // Capacities double from 6 and end at the renderer's capacity: 6, 12, 24, then 32 in place of
    // 48.
    EXPECT_EQ(capacities(*graphics->renderer), (std::vector<int>{6, 12, 24, 32}));
    EXPECT_EQ(capacities(*graphics->createRenderer(12)), (std::vector<int>{6, 12}));
    // Below 6 the ladder has one rung at the capacity itself, and 0 or less is raised to 1.
    EXPECT_EQ(capacities(*graphics->createRenderer(4)), (std::vector<int>{4}));
    GLRenderer* zero = graphics->createRenderer(0);
    EXPECT_EQ(zero->capacity, 1);
    EXPECT_EQ(capacities(*zero), (std::vector<int>{1}));
    EXPECT_EQ(capacities(*graphics->createRenderer(-5)), (std::vector<int>{1}));
}

}  // namespace
}  // namespace gfxtest
