/*
 * Builds the one shared GPU test environment and the helpers that draw and read through it. env()
 * lazily creates a hidden kSize x kSize window with a single-threaded device, context and swap
 * chain, and every other helper reaches the device only through env(). makeTarget and
 * makeColorPipeline fill caller-owned structs whose destructors release what was made. bindTarget
 * attaches a target with a full kSize viewport, and drawVertices then draws through whatever
 * pipeline is bound on the shared context. Creation failures are reported as gtest failures rather
 * than returned, so after a failed ASSERT a struct can be left with null members.
 */
#include "tests/platform_gpu/gpu_fixture.h"

namespace gputest {

Env& env() {
    // The function-local static is initialised once, on the first call, and lives until the
    // process exits. The result of createDeviceAndSwapChain is not checked here; the test fixtures
    // assert that env().device is non-null in their SetUp instead.
    static Env e = [] {
        Env made;
        wnd::WindowDesc desc;
        desc.title = L"gpu test";
        desc.width = static_cast<int>(kSize);
        desc.height = static_cast<int>(kSize);
        desc.visible = false;
        made.window = wnd::createWindow(desc);
        gpu::SwapChainDesc sc;
        sc.bufferDesc.width = kSize;
        sc.bufferDesc.height = kSize;
        sc.bufferDesc.refreshRate = {60, 1};
        sc.bufferDesc.format = gpu::format::R8G8B8A8_UNORM;
        sc.bufferUsage = gpu::usage::RenderTargetOutput;
        sc.outputWindow = made.window;
        gpu::createDeviceAndSwapChain(nullptr, gpu::createFlag::SingleThreaded, nullptr, 0, sc, &made.swapChain,
                                      &made.device, nullptr, &made.context);
        return made;
    }();
    return e;
}

// Each view is released before the texture it was made from.
Target::~Target() {
    gpu::safeRelease(rtv);
    gpu::safeRelease(color);
    gpu::safeRelease(dsv);
    gpu::safeRelease(depth);
}

void makeTarget(Target& t, uint32_t samples, gpu::Format format, uint32_t size) {
    gpu::Texture2DDesc d;
    d.width = d.height = size;
    d.format = format;
    d.sampleDesc.count = samples;
    d.bindFlags = gpu::bind::RenderTarget | gpu::bind::ShaderResource;
    ASSERT_EQ(env().device->createTexture2D(d, nullptr, &t.color), gpu::Result::Ok);
    ASSERT_EQ(env().device->createRenderTargetView(t.color, nullptr, &t.rtv), gpu::Result::Ok);
    // The depth texture is typeless so it can be bound both as depth-stencil and as a shader
    // resource. Its view gives it the D32_FLOAT format.
    d.format = gpu::format::R32_TYPELESS;
    d.bindFlags = gpu::bind::DepthStencil | gpu::bind::ShaderResource;
    ASSERT_EQ(env().device->createTexture2D(d, nullptr, &t.depth), gpu::Result::Ok);
    gpu::DepthStencilViewDesc dv;
    dv.format = gpu::format::D32_FLOAT;
    // A target made with several samples needs the multisample view dimension, or the depth view
    // would not match the texture.
    dv.dimension = samples > 1 ? gpu::ViewDimension::Texture2DMS : gpu::ViewDimension::Texture2D;
    ASSERT_EQ(env().device->createDepthStencilView(t.depth, &dv, &t.dsv), gpu::Result::Ok);
}

void bindTarget(Target& t, bool withDepth) {
    env().context->setRenderTargets(1, &t.rtv, withDepth ? t.dsv : nullptr);
    // The viewport is always kSize square with depth 0 to 1, whatever size the target was made
    // with.
    gpu::Viewport vp{0, 0, float(kSize), float(kSize), 0, 1};
    env().context->setViewports(1, &vp);
}

gpu::VertexShader* compileVS(const std::string& source) {
    gpu::VertexShader* vs = nullptr;
    gpu::Result r = env().device->createVertexShader(source.data(), source.size(), &vs);
    // On failure the shader log is printed with the expectation and null is returned, so callers
    // ASSERT_NE on the result.
    EXPECT_EQ(r, gpu::Result::Ok) << env().device->lastShaderLog();
    return vs;
}

gpu::PixelShader* compilePS(const std::string& source) {
    gpu::PixelShader* ps = nullptr;
    gpu::Result r = env().device->createPixelShader(source.data(), source.size(), &ps);
    EXPECT_EQ(r, gpu::Result::Ok) << env().device->lastShaderLog();
    return ps;
}

ColorPipeline::~ColorPipeline() {
    gpu::safeRelease(vs);
    gpu::safeRelease(ps);
    gpu::safeRelease(layout);
}

void makeColorPipeline(ColorPipeline& p) {
    p.vs = compileVS(R"(#version 450 core
layout(location = 0) in vec3 POSITION;
layout(location = 6) in vec4 COLOR0;
out gl_PerVertex { vec4 gl_Position; };
layout(location = 0) out vec4 vColor;
void main() { gl_Position = vec4(POSITION, 1.0); vColor = COLOR0; }
)");
    p.ps = compilePS(R"(#version 450 core
layout(location = 0) in vec4 vColor;
layout(location = 0) out vec4 outColor;
void main() { outColor = vColor; }
)");
    gpu::InputElementDesc e[2];
    e[0].semanticName = "POSITION";
    e[0].format = gpu::format::R32G32B32_FLOAT;
    e[0].alignedByteOffset = 0;
    e[1].semanticName = "COLOR";
    e[1].format = gpu::format::R32G32B32A32_FLOAT;
    // Colour starts after the three position floats (12 bytes). Together they give the 28-byte
    // stride of Vertex.
    e[1].alignedByteOffset = 12;
    ASSERT_EQ(env().device->createInputLayout(e, 2, &p.layout), gpu::Result::Ok);
    // These bindings stay on the shared context until another setter or clearState replaces them.
    gpu::Context* c = env().context;
    c->setInputLayout(p.layout);
    c->setVertexShader(p.vs);
    c->setPixelShader(p.ps);
    c->setPrimitiveTopology(gpu::PrimitiveTopology::TriangleList);
}

void drawVertices(const Vertex* vertices, uint32_t count) {
    gpu::BufferDesc d;
    d.byteWidth = count * sizeof(Vertex);
    d.usage = gpu::Usage::Dynamic;
    d.bindFlags = gpu::bind::VertexBuffer;
    d.cpuAccessFlags = gpu::cpu::Write;
    // The vertices are supplied at creation, so no map is needed. The buffer is released right
    // after the draw, while it is still bound to slot 0.
    gpu::SubresourceData init{vertices, 0, 0};
    gpu::Buffer* b = nullptr;
    ASSERT_EQ(env().device->createBuffer(d, &init, &b), gpu::Result::Ok);
    uint32_t stride = sizeof(Vertex), offset = 0;
    env().context->setVertexBuffers(0, 1, &b, &stride, &offset);
    env().context->draw(count, 0);
    b->release();
}

gpu::test::Pixel pixel(gpu::Texture2D* texture, uint32_t x, uint32_t y) {
    gpu::test::Pixel p;
    // A failed readback is a non-fatal expectation, and the default-constructed pixel is returned.
    EXPECT_TRUE(gpu::test::readPixel(env().context, texture, x, y, p));
    return p;
}

}  // namespace gputest
