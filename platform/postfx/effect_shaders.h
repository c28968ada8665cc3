#pragma once
// GLSL 4.50 sources of the effect passes. Every pass draws one full-screen triangle; the pixel
// shaders share the constant blocks of pass_constants.h.
#include <cstdint>
#include <string>

#include "platform/postfx/pass_constants.h"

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

// Switches of the passes whose programs can be built with them fixed: a software rasterizer runs
// both sides of a branch for every pixel, so a branch the constants rule out costs as much as one
// taken unless it is left out of the program.
namespace compositeSwitch {
enum : uint32_t {
    Lens = 1,
    Chroma = 2,
    Bloom = 4,
    Rays = 8,
    Dither = 16,
    Gamma = 32,       // a gamma other than 1
    Reinhard = 64,    // the tone curves; neither: clamp
    Exponential = 128
};
}
namespace streakSwitch {
enum : uint32_t { Threshold = 1, Sum = 2, Dispersion = 4, Soft = 8 };
}
// Switches decided for each pixel by the constants, as the program every pass has.
constexpr uint32_t kGeneral = 0x80000000u;

const char* fullScreenVertexSource();
// The whole pixel-shader source of a pass, with its switches fixed on where `switches` has their
// bit, off where not, or (kGeneral) tested on the constants.
std::string pixelSource(Pass pass, uint32_t switches = kGeneral);
// The switches a pass drawn with these constants takes; kGeneral for a pass without switches.
uint32_t switchesFor(Pass pass, const FrameConstants& frame, const PassConstants& constants);
const char* passName(Pass pass);

// Name of the depth texture in the passes that read it; it is point-sampled on sampler slot 1.
constexpr const char* kDepthTextureName = "depthMap";

}  // namespace pfx
