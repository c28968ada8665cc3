#pragma once
// The glare of bright light, drawn at a fraction of the output size that the glare precision
// picks: the bright pass, a bloom summed over several halving levels, star streaks (repeated
// directional blurs of the bright pass, one run per streak direction), the Airy disc, ghosts
// (mirrored, scaled and tinted copies of the bright pass) and the after-image that bright light
// leaves for a while. The glare quality sets how many passes and taps each part takes.
#include <array>
#include <cstdint>

#include "platform/gpu/gpu.h"
#include "platform/postfx/context_options.h"
#include "platform/postfx/effect_settings.h"
#include "platform/postfx/pass_runner.h"
#include "platform/postfx/render_texture.h"

namespace pfx {

constexpr int32_t kMaxBloomLevels = 6;
constexpr int32_t kMaxStreaks = 16;

// What one frame's glare is drawn from.
struct GlareFrame {
    gpu::ShaderResourceView* scene = nullptr;
    bool sceneIsSource = true;
    const EffectSettings* settings = nullptr;
    GlareShape shape;
    bool glareOn = false;      // bloom, stars and ghosts
    bool airyDiscOn = false;
    float outputWidth = 1, outputHeight = 1;
};

class GlareGenerator {
public:
    // Glare buffers of a quarter, a third or half of the glare width (low, medium, high
    // precision). False when the device cannot make them.
    bool create(gpu::Device* device, const ContextOptions& options);
    void reset();
    bool valid() const { return bright_.valid(); }
    uint32_t width() const { return bright_.width(); }
    uint32_t height() const { return bright_.height(); }

    // Draws the glare and returns its view, in exposed units, to be added to the image.
    gpu::ShaderResourceView* draw(PassRunner& passes, const GlareFrame& frame);
    // The after-image starts from nothing again.
    void forgetAfterImage() { afterValid_ = false; }

    // Whether the settings and the shape give any bloom, star or ghost.
    static bool anyGlare(const GlareSettings& glare, const GlareShape& shape);

private:
    gpu::ShaderResourceView* bloom(PassRunner& passes, const GlareSettings& glare, const GlareShape& shape);
    gpu::ShaderResourceView* stars(PassRunner& passes, const GlareFrame& frame);
    gpu::ShaderResourceView* airyDisc(PassRunner& passes, const GlareFrame& frame, gpu::ShaderResourceView* stars);
    gpu::ShaderResourceView* ghosts(PassRunner& passes, const GlareFrame& frame, gpu::ShaderResourceView* bloom);
    void blur(PassRunner& passes, RenderTexture& image, RenderTexture& scratch, float radiusX, float radiusY);

    ContextOptions options_;
    RenderTexture bright_;
    std::array<RenderTexture, kMaxBloomLevels> levels_;
    std::array<RenderTexture, kMaxBloomLevels> scratch_;
    int32_t levelCount_ = 0;
    RenderTexture streak_[2];
    RenderTexture starSum_[2];
    RenderTexture ghosts_;
    RenderTexture glare_;
    RenderTexture after_[2];
    int32_t afterIndex_ = 0;
    bool afterValid_ = false;
};

}  // namespace pfx
