/*
 * Supplies the shared GPU device and image helpers that the post-processing tests build on. One
 * device and context are created on first use and kept for the whole run. Float textures are
 * filled texel by texel from callbacks, and an 8-bit render target serves as the output.
 * PostFxTest clears that output to mid-grey in SetUp. A test then calls makeContext, optionally
 * setDepth, applies the effects, and reads the result back with image or pixel.
 */
#include "tests/platform_postfx/postfx_fixture.h"

#include <algorithm>
#include <vector>

namespace postfxtest {
namespace {

struct Device {
    gpu::Device* device = nullptr;
    gpu::Context* context = nullptr;
};

Device& shared() {
    // The static local is built once, on the first call, and shared by every test. The creation
    // result is not checked here; SetUp asserts that the device is non-null.
    static Device d = [] {
        Device made;
        gpu::createDevice(nullptr, 0, nullptr, 0, &made.device, nullptr, &made.context);
        return made;
    }();
    return d;
}

// The row pitch is kSize × channels × 4 bytes, so `texels` must hold kSize² × channels floats in
// row-major order.
FloatImage makeImage(gpu::Format format, const std::vector<float>& texels, uint32_t channels) {
    gpu::Texture2DDesc desc;
    desc.width = desc.height = kSize;
    desc.format = format;
    desc.bindFlags = gpu::bind::ShaderResource;
    gpu::SubresourceData data{texels.data(), kSize * channels * uint32_t(sizeof(float)), 0};
    FloatImage image;
    EXPECT_EQ(device()->createTexture2D(desc, &data, image.texture.put()), gpu::Result::Ok);
    EXPECT_EQ(device()->createShaderResourceView(image.texture.get(), nullptr, image.view.put()), gpu::Result::Ok);
    return image;
}

}  // namespace

gpu::Device* device() { return shared().device; }
gpu::Context* context() { return shared().context; }

FloatImage makeColourImage(const std::function<Rgba(uint32_t, uint32_t)>& fill) {
    // y is the outer loop and x the inner, with four floats per Rgba, which matches makeImage's
    // pitch.
    std::vector<float> texels;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x)
            for (float v : fill(x, y)) texels.push_back(v);
    return makeImage(gpu::format::R32G32B32A32_FLOAT, texels, 4);
}

// One float per texel, in the same row-major order.
FloatImage makeDepthImage(const std::function<float(uint32_t, uint32_t)>& depth) {
    std::vector<float> texels;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) texels.push_back(depth(x, y));
    return makeImage(gpu::format::R32_FLOAT, texels, 1);
}

// 8 bits per channel, bound both as a render target and for shader reads.
Output makeOutput() {
    gpu::Texture2DDesc desc;
    desc.width = desc.height = kSize;
    desc.format = gpu::format::R8G8B8A8_UNORM;
    desc.bindFlags = gpu::bind::RenderTarget | gpu::bind::ShaderResource;
    Output out;
    EXPECT_EQ(device()->createTexture2D(desc, nullptr, out.texture.put()), gpu::Result::Ok);
    EXPECT_EQ(device()->createRenderTargetView(out.texture.get(), nullptr, out.target.put()), gpu::Result::Ok);
    return out;
}

// Unit exposure and gamma with a linear curve, so cases see the effects without a tone curve.
pfx::ToneMappingSettings plainToneMapping() {
    pfx::ToneMappingSettings t;
    t.exposure = 1;
    t.gamma = 1;
    t.curve = pfx::toneCurve::Linear;
    return t;
}

void PostFxTest::SetUp() {
    ASSERT_NE(device(), nullptr);
    output_ = makeOutput();
    // Mid-grey, so a pass that writes nothing reads back differently from one that writes black.
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
    context()->clearRenderTargetView(output_.target.get(), grey);
}

pfx::ContextOptions PostFxTest::defaultOptions(uint32_t features) const {
    pfx::ContextOptions options;
    options.context = context();
    options.output = output_.target.get();
    options.width = options.height = kSize;
    options.features = features;
    // Defaults that individual cases override in their options hook.
    options.glareQuality = 2;
    options.dofQuality = 3;
    return options;
}

void PostFxTest::makeContext(uint32_t features, const FloatImage* colour) { makeContext(defaultOptions(features), colour); }

void PostFxTest::setDepth(const FloatImage& depth) {
    pfx::DepthSource d;
    d.view = depth.view.get();
    d.width = d.height = kSize;
    d.format = gpu::format::R32_FLOAT;
    ASSERT_EQ(kit_->setDepthSource(d), pfx::Result::Ok);
}

// The loop copies only when the pitch and byte count cover every row; otherwise the picture stays
// all zero.
Image PostFxTest::image() {
    Image out;
    uint32_t pitch = 0;
    std::vector<uint8_t> bytes;
    EXPECT_EQ(context()->readSubresource(output_.texture.get(), 0, bytes, pitch), gpu::Result::Ok);
    out.width = out.height = kSize;
    out.rgba.resize(size_t(kSize) * kSize * 4);
    for (uint32_t y = 0; y < kSize && pitch >= kSize * 4 && bytes.size() >= size_t(pitch) * kSize; ++y)
        std::copy_n(&bytes[size_t(y) * pitch], kSize * 4, &out.rgba[size_t(y) * kSize * 4]);
    return out;
}

// Each call replaces any earlier context and applies plainToneMapping before the colour source is
// set.
void PostFxTest::makeContext(const pfx::ContextOptions& options, const FloatImage* colour) {
    kit_ = pfx::EffectContext::create();
    ASSERT_EQ(kit_->initialize(options), pfx::Result::Ok);
    kit_->setToneMapping(plainToneMapping());
    if (colour) {
        ASSERT_EQ(kit_->setColorSource({colour->view.get(), kSize, kSize, gpu::format::R32G32B32A32_FLOAT}),
                  pfx::Result::Ok);
    }
}

gpu::test::Pixel PostFxTest::pixel(uint32_t x, uint32_t y) {
    gpu::test::Pixel p;
    EXPECT_TRUE(gpu::test::readPixel(context(), output_.texture.get(), x, y, p));
    return p;
}

// Maps distance n to 0 and f to 1. For example, distance = f gives f(f−n)/((f−n)f) = 1.
float projectedDepth(float distance, float n, float f) { return f * (distance - n) / ((f - n) * distance); }

}  // namespace postfxtest
