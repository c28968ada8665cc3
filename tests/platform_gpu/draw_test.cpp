// Drawing conventions: origin, winding, depth range, states, clears.
#include "tests/platform_gpu/gpu_fixture.h"

using namespace gputest;

namespace {

class Draw : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(env().device, nullptr);
        makeTarget(target);
        makeColorPipeline(pipe);
        bindTarget(target);
        const float black[4] = {0, 0, 0, 1};
        env().context->clearRenderTargetView(target.rtv, black);
        env().context->clearDepthStencilView(target.dsv, gpu::clearFlag::Depth, 1.0f, 0);
        env().context->setRasterizerState(noCull());
    }
    void TearDown() override { env().context->clearState(); }

    gpu::RasterizerState* noCull() {
        if (!noCull_) {
            gpu::RasterizerDesc d;
            d.cullMode = gpu::CullMode::None;
            env().device->createRasterizerState(d, &noCull_);
        }
        return noCull_;
    }
    ~Draw() override { gpu::safeRelease(noCull_); }

    // A full-screen quad (two clockwise triangles) at depth z.
    void quad(float z, float r, float g, float b, float a = 1) {
        Vertex v[6] = {{-1, 1, z, r, g, b, a},  {1, 1, z, r, g, b, a},  {1, -1, z, r, g, b, a},
                       {-1, 1, z, r, g, b, a},  {1, -1, z, r, g, b, a}, {-1, -1, z, r, g, b, a}};
        drawVertices(v, 6);
    }

    Target target;
    ColorPipeline pipe;
    gpu::RasterizerState* noCull_ = nullptr;
};

TEST_F(Draw, RowZeroIsTheTopOfClipSpace) {
    // A triangle over the top-left corner only: clip y = +1 is row 0.
    Vertex v[3] = {{-1, 1, 0.5f, 1, 0, 0, 1}, {0, 1, 0.5f, 1, 0, 0, 1}, {-1, 0, 0.5f, 1, 0, 0, 1}};
    drawVertices(v, 3);
    EXPECT_EQ(pixel(target.color, 1, 1).r, 255);
    EXPECT_EQ(pixel(target.color, 1, kSize - 2).r, 0);
    EXPECT_EQ(pixel(target.color, kSize - 2, 1).r, 0);
}

TEST_F(Draw, ClockwiseTrianglesAreFrontFaces) {
    gpu::RasterizerDesc d;
    d.cullMode = gpu::CullMode::Back;
    gpu::RasterizerState* cullBack = nullptr;
    ASSERT_EQ(env().device->createRasterizerState(d, &cullBack), gpu::Result::Ok);
    env().context->setRasterizerState(cullBack);
    // Clockwise on screen (top, right-bottom, left-bottom) survives back-face culling.
    Vertex cw[3] = {{-0.5f, 1, 0.5f, 0, 1, 0, 1}, {0, 0, 0.5f, 0, 1, 0, 1}, {-1, 0, 0.5f, 0, 1, 0, 1}};
    drawVertices(cw, 3);
    // The same on the right half, wound counter-clockwise, is culled.
    Vertex ccw[3] = {{0.5f, 1, 0.5f, 0, 1, 0, 1}, {0, 0, 0.5f, 0, 1, 0, 1}, {1, 0, 0.5f, 0, 1, 0, 1}};
    drawVertices(ccw, 3);
    EXPECT_EQ(pixel(target.color, 16, 24).g, 255);
    EXPECT_EQ(pixel(target.color, 48, 24).g, 0);
    cullBack->release();
}

TEST_F(Draw, DepthRunsFromZeroToOne) {
    gpu::DepthStencilDesc d;   // LESS, writes on
    gpu::DepthStencilState* less = nullptr;
    ASSERT_EQ(env().device->createDepthStencilState(d, &less), gpu::Result::Ok);
    env().context->setDepthStencilState(less, 0);
    quad(0.0f, 1, 0, 0);   // z = 0 is on the near plane and drawn
    gpu::test::Pixel depth;
    ASSERT_TRUE(gpu::test::readPixel(env().context, target.depth, 10, 10, depth));
    EXPECT_FLOAT_EQ(depth.value, 0.0f);
    EXPECT_EQ(pixel(target.color, 10, 10).r, 255);
    // z = 0.25 written into a cleared buffer reads back 0.25.
    env().context->clearDepthStencilView(target.dsv, gpu::clearFlag::Depth, 1.0f, 0);
    quad(0.25f, 0, 1, 0);
    ASSERT_TRUE(gpu::test::readPixel(env().context, target.depth, 10, 10, depth));
    EXPECT_NEAR(depth.value, 0.25f, 1e-6);
    // z beyond 1 is clipped.
    env().context->clearDepthStencilView(target.dsv, gpu::clearFlag::Depth, 1.0f, 0);
    quad(1.5f, 0, 0, 1);
    EXPECT_EQ(pixel(target.color, 10, 10).b, 0);
    less->release();
}

TEST_F(Draw, LessRejectsEqualDepthLessEqualPasses) {
    gpu::DepthStencilDesc d;
    gpu::DepthStencilState *less = nullptr, *lessEqual = nullptr;
    env().device->createDepthStencilState(d, &less);
    d.depthFunc = gpu::ComparisonFunc::LessEqual;
    env().device->createDepthStencilState(d, &lessEqual);
    env().context->setDepthStencilState(less, 0);
    quad(0.5f, 1, 0, 0);
    quad(0.5f, 0, 1, 0);   // equal depth: rejected by LESS
    EXPECT_EQ(pixel(target.color, 5, 5).r, 255);
    EXPECT_EQ(pixel(target.color, 5, 5).g, 0);
    env().context->setDepthStencilState(lessEqual, 0);
    quad(0.5f, 0, 1, 0);   // passes LESS_EQUAL
    EXPECT_EQ(pixel(target.color, 5, 5).g, 255);
    less->release();
    lessEqual->release();
}

TEST_F(Draw, DepthWritesOffKeepTheBuffer) {
    gpu::DepthStencilDesc d;
    d.depthWriteMask = gpu::DepthWriteMask::Zero;
    gpu::DepthStencilState* noWrite = nullptr;
    env().device->createDepthStencilState(d, &noWrite);
    env().context->setDepthStencilState(noWrite, 0);
    quad(0.3f, 1, 0, 0);
    gpu::test::Pixel depth;
    ASSERT_TRUE(gpu::test::readPixel(env().context, target.depth, 3, 3, depth));
    EXPECT_FLOAT_EQ(depth.value, 1.0f);
    EXPECT_EQ(pixel(target.color, 3, 3).r, 255);
    noWrite->release();
}

TEST_F(Draw, AlphaBlendingAndWriteMask) {
    gpu::BlendDesc b;
    b.renderTarget[0].blendEnable = true;
    b.renderTarget[0].srcBlend = gpu::Blend::SrcAlpha;
    b.renderTarget[0].destBlend = gpu::Blend::InvSrcAlpha;
    gpu::BlendState* alpha = nullptr;
    ASSERT_EQ(env().device->createBlendState(b, &alpha), gpu::Result::Ok);
    env().context->setBlendState(alpha, nullptr, 0xffffffff);
    quad(0.5f, 1, 1, 1, 0.5f);   // white at half alpha over black
    gpu::test::Pixel p = pixel(target.color, 20, 20);
    EXPECT_NEAR(p.r, 128, 1);
    b.renderTarget[0].renderTargetWriteMask = 0;
    gpu::BlendState* none = nullptr;
    env().device->createBlendState(b, &none);
    env().context->setBlendState(none, nullptr, 0xffffffff);
    quad(0.5f, 0, 1, 0, 1);
    EXPECT_EQ(pixel(target.color, 20, 20).g, p.g);
    alpha->release();
    none->release();
}

TEST_F(Draw, ClearsIgnoreMasksAndBoundState) {
    gpu::BlendDesc b;
    b.renderTarget[0].renderTargetWriteMask = 0;
    gpu::BlendState* none = nullptr;
    env().device->createBlendState(b, &none);
    env().context->setBlendState(none, nullptr, 0);
    env().context->setRenderTargets(0, nullptr, nullptr);
    const float blue[4] = {0, 0, 1, 1};
    env().context->clearRenderTargetView(target.rtv, blue);
    EXPECT_EQ(pixel(target.color, 0, 0).b, 255);
    none->release();
}

// Clears of the bound target take their place among its draws, with every mask closed.
TEST_F(Draw, ClearsOfTheBoundTargetsComeBetweenTheirDrawsAndIgnoreMasks) {
    quad(0.5f, 1, 0, 0);
    gpu::BlendDesc b;
    b.renderTarget[0].renderTargetWriteMask = 0;
    gpu::BlendState* noColour = nullptr;
    env().device->createBlendState(b, &noColour);
    gpu::DepthStencilDesc d;
    d.depthWriteMask = gpu::DepthWriteMask::Zero;
    gpu::DepthStencilState* noDepth = nullptr;
    env().device->createDepthStencilState(d, &noDepth);
    env().context->setBlendState(noColour, nullptr, 0xffffffffu);
    env().context->setDepthStencilState(noDepth, 0);
    quad(0.4f, 0, 1, 0);   // draws nothing, and leaves the masks closed
    const float blue[4] = {0, 0, 1, 1};
    env().context->clearRenderTargetView(target.rtv, blue);
    env().context->clearDepthStencilView(target.dsv, gpu::clearFlag::Depth, 0.25f, 0);
    EXPECT_EQ(pixel(target.color, 20, 20).r, 0);
    EXPECT_EQ(pixel(target.color, 20, 20).b, 255);
    gpu::test::Pixel depth;
    ASSERT_TRUE(gpu::test::readPixel(env().context, target.depth, 20, 20, depth));
    EXPECT_FLOAT_EQ(depth.value, 0.25f);

    // With the states back, a draw behind the cleared depth is hidden, and one after a clear to 1 shows.
    env().context->setBlendState(nullptr, nullptr, 0xffffffffu);
    env().context->setDepthStencilState(nullptr, 0);
    quad(0.5f, 0, 1, 0);
    EXPECT_EQ(pixel(target.color, 20, 20).g, 0);
    env().context->clearDepthStencilView(target.dsv, gpu::clearFlag::Depth, 1.0f, 0);
    quad(0.5f, 0, 1, 0);
    EXPECT_EQ(pixel(target.color, 20, 20).g, 255);
    noColour->release();
    noDepth->release();
}

TEST_F(Draw, ScissorOffDrawsEverywhereWireframeDrawsEdges) {
    gpu::RasterizerDesc d;
    d.cullMode = gpu::CullMode::None;
    d.fillMode = gpu::FillMode::Wireframe;
    gpu::RasterizerState* wire = nullptr;
    env().device->createRasterizerState(d, &wire);
    env().context->setRasterizerState(wire);
    Vertex v[3] = {{-0.9f, 0.9f, 0.5f, 1, 1, 1, 1}, {0.9f, -0.9f, 0.5f, 1, 1, 1, 1}, {-0.9f, -0.9f, 0.5f, 1, 1, 1, 1}};
    drawVertices(v, 3);
    // Lit somewhere in a run of pixels of one row (dx 1) or one column (dy 1).
    auto litAlong = [&](int x, int y, int dx, int dy, int count) {
        for (int i = 0; i < count; ++i)
            if (pixel(target.color, x + i * dx, y + i * dy).r > 0) return true;
        return false;
    };
    // Row 32 crosses the left edge near x = 3 and the diagonal near x = 32; the bottom edge lies
    // near row 61 across the whole width, the scissor being off.
    EXPECT_TRUE(litAlong(0, 32, 1, 0, 7));      // left edge
    EXPECT_TRUE(litAlong(29, 32, 1, 0, 7));     // diagonal
    EXPECT_FALSE(litAlong(8, 32, 1, 0, 20));    // inside stays empty
    EXPECT_FALSE(litAlong(20, 40, 1, 0, 1));
    EXPECT_TRUE(litAlong(10, 57, 0, 1, 7));     // bottom edge, near both far corners
    EXPECT_TRUE(litAlong(56, 57, 0, 1, 7));
    EXPECT_FALSE(litAlong(40, 0, 0, 1, 30));    // nothing above the diagonal
    wire->release();
}

}  // namespace
