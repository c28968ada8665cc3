// Drawing through the vrx functions with each blend, depth and rasterizer mode, read back.
#include "tests/render_device/device_fixture.h"

using namespace vrxtest;

namespace {

const float kBlack[4] = {0, 0, 0, 1};
const float kRed[4] = {1, 0, 0, 1};
const float kGreen[4] = {0, 1, 0, 1};
const float kBlue[4] = {0, 0, 1, 1};

class Drawing : public DeviceTest {
protected:
    // Each test starts from a black back buffer with the colour shader, opaque blending (0), depth
    // mode 0 (LESS with writes, as BlendModes shows) and rasterizer mode 2, which keeps both
    // windings. A failed start aborts the test here.
    void SetUp() override {
        DeviceTest::SetUp();
        ASSERT_EQ(start(defaultParams()), 0);
        bindShaders(Shading::Color);
        beginFrame(kBlack);
        vrxSetBlendMode(0);
        vrxSetDepthMode(0);
        vrxSetRasterizerMode(2);
    }
    // The main depth buffer's texture, read back by depthAt.
    gpu::Texture2D* depth() { return vrxGetDepthBuffer()->texture; }
};

TEST_F(Drawing, ClearsTheBackBuffer) {
    // Channels scale by 255: 0.2 gives 51, 0.4 gives 102 and 0.6 gives 153.
    const float c[4] = {0.2f, 0.4f, 0.6f, 1};
    vrxClearColor(c);
    gpu::test::Pixel p = backBufferPixel(10, 50);
    EXPECT_EQ(p.r, 51);
    EXPECT_EQ(p.g, 102);
    EXPECT_EQ(p.b, 153);
    EXPECT_EQ(p.a, 255);
    // beginFrame cleared depth to 1.0; the second clear shows that vrxClearDepth changes it on its
    // own.
    EXPECT_FLOAT_EQ(depthAt(depth(), 10, 50), 1.0f);
    vrxClearDepth(0.5f);
    EXPECT_FLOAT_EQ(depthAt(depth(), 10, 50), 0.5f);
}

TEST_F(Drawing, TopLeftOrigin) {
    draw(quad(-1, 1, 0, 0, 0.5f, kRed));   // the top-left quarter in clip space
    // Clip x from -1 to 0 maps to columns 0..31 and y from 1 to 0 maps to rows 0..31, so row 0 is
    // the top, and (0,63) and (63,0) stay black.
    EXPECT_EQ(backBufferPixel(0, 0).r, 255);
    EXPECT_EQ(backBufferPixel(31, 31).r, 255);
    EXPECT_EQ(backBufferPixel(0, 63).r, 0);
    EXPECT_EQ(backBufferPixel(63, 0).r, 0);
    // The viewport counts from the top too.
    vrxClearColor(kBlack);
    // x 0, y 32, 32 x 32: the full-screen quad lands in rows 32..63 of the left half, so (5,40) is
    // green and (5,20) is not.
    vrxSetViewport(0, 32, 32, 32);
    draw(quad(-1, 1, 1, -1, 0.5f, kGreen));
    EXPECT_EQ(backBufferPixel(5, 40).g, 255);
    EXPECT_EQ(backBufferPixel(5, 20).g, 0);
}

// Rasterizer mode, clockwise triangle kept, counter-clockwise triangle kept.
struct CullCase {
    int mode;
    bool keepsClockwise, keepsCounterClockwise;
};
// Runs each CullCase on the Drawing setup.
class Culling : public Drawing, public ::testing::WithParamInterface<CullCase> {};

TEST_P(Culling, ClockwiseTrianglesAreFrontFaces) {
    vrxSetRasterizerMode(GetParam().mode);
    // The left half covers columns 0..31 (sampled at 16) and the right half covers 32..63 (sampled
    // at 48).
    draw(quad(-1, 1, 0, -1, 0.5f, kRed));            // left half, clockwise
    draw(quad(0, 1, 1, -1, 0.5f, kGreen, true));     // right half, counter-clockwise
    EXPECT_EQ(backBufferPixel(16, 32).r == 255, GetParam().keepsClockwise);
    EXPECT_EQ(backBufferPixel(48, 32).g == 255, GetParam().keepsCounterClockwise);
}

// Modes 0 and 5 drop clockwise triangles, mode 1 drops counter-clockwise ones, and modes 2 and 3
// keep both; mode 4 is the wireframe case below.
INSTANTIATE_TEST_SUITE_P(Modes, Culling,
                         ::testing::Values(CullCase{0, false, true}, CullCase{1, true, false}, CullCase{2, true, true},
                                           CullCase{3, true, true}, CullCase{5, false, true}));

TEST_F(Drawing, WireframeDrawsOnlyEdges) {
    vrxSetRasterizerMode(4);
    // x = -0.9 maps to column (-0.9 + 1) / 2 * 64 = 3.2, so the left edge is drawn in column 3
    // while (20,40) inside stays black.
    draw(quad(-0.9f, 0.9f, 0.9f, -0.9f, 0.5f, kRed));
    EXPECT_EQ(backBufferPixel(20, 40).r, 0);
    EXPECT_EQ(backBufferPixel(3, 32).r, 255);   // the left edge
}

TEST_F(Drawing, DepthBiasPullsTowardsTheViewer) {
    draw(quad(-1, 1, 1, -1, 0.5f, kRed));
    // Same depth: LESS rejects it without bias, accepts it with mode 3's bias.
    draw(quad(-1, 1, 1, -1, 0.5f, kGreen));
    // With depth 0.5 already written, LESS rejects the green quad at equal depth.
    EXPECT_EQ(backBufferPixel(8, 8).g, 0);
    vrxSetRasterizerMode(3);
    draw(quad(-1, 1, 1, -1, 0.5f, kGreen));
    EXPECT_EQ(backBufferPixel(8, 8).g, 255);
}

TEST_F(Drawing, DepthRunsFromZeroToOne) {
    draw(quad(-1, 1, 1, -1, 0.0f, kRed));   // the near plane itself
    EXPECT_EQ(backBufferPixel(8, 8).r, 255);
    // A z of exactly 0 is kept and stored as 0, so the near plane sits at 0, not -1.
    EXPECT_FLOAT_EQ(depthAt(depth(), 8, 8), 0.0f);
    vrxClearDepth(1.0f);
    draw(quad(-1, 1, 1, -1, 0.75f, kGreen));
    EXPECT_NEAR(depthAt(depth(), 8, 8), 0.75f, 1e-6);
    vrxClearDepth(1.0f);
    vrxClearColor(kBlack);
    draw(quad(-1, 1, 1, -1, -0.25f, kBlue));   // in front of the near plane: clipped
    EXPECT_EQ(backBufferPixel(8, 8).b, 0);
}

TEST_F(Drawing, LessVersusLessEqual) {
    vrxSetDepthMode(0);
    draw(quad(-1, 1, 1, -1, 0.5f, kRed));
    draw(quad(-1, 1, 1, -1, 0.5f, kGreen));   // equal depth, LESS: rejected
    EXPECT_EQ(backBufferPixel(8, 8).r, 255);
    vrxSetDepthMode(1);
    draw(quad(-1, 1, 1, -1, 0.5f, kGreen));   // LESS_EQUAL: drawn
    EXPECT_EQ(backBufferPixel(8, 8).g, 255);
    // Mode 3 also passes equal depth; DepthWritesOnlyWhereTheModeSaysSo shows that it writes.
    vrxSetDepthMode(3);
    draw(quad(-1, 1, 1, -1, 0.5f, kBlue));    // LESS_EQUAL with writes
    EXPECT_EQ(backBufferPixel(8, 8).b, 255);
}

TEST_F(Drawing, DepthWritesOnlyWhereTheModeSaysSo) {
    vrxSetDepthMode(1);   // LESS_EQUAL, writes off
    draw(quad(-1, 1, 1, -1, 0.5f, kRed));
    // Mode 1 drew the quad but left the cleared 1.0 in place.
    EXPECT_FLOAT_EQ(depthAt(depth(), 8, 8), 1.0f);
    vrxSetDepthMode(2);   // no test, no writes: drawn even behind
    vrxClearDepth(0.1f);
    // Green at 0.9 lies behind the cleared 0.1 yet still draws, because mode 2 skips the test, and
    // 0.1 stays.
    draw(quad(-1, 1, 1, -1, 0.9f, kGreen));
    EXPECT_EQ(backBufferPixel(8, 8).g, 255);
    EXPECT_FLOAT_EQ(depthAt(depth(), 8, 8), 0.1f);
    vrxSetDepthMode(3);   // writes on
    vrxClearDepth(1.0f);
    draw(quad(-1, 1, 1, -1, 0.25f, kBlue));
    EXPECT_NEAR(depthAt(depth(), 8, 8), 0.25f, 1e-6);
}

TEST_F(Drawing, BlendModes) {
    const float halfWhite[4] = {1, 1, 1, 0.5f};
    // Depth mode 2 turns the test off, so every quad here draws whatever the order.
    vrxSetDepthMode(2);
    vrxSetBlendMode(0);   // opaque: alpha does not blend
    draw(quad(-1, 1, 0, 0, 0.5f, halfWhite));
    EXPECT_EQ(backBufferPixel(8, 8).r, 255);
    vrxSetBlendMode(1);   // alpha blending over black
    draw(quad(0, 1, 1, 0, 0.5f, halfWhite));
    // Alpha 0.5 over black gives 0.5 * 255 + 0.5 * 0 = 127.5, hence 128 within 1.
    EXPECT_NEAR(backBufferPixel(40, 8).r, 128, 1);
    // Alpha: ONE + ONE with MAX keeps the larger alpha.
    EXPECT_EQ(backBufferPixel(40, 8).a, 255);
    vrxSetBlendMode(3);   // depth only: no colour, but depth with depth mode 0
    vrxSetDepthMode(0);
    // The bottom-left quarter at z 0.3: no red reaches the colour buffer, yet the depth buffer
    // holds 0.3.
    draw(quad(-1, 0, 0, -1, 0.3f, kRed));
    EXPECT_EQ(backBufferPixel(8, 40).r, 0);
    EXPECT_NEAR(depthAt(depth(), 8, 40), 0.3f, 1e-6);
}

TEST_F(Drawing, AlphaToCoverageOnAMultisampledTarget) {
    // Type 0 with 4 samples, with a 4-sample depth target to match.
    vrxRenderTarget* color = vrxCreateRenderTarget(kSize, kSize, 0, 4, 1);
    vrxRenderTarget* depthTarget = vrxCreateDepthTarget(kSize, kSize, 4, 1);
    ASSERT_NE(color->colorView, nullptr);
    ASSERT_NE(depthTarget->depthView, nullptr);
    vrxSetRenderTargets(color, depthTarget);
    vrxClearTarget(color, kBlack, 1.0f);
    vrxClearTarget(depthTarget, kBlack, 1.0f);
    vrxSetBlendMode(2);
    const float halfWhite[4] = {1, 1, 1, 0.5f};
    draw(quad(-1, 1, 1, -1, 0.5f, halfWhite));
    // With alpha 0.5, about two of the four samples are covered, so the red comes out near 128;
    // the bounds leave room for the coverage pattern.
    int r = targetPixel(color->texture, 20, 20).r;   // resolved: about half the samples
    EXPECT_GT(r, 60);
    EXPECT_LT(r, 200);
    // Restoring the back buffer before freeing leaves no freed target bound.
    vrxSetRenderTargets(vrxGetBackBuffer(), vrxGetDepthBuffer());
    vrxFreeRenderTarget(color);
    vrxFreeRenderTarget(depthTarget);
}

TEST_F(Drawing, IndexedDrawsAndDynamicBuffers) {
    std::vector<Vertex> v = quad(-1, 1, 1, -1, 0.5f, kRed);
    // v[0], v[1], v[2] and v[5] of the clockwise quad are tl, tr, br and bl; indices 0,1,2 and
    // 0,2,3 cover the whole screen again.
    Vertex four[4] = {v[0], v[1], v[2], v[5]};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    // A dynamic buffer created without data and filled by vrxUpdateVertexBuffer.
    vrxVertexBuffer* vb = vrxCreateDynamicVertexBuffer(sizeof(four), sizeof(Vertex), nullptr);
    ASSERT_NE(vb->buffer, nullptr);
    vrxUpdateVertexBuffer(vb, four, sizeof(four));
    vrxIndexBuffer* ib = vrxCreateIndexBuffer(sizeof(indices), indices);
    ASSERT_NE(ib->buffer, nullptr);
    vrxBindVertexBuffer(vb);
    vrxBindIndexBuffer(ib);
    vrxDrawIndexed(6, 0, 0);
    EXPECT_EQ(backBufferPixel(60, 60).r, 255);
    // A strip of the first three vertices covers only the upper-right half.
    vrxClearColor(kBlack);
    vrxClearDepth(1.0f);
    // Setting green on every vertex makes the strip yellow, so the g check tells it apart from the
    // earlier red.
    for (auto& x : four) x.g = 1;
    vrxUpdateVertexBuffer(vb, four, sizeof(four));
    vrxSetPrimitiveType(3);
    // The three strip vertices tl, tr, br form one triangle above the tl-br diagonal.
    vrxDraw(3, 0);
    EXPECT_EQ(backBufferPixel(60, 4).g, 255);
    EXPECT_EQ(backBufferPixel(4, 60).g, 0);
    vrxFreeVertexBuffer(vb);
    vrxFreeIndexBuffer(ib);
}

TEST_F(Drawing, ConstantBuffersFeedBothStages) {
    bindShaders(Shading::ConstantColor);
    // 16 bytes hold the single vec4 of cbMaterial.
    vrxConstantBuffer* cb = vrxCreateConstantBuffer(16);
    ASSERT_NE(cb->buffer, nullptr);
    const float tint[4] = {0, 0, 1, 1};
    vrxUpdateConstantBuffer(cb, tint);
    vrxBindConstantBuffer(cb, 4);
    // One bind fills slot 4 of both the vertex and the pixel stage.
    EXPECT_EQ(vrxState().context->vertexConstantBuffer(4), cb->buffer);
    EXPECT_EQ(vrxState().context->pixelConstantBuffer(4), cb->buffer);
    draw(quad(-1, 1, 1, -1, 0.5f, kRed));
    // The quad's red vertex colour is ignored, because the constant shader outputs the blue tint.
    EXPECT_EQ(backBufferPixel(8, 8).b, 255);
    vrxFreeConstantBuffer(cb);
    // Creating a 20-byte constant buffer fails and prints the size; freeing the failed record is
    // still accepted.
    std::string out = captured([] { vrxFreeConstantBuffer(vrxCreateConstantBuffer(20)); });
    EXPECT_EQ(out, "ERROR: CBuffer CreateBuffer failed size=20\n");
}

TEST_F(Drawing, EmptyTextureSlotsSampleTransparentBlack) {
    bindShaders(Shading::Texture);
    // Slot 0 is left unbound; the white clear shows that the sampled zeros, alpha included,
    // replace it under opaque blending.
    vrxSetTexture(0, nullptr);
    const float white[4] = {1, 1, 1, 1};
    vrxClearColor(white);
    draw(quad(-1, 1, 1, -1, 0.5f, kRed));
    gpu::test::Pixel p = backBufferPixel(8, 8);
    EXPECT_EQ(p.r, 0);
    EXPECT_EQ(p.g, 0);
    EXPECT_EQ(p.a, 0);
}

TEST_F(Drawing, RenderTargetsAsTexturesAndTheCurrentViews) {
    vrxRenderTarget* rt = vrxCreateRenderTarget(kSize, kSize, 0, 1, 1);
    vrxSetRenderTarget(rt);
    // vrxSetRenderTarget changes only the colour view; the main depth view stays bound.
    EXPECT_EQ(vrxState().currentColorView, rt->colorView);
    EXPECT_EQ(vrxState().context->depthTarget(), vrxGetDepthBuffer()->depthView);
    vrxClearColor(kGreen);
    // Back to the back buffer, sampling the target.
    vrxSetRenderTargets(vrxGetBackBuffer(), vrxGetDepthBuffer());
    bindShaders(Shading::Texture);
    vrxSetTextureFromTarget(0, rt);
    // Sampler type 2 is point filtering, as the Samplers test checks.
    gpu::SamplerState* point = vrxCreateSampler(2, 1, 1, 0);
    vrxSetSampler(point, 0);
    draw(quad(-1, 1, 1, -1, 0.5f, kRed));
    EXPECT_EQ(backBufferPixel(8, 8).g, 255);
    vrxReleaseSampler(point);
    // Binding it as a target again unbinds it as an input.
    vrxSetRenderTarget(rt);
    EXPECT_EQ(vrxState().context->pixelShaderResource(0), nullptr);
    // A null target keeps the depth view bound.
    vrxSetRenderTarget(nullptr);
    EXPECT_EQ(vrxState().context->renderTarget(0), nullptr);
    EXPECT_EQ(vrxState().context->depthTarget(), vrxGetDepthBuffer()->depthView);
    EXPECT_EQ(vrxState().currentColorView, nullptr);
    // No colour target: clearing the colour does nothing, neither to the target bound before nor
    // to the back buffer.
    vrxSetRenderTarget(rt);
    // rt is bound first, so the null colour target has to replace a real view; the clear must then
    // touch neither rt nor the screen.
    vrxSetRenderTargets(nullptr, vrxGetDepthBuffer());
    const gpu::test::Pixel screenBefore = backBufferPixel(8, 8);
    // Counters are zeroed so that only calls made by the clear below are counted.
    gpu::test::resetCounters();
    vrxClearColor(kRed);
    EXPECT_EQ(gpu::test::calls(gpu::test::Call::ClearRenderTargetView), 0u);
    const gpu::test::Pixel target = targetPixel(rt->texture, 8, 8), screen = backBufferPixel(8, 8);
    EXPECT_EQ(target.r, 0);
    // rt still holds the green from its earlier clear.
    EXPECT_EQ(target.g, 255);
    EXPECT_EQ(screen.r, screenBefore.r);
    EXPECT_EQ(screen.g, screenBefore.g);
    vrxFreeRenderTarget(rt);
}

TEST_F(Drawing, PipelineResetAndPrimitiveTypes) {
    vrxSetPrimitiveType(1);
    EXPECT_EQ(vrxState().context->primitiveTopology(), gpu::PrimitiveTopology::LineList);
    vrxSetPrimitiveType(2);
    EXPECT_EQ(vrxState().context->primitiveTopology(), gpu::PrimitiveTopology::LineStrip);
    // 9 is not one of the handled types and leaves the topology at the previous LineStrip.
    vrxSetPrimitiveType(9);
    EXPECT_EQ(vrxState().context->primitiveTopology(), gpu::PrimitiveTopology::LineStrip);
    // Seeded from the context so that the reset has a non-null input layout to clear.
    vrxState().currentInputLayout = vrxState().context->inputLayout();
    vrxSetBlendMode(1);
    vrxSetDepthMode(2);
    vrxResetPipeline();
    EXPECT_EQ(vrxState().context->primitiveTopology(), gpu::PrimitiveTopology::TriangleList);
    EXPECT_EQ(vrxState().context->vertexShader(), nullptr);
    EXPECT_EQ(vrxState().context->pixelShader(), nullptr);
    // The reset returns blend, rasterizer and depth to the states at indices 0, 2 and 0, the same
    // modes that Drawing::SetUp selects.
    EXPECT_EQ(vrxState().context->blendState(), vrxState().blendStates[0]);
    EXPECT_EQ(vrxState().context->rasterizerState(), vrxState().rasterizerStates[2]);
    EXPECT_EQ(vrxState().context->depthStencilState(), vrxState().depthStates[0]);
    EXPECT_EQ(vrxState().currentInputLayout, nullptr);
}

}  // namespace
