// The post-effects kit's passes at 1280 x 720, per effect level: every effect on with the values
// of a typical set, at the glare, depth-of-field and precision of low, medium and high video
// settings; and the effects the shipped video settings and default filter set turn on, as the
// camera hands them over. Each iteration is one apply, waited for by reading a pixel back.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/gpu/gpu.h"
#include "platform/gpu/gpu_test.h"
#include "platform/postfx/effect_context.h"

namespace {

constexpr uint32_t kWidth = 1280, kHeight = 720;

struct Level {
    const char* name;
    uint32_t precision;   // glare feature bit
    int32_t quality;      // glare and depth-of-field quality
    bool shipped = false; // the shipped settings' effects instead of every effect
};
// The first three levels turn every effect on and differ only in glare precision and in glare and
// depth-of-field quality (1, 3, 5). The last level turns on only the shipped settings' effects, at
// medium precision and quality 4.
const Level kLevels[] = {{"low", pfx::feature::GlareLow, 1},
                         {"medium", pfx::feature::GlareMedium, 3},
                         {"high", pfx::feature::GlareHigh, 5},
                         {"shipped", pfx::feature::GlareMedium, 4, true}};

struct Device {
    gpu::Device* device = nullptr;
    gpu::Context* context = nullptr;
};
// The device and context are made once, on the first call, and shared by every benchmark. If
// creation leaves the device null, each benchmark skips instead of running.
Device& shared() {
    static Device d = [] {
        Device made;
        gpu::createDevice(nullptr, 0, nullptr, 0, &made.device, nullptr, &made.context);
        return made;
    }();
    return d;
}

// Makes a 1280 x 720 texture in owner and returns a view of it: a render-target view when View is
// RenderTargetView, otherwise a shader-resource view. The texture stays alive only as long as
// owner does, so the caller keeps owner for as long as it uses the view or reads the texture back.
template <class View>
pfx::GpuRef<View> texture(gpu::Format format, uint32_t bind, const void* data, uint32_t pitch,
                          pfx::GpuRef<gpu::Texture2D>& owner) {
    gpu::Texture2DDesc desc;
    desc.width = kWidth;
    desc.height = kHeight;
    desc.format = format;
    desc.bindFlags = bind;
    // pitch is the byte length of one row: 1280 * 16 for four floats per pixel, 1280 * 4 for one
    // float.
    gpu::SubresourceData initial{data, pitch, 0};
    // A null data pointer makes an uninitialised texture, as for the output target.
    shared().device->createTexture2D(desc, data ? &initial : nullptr, owner.put());
    pfx::GpuRef<View> view;
    if constexpr (std::is_same_v<View, gpu::RenderTargetView>)
        shared().device->createRenderTargetView(owner.get(), nullptr, view.put());
    else
        shared().device->createShaderResourceView(owner.get(), nullptr, view.put());
    return view;
}

void Apply(benchmark::State& state, Level level) {
    Device& d = shared();
    // Without a device there is nothing to measure, so the case reports an error instead.
    if (!d.device) {
        state.SkipWithError("no device");
        return;
    }
    // A dim scene with a few bright lights, and a depth ramp from near to far.
    std::vector<float> colour(size_t(kWidth) * kHeight * 4), depth(size_t(kWidth) * kHeight);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            // Lights are 4 x 4 blocks repeating every 160 x 120 pixels, giving 8 columns by 6
            // rows, 48 lights in all.
            const bool light = (x % 160) < 4 && (y % 120) < 4;
            float* c = &colour[(size_t(y) * kWidth + x) * 4];
            // Lights are 40.0 on every channel. The rest ramps from 0.2 at the left edge to just
            // under 0.5 at the right.
            c[0] = c[1] = c[2] = light ? 40.0f : 0.2f + 0.3f * float(x) / kWidth;
            c[3] = 1;
            // Depth runs from 0.9 on the top row to just under 1.0 on the bottom row.
            depth[size_t(y) * kWidth + x] = 0.9f + 0.1f * float(y) / kHeight;
        }
    pfx::GpuRef<gpu::Texture2D> colourTexture, depthTexture, outputTexture;
    auto colourView = texture<gpu::ShaderResourceView>(gpu::format::R32G32B32A32_FLOAT, gpu::bind::ShaderResource,
                                                       colour.data(), kWidth * 16, colourTexture);
    auto depthView = texture<gpu::ShaderResourceView>(gpu::format::R32_FLOAT, gpu::bind::ShaderResource, depth.data(),
                                                      kWidth * 4, depthTexture);
    auto output = texture<gpu::RenderTargetView>(gpu::format::R8G8B8A8_UNORM, gpu::bind::RenderTarget, nullptr, 0,
                                                 outputTexture);

    auto kit = pfx::EffectContext::create();
    pfx::ContextOptions options;
    options.context = d.context;
    options.output = output.get();
    options.width = kWidth;
    options.height = kHeight;
    using namespace pfx::feature;
    // Every level gets the core, depth source and god rays plus its glare precision bit. Only the
    // every-effect levels add LensEffects.
    options.features = Core | DepthSource | GodRays | level.precision | (level.shipped ? 0 : LensEffects);
    // One quality value sets both glare and depth of field, for example 5 at the high level.
    options.glareQuality = options.dofQuality = level.quality;
    options.ghost = true;
    options.afterImage = !level.shipped;
    options.apertureShape = level.shipped ? 1 : 2;
    if (level.shipped) {
        // Glare buffers made for 0.8 of the width (quality 4), blur 1.
        options.glareWidth = int32_t(kWidth) * 4 / 5;
        options.glareBlur = 1;
    }
    // If initialisation fails, the kit cannot apply, so the case is skipped.
    if (pfx::failed(kit->initialize(options))) {
        state.SkipWithError("kit not initialised");
        return;
    }
    kit->setColorSource({colourView.get(), kWidth, kHeight, gpu::format::R32G32B32A32_FLOAT});
    pfx::DepthSource ds;
    ds.view = depthView.get();
    ds.width = kWidth;
    ds.height = kHeight;
    kit->setDepthSource(ds);
    pfx::CameraSettings camera;
    camera.frameTime = 1.0f / 60;
    kit->setCamera(camera);
    pfx::AutoExposureSettings exposure;
    exposure.enabled = true;
    kit->setAutoExposure(exposure);
    pfx::GlareSettings glare;
    glare.shape = level.shipped ? 2 : 3;
    glare.bloomLevels = 5;
    glare.starFilterThreshold = level.shipped ? 0.9f : 0.5f;
    if (level.shipped) {
        glare.threshold = 0.9f;
        glare.brightPass = 1;
        glare.bloomFilterThreshold = 0.8f;
        glare.starSoftness = 0.5f;
        glare.ghostConcentricDistortion = 0.1f;
    }
    kit->setGlare(glare);
    pfx::DepthOfFieldSettings dof;
    dof.enabled = true;
    dof.focusDistance = 5;
    if (level.shipped) {
        dof.frontLevels = dof.backLevels = 3;
        dof.edgeQuality = 1;
        dof.backgroundMaskThreshold = 0.5f;
    }
    kit->setDepthOfField(dof);
    pfx::GodRaySettings rays;
    rays.enabled = true;
    rays.sunY = 0.2f;
    if (level.shipped) {
        rays.samples = 6;
        rays.glareRatio = 0.3f;
    }
    kit->setGodRays(rays);
    // The Airy disc is set only for the every-effect levels.
    if (!level.shipped) kit->setAiryDisc({true, 550e-9f, true});

    uint32_t passes = 0;
    // Each iteration applies once and then reads pixel (0, 0) of the output. The read waits for
    // the GPU, so the timing covers the whole apply.
    for (auto _ : state) {
        kit->apply();
        gpu::test::Pixel pixel;
        gpu::test::readPixel(d.context, outputTexture.get(), 0, 0, pixel);
        benchmark::DoNotOptimize(pixel);
    }
    // lastPasses is read after the loop, so the passes counter sums the passes of the final apply
    // only.
    for (uint32_t n : kit->lastPasses()) passes += n;
    state.counters["passes"] = passes;
    state.counters["glareWidth"] = kit->glareWidth();
}

}  // namespace

// Each level runs for at least two seconds and reports milliseconds.
BENCHMARK_CAPTURE(Apply, low, kLevels[0])->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(Apply, medium, kLevels[1])->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(Apply, high, kLevels[2])->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(Apply, shipped, kLevels[3])->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_MAIN();
