// Drawing conventions: origin, winding, depth range, states, clears.
#include <array>
#include <cstring>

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
    static std::array<Vertex, 6> quadVertices(float z, float r, float g, float b, float a = 1) {
        return {{{-1, 1, z, r, g, b, a}, {1, 1, z, r, g, b, a}, {1, -1, z, r, g, b, a},
                 {-1, 1, z, r, g, b, a}, {1, -1, z, r, g, b, a}, {-1, -1, z, r, g, b, a}}};
    }
    void quad(float z, float r, float g, float b, float a = 1) {
        const std::array<Vertex, 6> v = quadVertices(z, r, g, b, a);
        drawVertices(v.data(), 6);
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

// On one sample, alpha-to-coverage keeps a texel when its alpha is at least one half.
TEST_F(Draw, AlphaToCoverageOnOneSampleDropsTexelsBelowHalfAlpha) {
    gpu::BlendDesc b;
    b.alphaToCoverageEnable = true;
    gpu::BlendState* coverage = nullptr;
    ASSERT_EQ(env().device->createBlendState(b, &coverage), gpu::Result::Ok);
    const struct {
        gpu::BlendState* blend;
        float alpha;
        bool drawn;
    } cases[] = {{coverage, 0.25f, false}, {coverage, 0.5f, true}, {coverage, 1, true}, {nullptr, 0.25f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "coverage " << (c.blend != nullptr) << " alpha " << c.alpha);
        const float black[4] = {0, 0, 0, 1};
        env().context->clearRenderTargetView(target.rtv, black);
        env().context->clearDepthStencilView(target.dsv, gpu::clearFlag::Depth, 1.0f, 0);
        env().context->setBlendState(c.blend, nullptr, 0xffffffffu);
        quad(0.5f, 1, 1, 1, c.alpha);
        EXPECT_EQ(pixel(target.color, 20, 20).r, c.drawn ? 255 : 0);
        gpu::test::Pixel depth;
        ASSERT_TRUE(gpu::test::readPixel(env().context, target.depth, 20, 20, depth));
        EXPECT_FLOAT_EQ(depth.value, c.drawn ? 0.5f : 1.0f) << "a dropped texel leaves no depth";
    }
    coverage->release();
}

// With several samples the alpha still sets how many of them a texel covers.
TEST_F(Draw, AlphaToCoverageOnFourSamplesCoversAShareOfThePixel) {
    gpu::BlendDesc b;
    b.alphaToCoverageEnable = true;
    gpu::BlendState* coverage = nullptr;
    ASSERT_EQ(env().device->createBlendState(b, &coverage), gpu::Result::Ok);
    Target multisampled;
    makeTarget(multisampled, 4);
    bindTarget(multisampled);
    const float black[4] = {0, 0, 0, 1};
    env().context->clearRenderTargetView(multisampled.rtv, black);
    env().context->clearDepthStencilView(multisampled.dsv, gpu::clearFlag::Depth, 1.0f, 0);
    env().context->setBlendState(coverage, nullptr, 0xffffffffu);
    quad(0.5f, 1, 1, 1, 0.25f);
    const uint8_t share = pixel(multisampled.color, 20, 20).r;
    EXPECT_GT(share, 0);
    EXPECT_LT(share, 255);
    coverage->release();
}

// A pixel shader can tell an empty texture slot, which samples black, from one that holds a view.
TEST_F(Draw, PixelShadersSeeWhichTextureSlotsHoldAView) {
    gpu::PixelShader* ps = compilePS(R"(#version 450 core
layout(binding = 0) uniform sampler2D txA;
layout(binding = 3) uniform sampler2D txB;
uniform uint boundTextureSlots;
layout(location = 0) out vec4 outColor;
void main() {
    outColor = vec4((boundTextureSlots & 1u) != 0u ? 1.0 : 0.0, (boundTextureSlots & 8u) != 0u ? 1.0 : 0.0,
                    texture(txA, vec2(0.5)).a + texture(txB, vec2(0.5)).a, 1.0);
}
)");
    ASSERT_NE(ps, nullptr);
    gpu::Texture2DDesc d;
    d.width = d.height = 4;
    d.format = gpu::format::R8G8B8A8_UNORM;
    d.bindFlags = gpu::bind::ShaderResource;
    gpu::Texture2D* texture = nullptr;
    gpu::ShaderResourceView* view = nullptr;
    ASSERT_EQ(env().device->createTexture2D(d, nullptr, &texture), gpu::Result::Ok);
    ASSERT_EQ(env().device->createShaderResourceView(texture, nullptr, &view), gpu::Result::Ok);
    env().context->setPixelShader(ps);
    const struct {
        gpu::ShaderResourceView *slot0, *slot3;
        uint8_t red, green;
    } cases[] = {{nullptr, view, 0, 255}, {view, nullptr, 255, 0}, {view, view, 255, 255}, {nullptr, nullptr, 0, 0}};
    for (const auto& c : cases) {
        env().context->setPixelShaderResources(0, 1, &c.slot0);
        env().context->setPixelShaderResources(3, 1, &c.slot3);
        env().context->clearDepthStencilView(target.dsv, gpu::clearFlag::Depth, 1.0f, 0);
        quad(0.5f, 0, 0, 0);
        const gpu::test::Pixel p = pixel(target.color, 20, 20);
        EXPECT_EQ(p.r, c.red);
        EXPECT_EQ(p.g, c.green);
    }
    env().context->setPixelShader(pipe.ps);
    view->release();
    texture->release();
    ps->release();
}

// The watch sees a rewrite of vertices that a draw read since the buffer was last discarded, a
// fault that a renderer reading vertices at the draw never shows in its pixels.
TEST_F(Draw, TheOverwriteWatchSeesRewritesOfDrawnVertices) {
    gpu::BufferDesc d;
    d.byteWidth = 12 * sizeof(Vertex);
    d.usage = gpu::Usage::Dynamic;
    d.bindFlags = gpu::bind::VertexBuffer;
    d.cpuAccessFlags = gpu::cpu::Write;
    gpu::Buffer* ring = nullptr;
    ASSERT_EQ(env().device->createBuffer(d, nullptr, &ring), gpu::Result::Ok);
    const uint32_t stride = sizeof(Vertex), offset = 0;
    env().context->setVertexBuffers(0, 1, &ring, &stride, &offset);
    gpu::test::watchOverwrites(env().context, true);
    const struct {
        gpu::MapType type;
        uint32_t first;   // the quad written at this vertex, then drawn
        float red;
        uint64_t overwrites;
    } steps[] = {
        {gpu::MapType::WriteDiscard, 0, 1, 0},
        {gpu::MapType::WriteNoOverwrite, 6, 1, 0},      // behind the drawn quad
        {gpu::MapType::WriteNoOverwrite, 0, 1, 0},      // the same bytes again
        {gpu::MapType::WriteNoOverwrite, 0, 0.5f, 1},   // a drawn quad changed
        {gpu::MapType::WriteDiscard, 6, 0.25f, 1},      // a discard lets go of what was drawn
        {gpu::MapType::WriteNoOverwrite, 0, 0.25f, 1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << "quad at " << step.first << ", red " << step.red);
        gpu::MappedSubresource mapped;
        ASSERT_EQ(env().context->map(ring, 0, step.type, 0, &mapped), gpu::Result::Ok);
        const std::array<Vertex, 6> v = quadVertices(0.5f, step.red, 0, 0);
        std::memcpy(static_cast<Vertex*>(mapped.data) + step.first, v.data(), sizeof(v));
        env().context->unmap(ring, 0);
        EXPECT_EQ(gpu::test::overwrites(env().context), step.overwrites);
        env().context->draw(6, step.first);
    }
    gpu::test::watchOverwrites(env().context, false);
    ring->release();
}

// Bound beside a target of another size, a view is still cleared whole, not only where the two overlap.
TEST_F(Draw, ClearsOfAViewBesideATargetOfAnotherSizeCoverTheWholeView) {
    Target small;
    makeTarget(small, 1, gpu::format::R8G8B8A8_UNORM, 16);
    env().context->setRenderTargets(1, &small.rtv, target.dsv);
    env().context->clearDepthStencilView(target.dsv, gpu::clearFlag::Depth, 0.25f, 0);
    gpu::test::Pixel depth;
    ASSERT_TRUE(gpu::test::readPixel(env().context, target.depth, 40, 40, depth));
    EXPECT_FLOAT_EQ(depth.value, 0.25f);

    env().context->setRenderTargets(1, &target.rtv, small.dsv);
    const float blue[4] = {0, 0, 1, 1};
    env().context->clearRenderTargetView(target.rtv, blue);
    EXPECT_EQ(pixel(target.color, 40, 40).b, 255);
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
