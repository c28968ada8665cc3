#pragma once
// A headless device for the whole test program, float source images written by the tests, an
// RGBA8 output target and an effect context made for it.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gpu/gpu.h"
#include "platform/gpu/gpu_test.h"
#include "platform/postfx/effect_context.h"
#include "platform/postfx/gpu_ref.h"

namespace postfxtest {

constexpr uint32_t kSize = 64;

gpu::Device* device();
gpu::Context* context();

using Rgba = std::array<float, 4>;

// A kSize x kSize RGBA32F texture whose texel (x, y) is fill(x, y), with its view.
struct FloatImage {
    pfx::GpuRef<gpu::Texture2D> texture;
    pfx::GpuRef<gpu::ShaderResourceView> view;
};
FloatImage makeColourImage(const std::function<Rgba(uint32_t, uint32_t)>& fill);
// A kSize x kSize R32F texture of depth values.
FloatImage makeDepthImage(const std::function<float(uint32_t, uint32_t)>& depth);

struct Output {
    pfx::GpuRef<gpu::Texture2D> texture;
    pfx::GpuRef<gpu::RenderTargetView> target;
};
Output makeOutput();

// Neutral settings on top of which a test turns on what it looks at: linear curve, no gamma,
// unit exposure, no vignetting.
pfx::ToneMappingSettings plainToneMapping();

// The whole output as 8-bit RGBA rows.
struct Image {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* at(uint32_t x, uint32_t y) const { return &rgba[(size_t(y) * width + x) * 4]; }
    // Mean of red, green and blue, 0 .. 255.
    float grey(uint32_t x, uint32_t y) const {
        const uint8_t* p = at(x, y);
        return (float(p[0]) + float(p[1]) + float(p[2])) / 3;
    }
};

class PostFxTest : public ::testing::Test {
protected:
    void SetUp() override;
    // A context on the output with these features; the colour source is set when given.
    void makeContext(uint32_t features, const FloatImage* colour = nullptr);
    void makeContext(const pfx::ContextOptions& options, const FloatImage* colour);
    // Options of makeContext, for a test to change before it makes the context.
    pfx::ContextOptions defaultOptions(uint32_t features) const;
    void setDepth(const FloatImage& depth);
    Image image();
    gpu::test::Pixel pixel(uint32_t x, uint32_t y);
    uint8_t red(uint32_t x, uint32_t y) { return pixel(x, y).r; }

    Output output_;
    std::unique_ptr<pfx::EffectContext> kit_;
};

// The 0..1 depth of the camera's projection at a view distance.
float projectedDepth(float distance, float nearPlane, float farPlane);

}  // namespace postfxtest
