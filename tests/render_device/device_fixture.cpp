/*
 * Test helpers for the vrx device layer. defaultParams describes a single-sample, windowed,
 * vsync-off start on a headless kSize x kSize window, and DeviceTest starts the device for each
 * test and shuts it down in TearDown. bindShaders compiles pass-through shaders through the gpu
 * device into file-level globals and binds them with an input layout that matches Vertex. quad and
 * draw build geometry and submit it through vrx buffers, and the pixel helpers read targets back
 * through gpu::test::readPixel. captured returns what a block prints to standard output, so tests
 * can compare log lines exactly.
 */
#include "tests/render_device/device_fixture.h"

#include <cstdio>
#include <cstring>

#include "platform/window/display_modes.h"
#include "platform/window/native_window.h"
#include "tests/support/headless_window.h"

namespace vrxtest {
namespace {

// The single shader set bound by bindShaders; each call releases the previous set first, and
// TearDown releases the last one.
gpu::VertexShader* g_vs = nullptr;
gpu::PixelShader* g_ps = nullptr;
gpu::InputLayout* g_layout = nullptr;

// Positions pass through unchanged with w = 1, so quad coordinates are clip coordinates and z is
// the depth that gets written.
const char* kVertexShader = R"(#version 450 core
layout(location = 0) in vec3 POSITION;
layout(location = 6) in vec4 COLOR0;
layout(location = 2) in vec2 TEXCOORD0;
out gl_PerVertex { vec4 gl_Position; };
layout(location = 0) out vec4 vColor;
layout(location = 1) out vec2 vUv;
void main() { gl_Position = vec4(POSITION, 1.0); vColor = COLOR0; vUv = TEXCOORD0; }
)";
const char* kColorShader = R"(#version 450 core
layout(location = 0) in vec4 vColor;
layout(location = 0) out vec4 outColor;
void main() { outColor = vColor; }
)";
const char* kTextureShader = R"(#version 450 core
layout(location = 1) in vec2 vUv;
layout(binding = 0) uniform sampler2D diffuse;
layout(location = 0) out vec4 outColor;
void main() { outColor = texture(diffuse, vUv); }
)";
// Reads the tint from the uniform block at binding 4, the slot that ConstantBuffersFeedBothStages
// binds with vrxBindConstantBuffer.
const char* kConstantShader = R"(#version 450 core
layout(std140, binding = 4) uniform cbMaterial { vec4 tint; };
layout(location = 0) out vec4 outColor;
void main() { outColor = tint; }
)";

}  // namespace

WindowHandle window() { return testing_support::headlessWindow(kSize, kSize, L"render device test"); }

// The size matches the window, so the back buffer is 64 x 64 and pixel coordinates run from 0 to
// 63.
vrxInitParams defaultParams() {
    vrxInitParams p;
    p.samples = 1;
    p.width = kSize;
    p.height = kSize;
    p.fullscreen = 0;
    p.vsync = 0;
    p.anisotropy = 4;
    p.shadowMapSize = 2048;
    p.window = window();
    return p;
}

// ASSERT_* in a void function returns on failure, so a shader that fails to compile leaves the
// later steps undone; the streamed shader log explains the failure.
void bindShaders(Shading shading) {
    gpu::Device* device = vrxState().device;
    ASSERT_NE(device, nullptr);
    releaseShaders();
    ASSERT_EQ(device->createVertexShader(kVertexShader, std::strlen(kVertexShader), &g_vs), gpu::Result::Ok)
        << device->lastShaderLog();
    const char* ps = shading == Shading::Color ? kColorShader : shading == Shading::Texture ? kTextureShader
                                                                                            : kConstantShader;
    ASSERT_EQ(device->createPixelShader(ps, std::strlen(ps), &g_ps), gpu::Result::Ok) << device->lastShaderLog();
    // Offsets follow Vertex: POSITION at 0, COLOR after three floats (12), TEXCOORD after seven
    // (28), in a 36-byte stride.
    gpu::InputElementDesc e[3];
    e[0].semanticName = "POSITION";
    e[0].format = gpu::format::R32G32B32_FLOAT;
    e[0].alignedByteOffset = 0;
    e[1].semanticName = "COLOR";
    e[1].format = gpu::format::R32G32B32A32_FLOAT;
    e[1].alignedByteOffset = 12;
    e[2].semanticName = "TEXCOORD";
    e[2].format = gpu::format::R32G32_FLOAT;
    e[2].alignedByteOffset = 28;
    ASSERT_EQ(device->createInputLayout(e, 3, &g_layout), gpu::Result::Ok);
    // Bound on the context directly rather than through vrx, which is why vrxResetPipeline is seen
    // to unbind them.
    vrxState().context->setInputLayout(g_layout);
    vrxState().context->setVertexShader(g_vs);
    vrxState().context->setPixelShader(g_ps);
}

void releaseShaders() {
    gpu::safeRelease(g_vs);
    gpu::safeRelease(g_ps);
    gpu::safeRelease(g_layout);
}

// With y0 > y1, tl is the top-left corner; UVs run from (0,0) there to (1,1) at br. Clockwise
// order is tl,tr,br then tl,br,bl.
std::vector<Vertex> quad(float x0, float y0, float x1, float y1, float z, const float c[4], bool ccw) {
    Vertex tl{x0, y0, z, c[0], c[1], c[2], c[3], 0, 0}, tr{x1, y0, z, c[0], c[1], c[2], c[3], 1, 0},
        br{x1, y1, z, c[0], c[1], c[2], c[3], 1, 1}, bl{x0, y1, z, c[0], c[1], c[2], c[3], 0, 1};
    if (ccw) return {tl, br, tr, tl, bl, br};
    return {tl, tr, br, tl, br, bl};
}

// Each call creates, binds, draws and frees its own buffer; the vertex count is the vector's size,
// six for a quad.
void draw(const std::vector<Vertex>& vertices) {
    int32_t size = static_cast<int32_t>(vertices.size() * sizeof(Vertex));
    vrxVertexBuffer* vb = vrxCreateVertexBuffer(size, sizeof(Vertex), vertices.data());
    ASSERT_NE(vb->buffer, nullptr);
    vrxBindVertexBuffer(vb);
    vrxDraw(static_cast<int32_t>(vertices.size()), 0);
    vrxFreeVertexBuffer(vb);
}

// EXPECT rather than ASSERT lets it return a value; on a failed read it returns a default Pixel.
gpu::test::Pixel targetPixel(gpu::Texture2D* texture, int x, int y) {
    gpu::test::Pixel p;
    EXPECT_TRUE(gpu::test::readPixel(vrxState().context, texture, static_cast<uint32_t>(x), static_cast<uint32_t>(y), p));
    return p;
}

// getBuffer adds a reference to buffer 0, and that reference is released once the pixel is read.
gpu::test::Pixel backBufferPixel(int x, int y) {
    gpu::Texture2D* buffer = nullptr;
    EXPECT_EQ(vrxState().swapChain->getBuffer(0, &buffer), gpu::Result::Ok);
    gpu::test::Pixel p = targetPixel(buffer, x, y);
    gpu::safeRelease(buffer);
    return p;
}

float depthAt(gpu::Texture2D* depthTexture, int x, int y) { return targetPixel(depthTexture, x, y).value; }

// Clearing depth to 1.0 lets any z below 1 pass a LESS test.
void beginFrame(const float clear[4]) {
    vrxSetRenderTargets(vrxGetBackBuffer(), vrxGetDepthBuffer());
    vrxSetViewport(0, 0, kSize, kSize);
    vrxClearColor(clear);
    vrxClearDepth(1.0f);
    vrxSetPrimitiveType(0);
}

void DeviceTest::SetUp() {
    gpu::test::reset();
    wnd::clearInjections();
    params = defaultParams();
}

// Shaders are released before shutdown, and vrxShutdown runs only if start was called.
void DeviceTest::TearDown() {
    releaseShaders();
    if (started) vrxShutdown();
    started = false;
    gpu::test::reset();
    wnd::clearInjections();
}

// started is set even when vrxInit fails, so TearDown still shuts down a partial start.
int DeviceTest::start(vrxInitParams p) {
    params = p;
    int r = vrxInit(params);
    started = true;
    return r;
}

// Flushing before the capture keeps earlier buffered output out of it; flushing after makes sure
// everything body printed is in it.
std::string captured(const std::function<void()>& body) {
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    body();
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
}

}  // namespace vrxtest
