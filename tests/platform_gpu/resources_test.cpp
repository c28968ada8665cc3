// Resources, views, shaders and the hooks of the gpu layer.
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

#include "platform/gpu/gpu_image.h"
#include "tests/platform_gpu/gpu_fixture.h"

using namespace gputest;

namespace {

// Resetting the gpu test hooks before and after each test keeps forced feature levels, forced
// rasterizer kinds, injected failures and call counters from carrying into the next test. Clearing
// the context state drops any bindings a test left behind.
class Resources : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(env().device, nullptr);
        gpu::test::reset();
    }
    void TearDown() override {
        env().context->clearState();
        gpu::test::reset();
    }
};

// The shared device reports level 11_0. Once 10_0 is forced, a new device reports 10_0, and a
// request that accepts only 11_0 fails with Unsupported and leaves the out-pointer null.
TEST_F(Resources, FeatureLevelsAndTheForcedLevel) {
    EXPECT_EQ(env().device->featureLevel(), gpu::FeatureLevel::Level11_0);
    gpu::test::forceFeatureLevel(gpu::FeatureLevel::Level10_0);
    gpu::Device* d = nullptr;
    gpu::FeatureLevel level{};
    ASSERT_EQ(gpu::createDevice(nullptr, 0, nullptr, 0, &d, &level, nullptr), gpu::Result::Ok);
    EXPECT_EQ(level, gpu::FeatureLevel::Level10_0);
    d->release();
    const gpu::FeatureLevel only11[] = {gpu::FeatureLevel::Level11_0};
    EXPECT_EQ(gpu::createDevice(nullptr, 0, only11, 1, &d, &level, nullptr), gpu::Result::Unsupported);
    EXPECT_EQ(d, nullptr);
}

// The anisotropy a sampler filters with, as GL holds it.
float samplerAnisotropy(gpu::SamplerState* sampler) {
    GLfloat a = 1;   // GL's default, and what a driver without the extension filters with
    // When GL does not know the parameter, the query leaves a at its starting value of 1.
    glGetSamplerParameterfv(sampler->glName(), GL_TEXTURE_MAX_ANISOTROPY_EXT, &a);
    return a;
}

TEST_F(Resources, SoftwareRasterizersAreKnownByTheirRendererString) {
    const struct {
        const char* renderer;
        bool software;
    } cases[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", true}, {"softpipe", true},
                 {"Example GPU 7800 (driver 31.0)", false}, {"", false}};
    // Both named software renderers are detected, while a hardware name and the empty string count
    // as hardware.
    for (const auto& c : cases) EXPECT_EQ(gpu::isSoftwareRasterizer(c.renderer), c.software) << c.renderer;
}

// The most anisotropy the hardware offers, at most 16 (the context must be current).
uint32_t offeredAnisotropy() {
    GLfloat offered = 1;
    // The limit is only queried when either extension name is present; otherwise offered stays 1.
    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
        epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic"))
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &offered);
    // The value is clamped to 1..16 and then truncated, so a driver reporting 16 gives 16 and one
    // reporting 0 gives 1.
    return static_cast<uint32_t>(std::clamp(offered, 1.0f, 16.0f));
}

// On any machine: the device affords anisotropy 1 on a software rasterizer and what the hardware
// offers on a GPU; a sampler keeps what it asked for but filters with what is afforded.
TEST_F(Resources, AffordableAnisotropyIsOneOnASoftwareRasterizer) {
    gpu::Factory* factory = nullptr;
    gpu::Adapter* adapter = nullptr;
    gpu::AdapterDesc desc;
    ASSERT_EQ(gpu::createFactory(&factory), gpu::Result::Ok);
    ASSERT_EQ(factory->enumAdapters(0, &adapter), gpu::Result::Ok);
    adapter->getDesc(desc);
    adapter->release();
    factory->release();
    const std::string renderer(desc.description.begin(), desc.description.end());   // ASCII
    const bool software = gpu::isSoftwareRasterizer(renderer);

    const struct {
        const char* name;
        bool forced;
        bool software;
    } cases[] = {{"as the adapter is", false, software}, {"forced software", true, true}, {"forced GPU", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " (" + renderer + ")");
        if (c.forced) gpu::test::forceSoftwareRasterizer(c.software);
        gpu::SamplerDesc sd;
        sd.filter = gpu::filter::Anisotropic;
        sd.maxAnisotropy = 8;
        gpu::SamplerState* sampler = nullptr;
        ASSERT_EQ(env().device->createSamplerState(sd, &sampler), gpu::Result::Ok);
        // For example, on hardware offering 16, the device affords 16 and the sampler filters with
        // min(16, 8) = 8. On a software rasterizer it filters with 1, yet desc() still reports the
        // 8 asked for.
        const uint32_t affordable = c.software ? 1u : offeredAnisotropy();
        EXPECT_EQ(env().device->affordableAnisotropy(), affordable);
        EXPECT_EQ(sampler->desc().maxAnisotropy, 8u);
        EXPECT_FLOAT_EQ(samplerAnisotropy(sampler), static_cast<float>(std::min(affordable, 8u)));
        sampler->release();
    }
}

TEST_F(Resources, SampleCountsTheDeviceCannotDoFailCreation) {
    // levels starts at 9 so the checks prove the call writes its answer, including 0. Four samples
    // give one quality level and two give none, and texture creation follows the same answers.
    uint32_t levels = 9;
    env().device->checkMultisampleQualityLevels(gpu::format::R8G8B8A8_UNORM, 4, &levels);
    EXPECT_EQ(levels, 1u);
    env().device->checkMultisampleQualityLevels(gpu::format::R8G8B8A8_UNORM, 2, &levels);
    EXPECT_EQ(levels, 0u);
    gpu::Texture2DDesc d;
    d.width = d.height = 16;
    d.format = gpu::format::R8G8B8A8_UNORM;
    d.bindFlags = gpu::bind::RenderTarget;
    d.sampleDesc.count = 2;
    gpu::Texture2D* t = nullptr;
    EXPECT_EQ(env().device->createTexture2D(d, nullptr, &t), gpu::Result::InvalidArg);
    d.sampleDesc.count = 4;
    EXPECT_EQ(env().device->createTexture2D(d, nullptr, &t), gpu::Result::Ok);
    gpu::safeRelease(t);
}

TEST_F(Resources, ExactMipCountsAndFullChains) {
    gpu::Texture2DDesc d;
    d.width = 32;
    d.height = 8;
    // A mipLevels of 0 asks for the full chain, which the longer side sets. 32 halves to 16, 8, 4,
    // 2 and 1, giving 6 levels, so asking for 7 is refused.
    d.mipLevels = 0;
    d.format = gpu::format::R8G8B8A8_UNORM;
    d.bindFlags = gpu::bind::ShaderResource;
    gpu::Texture2D* t = nullptr;
    ASSERT_EQ(env().device->createTexture2D(d, nullptr, &t), gpu::Result::Ok);
    EXPECT_EQ(t->desc().mipLevels, 6u);
    gpu::safeRelease(t);
    d.mipLevels = 7;
    EXPECT_EQ(env().device->createTexture2D(d, nullptr, &t), gpu::Result::InvalidArg);
    d.mipLevels = 1;
    d.usage = gpu::Usage::Immutable;   // immutable without data
    EXPECT_EQ(env().device->createTexture2D(d, nullptr, &t), gpu::Result::InvalidArg);
}

// The driver is asked whether a texture has room without one being made; creation agrees. A
// texture past the widest side fits nowhere.
TEST_F(Resources, TextureFitsAnswersAsCreationWould) {
    gpu::Device* device = env().device;
    const uint32_t side = device->maxTextureSize();
    EXPECT_GE(side, 4096u);
    EXPECT_LE(side, gpu::kMaxTextureDimension);
    // Each depth texel is 4 bytes, so one of these arrays takes w * w * 4 * layers bytes.
    auto depthArray = [](uint32_t w, uint32_t layers) {
        gpu::Texture2DDesc d;
        d.width = d.height = w;
        d.arraySize = layers;
        d.format = gpu::format::R32_TYPELESS;
        d.bindFlags = gpu::bind::DepthStencil | gpu::bind::ShaderResource;
        return d;
    };
    gpu::Texture2DDesc colour;
    colour.width = 64;
    colour.height = 32;
    colour.format = gpu::format::R8G8B8A8_UNORM;
    colour.bindFlags = gpu::bind::ShaderResource;
    gpu::Texture2DDesc wide = colour;
    // One texel past the widest side fits nowhere, and creation must agree with textureFits.
    wide.width = side + 1;
    gpu::Texture2DDesc cube = colour;
    cube.height = 64;
    // A cube needs square faces and six slices, hence the height of 64.
    cube.arraySize = 6;
    cube.miscFlags = gpu::misc::TextureCube;
    gpu::Texture2DDesc multisampled = colour;
    multisampled.sampleDesc.count = 4;
    for (const gpu::Texture2DDesc& d : {colour, cube, multisampled, depthArray(256, 3)}) {
        EXPECT_TRUE(device->textureFits(d)) << d.width << " x " << d.height << " x " << d.arraySize;
    }
    EXPECT_FALSE(device->textureFits(wide));
    gpu::Texture2D* t = nullptr;
    EXPECT_NE(device->createTexture2D(wide, nullptr, &t), gpu::Result::Ok);
    // The widest square depth array of three slices (3 GiB): where the driver says it has no room,
    // creation fails as well. Where it has, nothing is made (that would be slow).
    const gpu::Texture2DDesc huge = depthArray(side, 3);
    // Only the refusing direction is checked against creation.
    if (!device->textureFits(huge)) {
        EXPECT_NE(device->createTexture2D(huge, nullptr, &t), gpu::Result::Ok);
        EXPECT_EQ(t, nullptr);
    }
}

TEST_F(Resources, FailureInjectionAndCounters) {
    // With these arguments the first creation below succeeds, the second is failed by injection
    // and the third succeeds again.
    gpu::test::failNext(gpu::test::Call::CreateBuffer, 1, 1);
    gpu::BufferDesc d;
    d.byteWidth = 16;
    d.bindFlags = gpu::bind::ConstantBuffer;
    gpu::Buffer *a = nullptr, *b = nullptr, *c = nullptr;
    EXPECT_EQ(env().device->createBuffer(d, nullptr, &a), gpu::Result::Ok);
    EXPECT_EQ(env().device->createBuffer(d, nullptr, &b), gpu::Result::Fail);
    EXPECT_EQ(env().device->createBuffer(d, nullptr, &c), gpu::Result::Ok);
    // The call counter gives 2 for the three attempts, leaving out the injected failure, which is
    // counted on its own.
    EXPECT_EQ(gpu::test::calls(gpu::test::Call::CreateBuffer), 2u);
    EXPECT_EQ(gpu::test::injectedFailures(gpu::test::Call::CreateBuffer), 1u);
    env().context->setPixelConstantBuffers(0, 1, &a);
    env().context->setPixelConstantBuffers(0, 1, &a);
    // Binding the same buffer twice still counts two calls, and the slot holds a.
    EXPECT_EQ(gpu::test::calls(gpu::test::Call::SetPixelConstantBuffers), 2u);
    EXPECT_EQ(env().context->pixelConstantBuffer(0), a);
    // A bound buffer lives on in its slot after the caller's release.
    uint32_t live = gpu::test::liveObjects();
    a->release();
    EXPECT_EQ(gpu::test::liveObjects(), live);
    env().context->clearState();
    EXPECT_EQ(gpu::test::liveObjects(), live - 1);
    c->release();
    d.byteWidth = 20;   // constant buffers come in 16-byte steps
    EXPECT_EQ(env().device->createBuffer(d, nullptr, &b), gpu::Result::InvalidArg);
}

TEST_F(Resources, DynamicBuffersMapWithDiscard) {
    gpu::BufferDesc d;
    d.byteWidth = 64;
    d.usage = gpu::Usage::Dynamic;
    d.bindFlags = gpu::bind::VertexBuffer;
    d.cpuAccessFlags = gpu::cpu::Write;
    gpu::Buffer* b = nullptr;
    ASSERT_EQ(env().device->createBuffer(d, nullptr, &b), gpu::Result::Ok);
    gpu::MappedSubresource m;
    // Discard mapping is allowed on a dynamic buffer with CPU write access. A read map is refused
    // with InvalidArg, and an injected failure makes the next map fail.
    ASSERT_EQ(env().context->map(b, 0, gpu::MapType::WriteDiscard, 0, &m), gpu::Result::Ok);
    std::memset(m.data, 7, 64);
    env().context->unmap(b, 0);
    EXPECT_EQ(env().context->map(b, 0, gpu::MapType::Read, 0, &m), gpu::Result::InvalidArg);
    gpu::test::failNext(gpu::test::Call::Map);
    EXPECT_EQ(env().context->map(b, 0, gpu::MapType::WriteDiscard, 0, &m), gpu::Result::Fail);
    b->release();
}

TEST_F(Resources, BindingAsInputUnbindsTheTargetAndTheReverse) {
    Target t;
    makeTarget(t);
    gpu::ShaderResourceView* srv = nullptr;
    ASSERT_EQ(env().device->createShaderResourceView(t.color, nullptr, &srv), gpu::Result::Ok);
    env().context->setPixelShaderResources(2, 1, &srv);
    // Binding the texture as a render target empties pixel-shader slot 2, which held a view of it.
    env().context->setRenderTargets(1, &t.rtv, t.dsv);
    EXPECT_EQ(env().context->pixelShaderResource(2), nullptr);
    EXPECT_EQ(env().context->renderTarget(0), t.rtv);
    // Binding it back as an input empties colour target 0, while the depth target, a separate
    // texture, stays bound.
    env().context->setPixelShaderResources(2, 1, &srv);
    EXPECT_EQ(env().context->pixelShaderResource(2), srv);
    EXPECT_EQ(env().context->renderTarget(0), nullptr);
    EXPECT_EQ(env().context->depthTarget(), t.dsv);
    srv->release();
}

TEST_F(Resources, ShaderReflectionAndSamplerSlots) {
    gpu::VertexShader* vs = compileVS(R"(#version 450 core
layout(std140, binding = 0) uniform cbCamera { mat4 view; mat4 projection; vec3 cameraPos; float nearPlane; };
layout(std140, binding = 4) uniform cbMaterial { vec4 tint; float gloss; vec4 bones[3]; };
layout(location = 0) in vec3 POSITION;
layout(location = 2) in vec2 TEXCOORD0;
out gl_PerVertex { vec4 gl_Position; };
layout(location = 0) out vec2 vUv;
void main() { gl_Position = vec4(POSITION, 1.0) * view * projection + vec4(cameraPos * nearPlane, 0) + tint * gloss + bones[2]; vUv = TEXCOORD0; }
)");
    ASSERT_NE(vs, nullptr);
    const gpu::ShaderReflection& r = vs->reflection();
    ASSERT_EQ(r.constantBuffers.size(), 2u);
    EXPECT_EQ(r.constantBuffers[0].name, "cbCamera");
    EXPECT_EQ(r.constantBuffers[0].slot, 0u);
    // Under std140, cbCamera holds two 64-byte mat4s, cameraPos at 128 (12 bytes) and nearPlane at
    // 140, which ends at 144.
    EXPECT_EQ(r.constantBuffers[0].size, 144u);
    EXPECT_EQ(r.constantBuffers[1].name, "cbMaterial");
    EXPECT_EQ(r.constantBuffers[1].slot, 4u);
    // The seven variables are view, projection, cameraPos, nearPlane, tint, gloss and bones, in
    // that order.
    ASSERT_EQ(r.variables.size(), 7u);
    EXPECT_EQ(r.variables[0].name, "view");
    EXPECT_EQ(r.variables[0].size, 64u);
    EXPECT_EQ(r.variables[2].name, "cameraPos");
    EXPECT_EQ(r.variables[2].offset, 128u);
    EXPECT_EQ(r.variables[2].size, 12u);
    EXPECT_EQ(r.variables[6].name, "bones");
    EXPECT_EQ(r.variables[6].buffer, "cbMaterial");
    EXPECT_EQ(r.variables[6].bufferSlot, 4u);
    // bones is a vec4 array aligned to 16 after tint (0 to 16) and gloss (16). It therefore starts
    // at 32 and spans 3 * 16 = 48 bytes.
    EXPECT_EQ(r.variables[6].offset, 32u);
    EXPECT_EQ(r.variables[6].size, 48u);
    ASSERT_EQ(r.inputs.size(), 2u);
    EXPECT_EQ(r.inputs[0].location, 0);
    gpu::PixelShader* ps = compilePS(R"(#version 450 core
layout(location = 0) in vec2 vUv;
layout(binding = 3) uniform sampler2D detail;
layout(binding = 0) uniform sampler2D diffuse;
layout(binding = 6) uniform sampler2DShadow shadowMap;
layout(location = 0) out vec4 outColor;
void main() { outColor = texture(diffuse, vUv) + texture(detail, vUv) * texture(shadowMap, vec3(vUv, 0.5)); }
)");
    ASSERT_NE(ps, nullptr);
    // Textures are listed by binding, not by declaration order: diffuse at 0, detail at 3,
    // shadowMap at 6.
    ASSERT_EQ(ps->reflection().textures.size(), 3u);
    EXPECT_EQ(ps->reflection().textures[0].name, "diffuse");
    EXPECT_EQ(ps->reflection().textures[1].slot, 3u);
    EXPECT_TRUE(ps->reflection().textures[2].shadow);
    // A texture's sampler slot is kept apart from its binding: shadowMap, bound at 6, reads
    // sampler slot 1. setSamplerSlot moves one and returns false for an unknown name.
    EXPECT_EQ(ps->samplerSlot("diffuse"), 0u);
    EXPECT_EQ(ps->samplerSlot("shadowMap"), 1u);
    EXPECT_TRUE(ps->setSamplerSlot("detail", 4));
    EXPECT_EQ(ps->samplerSlot("detail"), 4u);
    EXPECT_FALSE(ps->setSamplerSlot("nothing", 2));
    vs->release();
    ps->release();
    const char dxbc[] = "DXBC\x01\x02";
    gpu::VertexShader* bad = nullptr;
    // Input that is not GLSL source is refused with InvalidArg.
    EXPECT_EQ(env().device->createVertexShader(dxbc, sizeof(dxbc), &bad), gpu::Result::InvalidArg);
    const char broken[] = "#version 450 core\nvoid main() { nonsense; }\n";
    // The size passed here leaves out the terminating zero. The failed compile leaves a non-empty
    // log.
    EXPECT_EQ(env().device->createVertexShader(broken, sizeof(broken) - 1, &bad), gpu::Result::InvalidArg);
    EXPECT_FALSE(env().device->lastShaderLog().empty());
}

TEST_F(Resources, SamplersOnTheirOwnSlots) {
    // A 2 x 1 texture, left red, right green, sampled at its middle: point gives one texel,
    // linear the mix; the pixel shader's texture takes the sampler of the slot named for it.
    const uint8_t texels[8] = {255, 0, 0, 255, 0, 255, 0, 255};
    gpu::Texture2DDesc d;
    d.width = 2;
    d.height = 1;
    d.format = gpu::format::R8G8B8A8_UNORM;
    d.usage = gpu::Usage::Immutable;
    d.bindFlags = gpu::bind::ShaderResource;
    // The row pitch is 2 texels times 4 bytes, which is 8.
    gpu::SubresourceData init{texels, 8, 8};
    gpu::Texture2D* tex = nullptr;
    ASSERT_EQ(env().device->createTexture2D(d, &init, &tex), gpu::Result::Ok);
    gpu::ShaderResourceView* srv = nullptr;
    env().device->createShaderResourceView(tex, nullptr, &srv);
    gpu::SamplerDesc sd;
    sd.filter = gpu::filter::MinMagMipPoint;
    gpu::SamplerState *point = nullptr, *linear = nullptr;
    env().device->createSamplerState(sd, &point);
    sd.filter = gpu::filter::MinMagMipLinear;
    env().device->createSamplerState(sd, &linear);
    Target t;
    makeTarget(t);
    ColorPipeline pipe;
    makeColorPipeline(pipe);
    gpu::PixelShader* ps = compilePS(R"(#version 450 core
layout(binding = 0) uniform sampler2D picture;
layout(location = 0) out vec4 outColor;
void main() { outColor = texture(picture, vec2(0.5, 0.5)); }
)");
    env().context->setPixelShader(ps);
    env().context->setPixelShaderResources(0, 1, &srv);
    // Slot 1 is left empty. picture starts on sampler slot 0 (point) and is later moved to slot 2
    // (linear).
    gpu::SamplerState* slots[3] = {point, nullptr, linear};
    env().context->setPixelSamplers(0, 3, slots);
    bindTarget(t, false);
    // One oversized triangle, reaching x = 3 and y = -3, covers the whole clip square. Its colour
    // is unused because this pixel shader samples the texture instead.
    Vertex v[3] = {{-1, 1, 0, 0, 0, 0, 0}, {3, 1, 0, 0, 0, 0, 0}, {-1, -3, 0, 0, 0, 0, 0}};
    drawVertices(v, 3);
    gpu::test::Pixel p = pixel(t.color, 5, 5);
    // The middle lies exactly between the two texels, so point sampling may pick either one, but
    // never a mix.
    EXPECT_TRUE((p.r == 255 && p.g == 0) || (p.r == 0 && p.g == 255));
    ps->setSamplerSlot("picture", 2);
    drawVertices(v, 3);
    p = pixel(t.color, 5, 5);
    // Linear filtering at the middle weights both texels equally, giving about 128 red and 128
    // green.
    EXPECT_NEAR(p.r, 128, 2);
    EXPECT_NEAR(p.g, 128, 2);
    ps->release();
    point->release();
    linear->release();
    srv->release();
    tex->release();
}

// Mip-mapping a view over some slices makes their levels exactly as mip-mapping the whole
// texture does, and leaves the other slices' levels alone.
TEST_F(Resources, MipsOfSomeSlicesMatchThoseOfTheWholeTexture) {
    // A 32 side halves down to 1 in 6 levels, and the six slices are cube faces.
    constexpr uint32_t kSide = 32, kMips = 6;
    gpu::Texture2DDesc d;
    d.width = d.height = kSide;
    d.mipLevels = kMips;
    d.arraySize = 6;
    d.format = gpu::format::R16G16B16A16_FLOAT;
    d.bindFlags = gpu::bind::RenderTarget | gpu::bind::ShaderResource;
    d.miscFlags = gpu::misc::GenerateMips | gpu::misc::TextureCube;
    gpu::Context* c = env().context;
    uint32_t seed = 7;
    // Level 0 of every slice: noise of half floats 0 to 1 (no infinities or NaNs).
    auto fill = [&](gpu::Texture2D* t) {
        std::vector<uint16_t> texels(kSide * kSide * 4);
        for (uint32_t slice = 0; slice < 6; ++slice) {
            // The generator draws bits from a linear congruential sequence. Taking them modulo
            // 0x3c00, the half-float bit pattern of 1.0, keeps every value a finite number from 0
            // up to below 1.
            for (uint16_t& h : texels) h = static_cast<uint16_t>((seed = seed * 1664525u + 1013904223u) >> 18) % 0x3c00;
            // Subresource indices run mip-fastest within a slice, so level 0 of a slice is slice *
            // 6. A row is 32 texels of 8 bytes.
            c->updateSubresource(t, slice * kMips, texels.data(), kSide * 8, 0);
        }
    };
    auto levels = [&](gpu::Texture2D* t, uint32_t slice) {
        std::vector<std::vector<uint8_t>> out;
        // Level 0 is skipped because both textures are given the same one.
        for (uint32_t mip = 1; mip < kMips; ++mip) {
            std::vector<uint8_t> bytes;
            uint32_t pitch = 0;
            EXPECT_EQ(c->readSubresource(t, slice * kMips + mip, bytes, pitch), gpu::Result::Ok);
            out.push_back(bytes);
        }
        return out;
    };
    struct Case {
        gpu::ViewDimension dimension;
        uint32_t first, count;
    } cases[] = {{gpu::ViewDimension::Texture2DArray, 2, 2},
                 {gpu::ViewDimension::Texture2DArray, 5, 1},
                 {gpu::ViewDimension::Texture2D, 1, 1},
                 {gpu::ViewDimension::Texture2DArray, 0, 6}};
    for (const Case& k : cases) {
        gpu::Texture2D *whole = nullptr, *part = nullptr;
        ASSERT_EQ(env().device->createTexture2D(d, nullptr, &whole), gpu::Result::Ok);
        ASSERT_EQ(env().device->createTexture2D(d, nullptr, &part), gpu::Result::Ok);
        gpu::ShaderResourceView *wholeView = nullptr, *partView = nullptr, *partCube = nullptr;
        ASSERT_EQ(env().device->createShaderResourceView(whole, nullptr, &wholeView), gpu::Result::Ok);
        ASSERT_EQ(env().device->createShaderResourceView(part, nullptr, &partCube), gpu::Result::Ok);
        gpu::ShaderResourceViewDesc sv;
        sv.dimension = k.dimension;
        sv.firstArraySlice = k.first;
        sv.arraySize = k.count;
        ASSERT_EQ(env().device->createShaderResourceView(part, &sv, &partView), gpu::Result::Ok);
        // `part` has levels of other content to keep; then both get the same level 0.
        fill(part);
        c->generateMips(partCube);
        std::vector<std::vector<std::vector<uint8_t>>> before;
        for (uint32_t slice = 0; slice < 6; ++slice) before.push_back(levels(part, slice));
        const uint32_t seedNow = seed;
        fill(whole);
        // Restoring the seed makes the second fill of part produce exactly the level 0 that whole
        // just received.
        seed = seedNow;
        fill(part);
        c->generateMips(wholeView);
        c->generateMips(partView);
        for (uint32_t slice = 0; slice < 6; ++slice) {
            // For the case with first 2 and count 2, only slices 2 and 3 are in the view.
            const bool inView = slice >= k.first && slice < k.first + k.count;
            const auto got = levels(part, slice);
            if (inView) EXPECT_TRUE(got == levels(whole, slice)) << "slice " << slice << " from " << k.first;
            else EXPECT_TRUE(got == before[slice]) << "slice " << slice << " from " << k.first;
        }
        // Views are released before the textures they were made from.
        for (gpu::ShaderResourceView* v : {wholeView, partView, partCube}) v->release();
        whole->release();
        part->release();
    }
}

TEST_F(Resources, ImagesRoundTripThroughTextures) {
    img::Image image;
    image.dxgiFormat = gpu::format::B8G8R8A8_UNORM;
    image.width = 4;
    image.height = 2;
    image.mipLevels = 2;
    for (uint32_t mip = 0; mip < 2; ++mip) {
        img::Subresource s;
        // Mip 1 is 2 x 1 with a pitch of 8 bytes, and every texel's first byte is its index.
        s.width = 4 >> mip;
        s.height = 2 >> mip;
        s.rowPitch = s.width * 4;
        for (uint32_t i = 0; i < s.width * s.height; ++i) s.data.insert(s.data.end(), {uint8_t(i), 2, 3, 255});
        image.subresources.push_back(s);
    }
    gpu::Texture2D* tex = nullptr;
    ASSERT_EQ(gpu::createTextureFromImage(env().device, image, gpu::Usage::Immutable, 0, &tex, nullptr),
              gpu::Result::Ok);
    EXPECT_EQ(tex->desc().mipLevels, 2u);
    img::Image back;
    ASSERT_EQ(gpu::readTextureImage(env().context, tex, true, back), gpu::Result::Ok);
    EXPECT_EQ(back.dxgiFormat, 87u);
    ASSERT_EQ(back.subresources.size(), 2u);
    EXPECT_EQ(back.subresources[0].data, image.subresources[0].data);
    EXPECT_EQ(back.subresources[1].data, image.subresources[1].data);
    tex->release();
}

TEST_F(Resources, SwapChainRefusesToResizeWhileTheBufferIsHeld) {
    gpu::Texture2D* buffer = nullptr;
    ASSERT_EQ(env().swapChain->getBuffer(0, &buffer), gpu::Result::Ok);
    // Resizing while the caller holds a back buffer is refused with InvalidCall. After the buffer
    // is released, the resize succeeds and the new buffer is 32 wide.
    EXPECT_EQ(env().swapChain->resizeBuffers(0, 0, 0, gpu::format::Unknown, 0), gpu::Result::InvalidCall);
    buffer->release();
    EXPECT_EQ(env().swapChain->resizeBuffers(0, 32, 16, gpu::format::Unknown, 0), gpu::Result::Ok);
    ASSERT_EQ(env().swapChain->getBuffer(0, &buffer), gpu::Result::Ok);
    EXPECT_EQ(buffer->desc().width, 32u);
    buffer->release();
    // Zero sizes are accepted as well, and presenting works with either sync interval.
    EXPECT_EQ(env().swapChain->resizeBuffers(0, 0, 0, gpu::format::Unknown, 0), gpu::Result::Ok);
    EXPECT_EQ(env().swapChain->present(1, 0), gpu::Result::Ok);
    EXPECT_EQ(env().swapChain->present(0, 0), gpu::Result::Ok);
}

TEST_F(Resources, ReleasingAfterTheDeviceIsGoneIsSafe) {
    gpu::Device* d = nullptr;
    gpu::Context* c = nullptr;
    ASSERT_EQ(gpu::createDevice(nullptr, 0, nullptr, 0, &d, nullptr, &c), gpu::Result::Ok);
    gpu::Texture2DDesc td;
    td.width = td.height = 8;
    td.format = gpu::format::R8G8B8A8_UNORM;
    td.bindFlags = gpu::bind::ShaderResource | gpu::bind::RenderTarget;
    gpu::Texture2D* t = nullptr;
    ASSERT_EQ(d->createTexture2D(td, nullptr, &t), gpu::Result::Ok);
    gpu::RenderTargetView* rtv = nullptr;
    d->createRenderTargetView(t, nullptr, &rtv);
    c->setRenderTargets(1, &rtv, nullptr);
    // The context and device are released while the texture and view are still alive and the view
    // is still bound as a target. The texture then reports no device.
    c->release();
    d->release();
    EXPECT_EQ(t->device(), nullptr);
    rtv->release();
    t->release();
    // The shared device still works.
    Target still;
    // Tearing down a separately created device leaves the shared one able to clear and read back.
    makeTarget(still);
    const float red[4] = {1, 0, 0, 1};
    env().context->clearRenderTargetView(still.rtv, red);
    EXPECT_EQ(pixel(still.color, 0, 0).r, 255);
}

}  // namespace
