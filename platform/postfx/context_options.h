#pragma once
// What a context is created with: its device context, output target and size, the effects it
// makes room for (feature bits) and their quality.
#include <cstdint>

#include "platform/gpu/gpu.h"

namespace pfx {

// Feature bits of ContextOptions::features. An effect whose bit is clear is never drawn, whatever
// its parameters say.
namespace feature {
constexpr uint32_t Core = 1u << 9;            // tone mapping, exposure, vignetting, colour
constexpr uint32_t GlareLow = 1u << 4;        // glare and bloom, quarter-size buffers
constexpr uint32_t GlareMedium = 1u << 5;
constexpr uint32_t GlareHigh = 1u << 6;       // glare and bloom, half-size buffers
constexpr uint32_t DepthSource = 1u << 17;    // effects that read depth: depth of field, god-ray mask
constexpr uint32_t LensEffects = 1u << 18;    // chromatic aberration, lens distortion, Airy disc
constexpr uint32_t Feedback = 1u << 23;
constexpr uint32_t GodRays = 1u << 28;
constexpr uint32_t Anamorphic = 1u << 29;     // glare streaks stretched sideways
constexpr uint32_t AnyGlare = GlareLow | GlareMedium | GlareHigh;
}  // namespace feature

// The highest glare and depth-of-field qualities a context can do.
constexpr int32_t kMaxGlareQuality = 5;
constexpr int32_t kMaxDofQuality = 5;

// Contexts larger than this are refused rather than allocated.
constexpr uint32_t kMaxContextSize = 16384;
// Heat-shimmer particles a context makes room for at most.
constexpr int32_t kMaxParticles = 1024;

struct ContextOptions {
    gpu::Context* context = nullptr;        // the device context the passes are drawn with
    gpu::RenderTargetView* output = nullptr;  // where apply writes the final image
    uint32_t width = 0, height = 0;          // size of the output image and of the buffers
    uint32_t features = feature::Core;
    int32_t glareQuality = 0;                // 0 .. kMaxGlareQuality: blur passes of the glare
    int32_t dofQuality = 0;                  // 0 .. kMaxDofQuality: taps of the depth of field
    bool ghost = false;                      // mirrored ghosts of bright spots
    bool afterImage = false;                 // bright light leaves a fading after-image
    int32_t apertureShape = 0;               // 0 .. 5
    float glareBlur = 0;                     // extra blur radius of the glare
    int32_t glareWidth = 0;                  // width the glare buffers are made for (0: the output width)
    int32_t particleCount = 0;               // heat-shimmer particle records the caller hands over (at most kMaxParticles)
};

}  // namespace pfx
