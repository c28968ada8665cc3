#pragma once
// GLSL 4.50 sources of the effect passes. Every pass draws one full-screen triangle; the pixel
// shaders share the constant blocks of pass_constants.h.
namespace pfx {

enum class Pass {
    Feedback,
    HeatShimmer,
    DofPrepare,
    DofBlur,
    DofCombine,
    Luminance,
    BrightPass,
    Downsample,
    Blur,
    Accumulate,
    StarStreak,
    AiryDisc,
    Ghosts,
    GlareCombine,
    AfterImage,
    GodRays,
    GodRaysRefine,
    Composite,
    Count
};

const char* fullScreenVertexSource();
// The whole pixel-shader source of a pass.
const char* pixelSource(Pass pass);
const char* passName(Pass pass);

// Name of the depth texture in the passes that read it; it is point-sampled on sampler slot 1.
constexpr const char* kDepthTextureName = "depthMap";

}  // namespace pfx
