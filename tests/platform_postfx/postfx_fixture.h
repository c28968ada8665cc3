#pragma once
// A headless device for the whole test program, float source images written by the tests, an
// RGBA8 output target and an effect context made for it.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>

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

class PostFxTest : public ::testing::Test {
protected:
    void SetUp() override;
    // A context on the output with these features; the colour source is set when given.
    void makeContext(uint32_t features, const FloatImage* colour = nullptr);
    gpu::test::Pixel pixel(uint32_t x, uint32_t y);
    uint8_t red(uint32_t x, uint32_t y) { return pixel(x, y).r; }

    Output output_;
    std::unique_ptr<pfx::EffectContext> kit_;
};

// The 0..1 depth of the camera's projection at a view distance.
float projectedDepth(float distance, float nearPlane, float farPlane);

}  // namespace postfxtest
