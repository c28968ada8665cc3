#pragma once
// The post-effects kit: a context made for one output size, given a colour source (and a depth
// source), the parameters of each effect, and an apply that draws the final image into the
// output target in a few full-screen passes:
//   feedback (blend with the previous frame) -> heat shimmer (the scene seen through moving
//   air around each particle) -> depth of field (a quarter-size gather over the
//   aperture's shape of the scene and its circle of confusion prepared at half size, then a
//   full-size blend with the sharp image) -> glare (bloom levels, star
//   streaks, ghosts, Airy disc, after-image) -> luminance metering (auto exposure) -> god rays
//   (two radial passes) -> composite (lens distortion, chromatic aberration, exposure, tone
//   curve, colour adjustments, vignetting, gamma, dithering for an 8-bit output).
// Passes of effects that are off, or whose feature bit the context was not made with, are
// skipped. Apply leaves the pipeline exactly as it found it.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gpu/gpu.h"
#include "platform/postfx/color_matrix.h"
#include "platform/postfx/context_options.h"
#include "platform/postfx/effect_settings.h"
#include "platform/postfx/effect_shaders.h"
#include "platform/postfx/exposure_adaptation.h"
#include "platform/postfx/glare_generator.h"
#include "platform/postfx/gpu_ref.h"
#include "platform/postfx/pass_constants.h"
#include "platform/postfx/pass_runner.h"
#include "platform/postfx/program_set.h"
#include "platform/postfx/render_texture.h"
#include "platform/postfx/result.h"

namespace pfx {

// A texture the kit reads, with the size and format the caller says it has.
struct Source {
    gpu::ShaderResourceView* view = nullptr;
    uint32_t width = 0, height = 0;
    gpu::Format format = gpu::format::Unknown;
};

// The depth source: its first channel, as raw * scale + bias, is the 0..1 depth of the camera's
// projection.
struct DepthSource : Source {
    float scale = 1, bias = 0;
};

class EffectContext {
public:
    static std::unique_ptr<EffectContext> create();
    ~EffectContext();
    EffectContext(const EffectContext&) = delete;
    EffectContext& operator=(const EffectContext&) = delete;

    // Makes the programs, states and buffers for the options' size and features. Fails (and the
    // context stays uninitialised) on a null device context or output, a size of 0 or above
    // kMaxContextSize, or when the device cannot make something.
    Result initialize(const ContextOptions& options);
    // Forgets the device context, the output and the sources.
    void uninitialize();
    // Frees every gpu object the context made.
    void releaseDeviceResources();
    bool initialized() const { return initialized_; }

    // The context holds a reference on each view until it is replaced or cleared.
    Result setColorSource(const Source& source);
    Result setDepthSource(const DepthSource& source);
    void clearSources();

    // Off: apply copies the colour source to the output untouched.
    void setEnabled(bool on) { enabled_ = on; }
    void setCamera(const CameraSettings& s) { settings_.camera = s; }
    void setAutoExposure(const AutoExposureSettings& s) { settings_.autoExposure = s; }
    // The exposure auto exposure has arrived at (1 before it has measured anything).
    float adaptedExposure() const { return adaptation_.exposure(); }
    void setToneMapping(const ToneMappingSettings& s) { settings_.toneMapping = s; }
    void setHeatShimmer(const HeatShimmerSettings& s) { settings_.heatShimmer = s; }
    // Heat-shimmer particle records (14 floats each: position, radius, intensity, ...); never
    // more are kept than the context was made for.
    void setParticles(int32_t count, const float* records);
    void setDepthOfField(const DepthOfFieldSettings& s) { settings_.depthOfField = s; }
    void setGodRays(const GodRaySettings& s) { settings_.godRays = s; }
    void setChromaticAberration(const ChromaticAberrationSettings& s) { settings_.chromaticAberration = s; }
    void setDiaphragm(const DiaphragmSettings& s) { settings_.diaphragm = s; }
    void setFeedback(const FeedbackSettings& s) { settings_.feedback = s; }
    void setGlare(const GlareSettings& s) { settings_.glare = s; }
    // The shape a glare preset starts from.
    static GlareShape glarePreset(int32_t shape);
    void setLensDistortion(const LensDistortionSettings& s) { settings_.lensDistortion = s; }
    void setVignetting(const VignettingSettings& s) { settings_.vignetting = s; }
    void setAiryDisc(const AiryDiscSettings& s) { settings_.airyDisc = s; }
    void resetColorAdjustments() { settings_.colour = ColorAdjustments{}; }
    void setColorAdjustments(const ColorAdjustments& s) { settings_.colour = s; }

    const EffectSettings& settings() const { return settings_; }
    const ContextOptions& options() const { return options_; }

    // Draws the final image into the output target. Without a colour source the output is
    // cleared to black and MissingSource is returned; without a depth source the effects that
    // need one do without.
    Result apply();

    // How often each pass was drawn by the last apply (for tests and benchmarks).
    const PassLog& lastPasses() const { return lastPasses_; }
    // Width of the glare buffers (0 without glare).
    uint32_t glareWidth() const { return glare_.width(); }

private:
    EffectContext() = default;
    Result createDeviceResources();
    bool createBuffers();
    bool has(uint32_t feature) const { return (options_.features & feature) != 0; }
    FrameConstants frameConstants(bool glareOn, bool raysOn, bool depthOn) const;
    float measureLuminance(PassRunner& passes, gpu::ShaderResourceView* scene, bool sceneIsSource,
                           gpu::ShaderResourceView* glare);
    void drawDepthOfField(PassRunner& passes, gpu::ShaderResourceView* scene, bool sceneIsSource,
                          gpu::ShaderResourceView* depth);
    void drawGodRays(PassRunner& passes, gpu::ShaderResourceView* scene, bool sceneIsSource,
                     gpu::ShaderResourceView* depth, gpu::ShaderResourceView* glare);
    bool outputHasEightBits() const;
    bool createShimmerResources();
    gpu::ShaderResourceView* drawHeatShimmer(PassRunner& passes, gpu::ShaderResourceView* scene, bool sceneIsSource);

    bool initialized_ = false;
    bool enabled_ = true;
    ContextOptions options_;
    EffectSettings settings_;
    ExposureAdaptation adaptation_;
    int32_t particles_ = 0;
    std::vector<float> particleRecords_;
    float shimmerTime_ = 0;

    GpuRef<gpu::ShaderResourceView> colour_;
    GpuRef<gpu::ShaderResourceView> depth_;
    DepthSource depthInfo_;

    gpu::Device* device_ = nullptr;
    GpuRef<gpu::VertexShader> vertexShader_;
    ProgramSet programs_;
    GpuRef<gpu::SamplerState> linear_;
    GpuRef<gpu::SamplerState> point_;
    GpuRef<gpu::DepthStencilState> noDepth_;
    GpuRef<gpu::RasterizerState> noCull_;
    GpuRef<gpu::BlendState> noBlend_;
    GpuRef<gpu::Buffer> frameBuffer_;
    GpuRef<gpu::Buffer> passBuffer_;

    RenderTexture history_[2];
    int32_t historyIndex_ = 0;
    bool historyValid_ = false;
    GpuRef<gpu::Texture2D> particleTexture_;   // per particle: screen centre, radius, intensity
    GpuRef<gpu::ShaderResourceView> particleView_;
    RenderTexture shimmer_;
    RenderTexture focus_;
    RenderTexture focusSource_;   // half size: scene and signed circle of confusion
    RenderTexture focusBlur_;
    RenderTexture luminance_;
    GlareGenerator glare_;
    RenderTexture rays_[2];
    PassLog lastPasses_{};
};

}  // namespace pfx
