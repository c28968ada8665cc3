#include "platform/postfx/glare_generator.h"

#include <algorithm>
#include <cmath>

namespace pfx {
namespace {

constexpr gpu::Format kHdrFormat = gpu::format::R16G16B16A16_FLOAT;
constexpr float kPi = 3.14159265358979f;
// A streak of length factor 1 reaches this fraction of the image height.
constexpr float kStreakReach = 0.3f;
// Deviation, in steps, of one run of the glare's blur.
constexpr float kBlurDeviation = 1.69f;
// Star streak buffers are made half the glare size, but no narrower than this.
constexpr uint32_t kMinStreakWidth = 64;
// The field of view at which the star length does not depend on it (radians).
constexpr float kStarReferenceFov = 0.7854f;

uint32_t divisorFor(uint32_t features) {
    if (features & feature::GlareHigh) return 2;
    if (features & feature::GlareMedium) return 3;
    return 4;
}

// Passes per streak and taps per pass by glare quality.
int streakPasses(int32_t quality) { return quality <= 1 ? 2 : 3; }
int streakTaps(int32_t quality) { return quality <= 1 ? 4 : quality <= 3 ? 6 : 8; }
int ghostCount(int32_t quality) { return std::min(3 + quality, 8); }
int blurIterations(int32_t quality) { return 1 + quality / 2; }

float glareStrength(const GlareSettings& glare, const GlareShape& shape) {
    return std::max(glare.luminance, 0.0f) * std::max(shape.luminance, 0.0f);
}

}  // namespace

bool GlareGenerator::anyGlare(const GlareSettings& glare, const GlareShape& shape) {
    if (glare.shape == 0 && !glare.customShape) return false;
    return glareStrength(glare, shape) > 0 &&
           (shape.bloomLuminance > 0 || (shape.starLuminance > 0 && shape.streaks > 0) || shape.ghostLuminance > 0 ||
            shape.ghostHaloLuminance > 0);
}

bool GlareGenerator::create(gpu::Device* device, const ContextOptions& options) {
    reset();
    options_ = options;
    const uint32_t w = options.width, h = options.height;
    const uint32_t base = options.glareWidth > 0 ? std::min<uint32_t>(uint32_t(options.glareWidth), w) : w;
    const uint32_t bw = std::max<uint32_t>(base / divisorFor(options.features), 1);
    const uint32_t bh = std::max<uint32_t>(uint32_t(std::lround(double(h) * bw / w)), 1);
    auto make = [&](RenderTexture& t, uint32_t tw, uint32_t th) { return t.create(device, tw, th, kHdrFormat); };
    if (!make(bright_, bw, bh) || !make(ghosts_, bw, bh) || !make(glare_, bw, bh)) return false;
    for (RenderTexture& t : after_)
        if (!make(t, bw, bh)) return false;
    // Streaks are long and soft: half the glare size is enough for them, at a quarter of the cost,
    // as long as that leaves kMinStreakWidth texels to tell the streaks apart.
    const uint32_t sw = std::max(bw / 2, std::min(bw, kMinStreakWidth));
    const uint32_t sh = std::max<uint32_t>(uint32_t(std::lround(double(bh) * sw / bw)), 1);
    for (auto* pair : {&streak_, &starSum_})
        for (RenderTexture& t : *pair)
            if (!make(t, sw, sh)) return false;
    levelCount_ = 0;
    for (int32_t i = 0; i < kMaxBloomLevels; ++i) {
        const uint32_t lw = std::max<uint32_t>(bw >> i, 1), lh = std::max<uint32_t>(bh >> i, 1);
        if (i > 0 && lw < 2 && lh < 2) break;
        if (!make(levels_[i], lw, lh) || !make(scratch_[i], lw, lh)) return false;
        levelCount_ = i + 1;
    }
    afterValid_ = false;
    return true;
}

void GlareGenerator::reset() {
    for (RenderTexture* t : {&bright_, &ghosts_, &glare_}) t->reset();
    for (auto* pair : {&streak_, &starSum_, &after_})
        for (RenderTexture& t : *pair) t.reset();
    for (RenderTexture& t : levels_) t.reset();
    for (RenderTexture& t : scratch_) t.reset();
    levelCount_ = 0;
    afterValid_ = false;
}

void GlareGenerator::blur(PassRunner& passes, RenderTexture& image, RenderTexture& scratch, float radiusX,
                          float radiusY) {
    // The quality's number of runs of a 9-tap binomial blur (1.69 steps' deviation each), drawn
    // as the one Gaussian they add up to, out to three deviations.
    const float deviation = kBlurDeviation * std::sqrt(float(blurIterations(options_.glareQuality)));
    const int pairs = std::min(int(std::ceil(1.5f * deviation)), kMaxBlurPairs);
    // Each pair of steps a, a + 1 is read once, between them by their weights; all weights are
    // normalised here so the pass only adds.
    PassConstants p;
    const float k = -0.5f / (deviation * deviation);
    float total = 1;
    for (int i = 0; i < pairs; ++i) {
        const float a = float(2 * i + 1), b = a + 1;
        const float wa = std::exp(k * a * a), wb = std::exp(k * b * b), w = wa + wb;
        put(p.blurTaps[i], (a * wa + b * wb) / w, w);
        total += 2 * w;
    }
    for (int i = 0; i < pairs; ++i) p.blurTaps[i][1] /= total;
    put(p.params, 1 / total, float(pairs));
    put(p.step, radiusX / float(image.width()), 0);
    passes.draw(Pass::Blur, scratch, {image.view()}, p);
    put(p.step, 0, radiusY / float(image.height()));
    passes.draw(Pass::Blur, image, {scratch.view()}, p);
}

gpu::ShaderResourceView* GlareGenerator::bloom(PassRunner& passes, const GlareSettings& glare, const GlareShape& shape) {
    const int32_t n = std::clamp(glare.bloomLevels, 1, levelCount_);
    const float radius = std::max(glare.bloomRadiusScale, 0.0f) * std::max(glare.generationRangeScale, 0.0f) *
                         (1 + std::max(options_.glareBlur, 0.0f));
    const bool anamorphic = glare.anamorphic && (options_.features & feature::Anamorphic);
    const float stretchX = anamorphic ? 4.0f : 1.0f, stretchY = anamorphic ? 0.25f : 1.0f;
    for (int32_t i = 0; i < n; ++i) {
        PassConstants p;
        put(p.params, i == 0 ? std::max(glare.bloomFilterThreshold, 0.0f) : 0.0f);
        passes.draw(Pass::Downsample, levels_[i], {i == 0 ? bright_.view() : levels_[i - 1].view()}, p);
        blur(passes, levels_[i], scratch_[i], radius * stretchX, radius * stretchY);
    }
    // Wider levels weigh by the dispersion, from the base level on; the weights sum to 1.
    const int32_t baseLevel = std::clamp(shape.bloomDispersionBaseLevel, 0, n - 1);
    const float dispersion = std::max(shape.bloomDispersion, 0.0f);
    std::array<float, kMaxBloomLevels> weight{};
    float total = 0;
    for (int32_t i = baseLevel; i < n; ++i) total += weight[i] = std::pow(dispersion, float(i - baseLevel));
    for (int32_t i = n - 1; i >= 0; --i) {
        PassConstants p;
        put(p.params, total > 0 ? weight[i] / total : 0, 1);
        passes.draw(Pass::Accumulate, scratch_[i], {levels_[i].view(), nullptr, i + 1 < n ? scratch_[i + 1].view() : nullptr}, p);
    }
    return scratch_[0].view();
}

gpu::ShaderResourceView* GlareGenerator::stars(PassRunner& passes, const GlareFrame& frame) {
    const EffectSettings& s = *frame.settings;
    const GlareSettings& glare = s.glare;
    const GlareShape& shape = frame.shape;
    const int32_t count = std::clamp(shape.streaks, 0, kMaxStreaks);
    const float strength = glareStrength(glare, shape) * std::max(shape.starLuminance, 0.0f);
    if (count == 0 || strength <= 0) return nullptr;

    // Length: the shape's, the generation range, and (by its dependence) a narrower field of
    // view seen as a longer star.
    const float fov = s.camera.fieldOfView > 1e-3f && s.camera.fieldOfView < kPi - 1e-3f ? s.camera.fieldOfView
                                                                                          : kStarReferenceFov;
    const float zoom = std::clamp(std::tan(kStarReferenceFov / 2) / std::tan(fov / 2), 0.25f, 4.0f);
    const float fovFactor = 1 + std::clamp(glare.starLengthFovDependence, 0.0f, 1.0f) * (zoom - 1);
    const float streakWidth = float(streak_[0].width()), streakHeight = float(streak_[0].height());
    const float primary = kStreakReach * streakHeight * std::max(shape.starLength, 0.0f) *
                          std::max(glare.generationRangeScale, 0.0f) * fovFactor;
    // The star turns with the camera about its view axis when rotation is on.
    float turn = 0;
    if (shape.starRotation) {
        // Heading from the view axis (row 2), roll from how far the right axis (row 0) tilts.
        const auto& m = s.camera.transform;
        turn = std::atan2(m[8], m[10]) + std::asin(std::clamp(m[1], -1.0f, 1.0f));
    }
    const int taps = streakTaps(options_.glareQuality);
    const bool dispersed = options_.glareQuality >= 3 || shape.forceStarDispersion;
    const float dispersion = dispersed ? std::clamp(shape.starDispersion, 0.0f, 1.0f) : 0.0f;

    gpu::ShaderResourceView* sum = nullptr;
    int32_t sumIndex = 0;
    for (int32_t k = 0; k < count; ++k) {
        const float reach = primary * (k % 2 == 1 ? std::max(shape.starSecondaryLength, 0.0f) : 1.0f);
        if (reach < 0.5f) continue;
        const float angle = shape.starInclinationAngle + turn + 2 * kPi * float(k) / float(count);
        // Each pass steps `taps` times further than the one before, with as many passes as the
        // reach needs (at most the quality's); the taps fall off to 2% at the streak's reach.
        const int passesPerStreak = std::clamp(int(std::ceil(std::log(reach) / std::log(float(taps)))), 1,
                                               streakPasses(options_.glareQuality));
        const float stretch = std::max(reach / std::pow(float(taps), float(passesPerStreak)), 1.0f);
        const float perTexel = std::pow(0.02f, 1.0f / reach);
        gpu::ShaderResourceView* input = bright_.view();
        for (int pass = 0; pass < passesPerStreak; ++pass) {
            const float stepTexels = std::pow(float(taps), float(pass)) * stretch;
            const bool last = pass + 1 == passesPerStreak;
            PassConstants p;
            put(p.step, stepTexels / reach);
            put(p.params, std::cos(angle) * stepTexels / streakWidth, std::sin(angle) * stepTexels / streakHeight,
                std::pow(perTexel, stepTexels), float(taps));
            put(p.extra, pass == 0 ? std::max(glare.starFilterThreshold, 0.0f) : 0.0f,
                last ? strength * 2 / float(count) : 0.0f, last ? dispersion : 0.0f,
                pass == 0 ? std::clamp(glare.starSoftness, 0.0f, 1.0f) : 0.0f);
            RenderTexture& into = last ? starSum_[sumIndex] : streak_[pass % 2];
            passes.draw(Pass::StarStreak, into, {input, nullptr, last ? sum : nullptr}, p);
            input = into.view();
        }
        sum = starSum_[sumIndex].view();
        sumIndex = 1 - sumIndex;
    }
    return sum;
}

gpu::ShaderResourceView* GlareGenerator::airyDisc(PassRunner& passes, const GlareFrame& frame,
                                                  gpu::ShaderResourceView* stars) {
    // Written into whichever star sum the streaks did not end in.
    RenderTexture& into = stars == starSum_[0].view() ? starSum_[1] : starSum_[0];
    PassConstants p;
    put(p.params, 1 / frame.outputWidth, 1 / frame.outputHeight, 1);
    passes.draw(Pass::AiryDisc, into, {bright_.view(), nullptr, stars}, p);
    return into.view();
}

gpu::ShaderResourceView* GlareGenerator::ghosts(PassRunner& passes, const GlareFrame& frame,
                                                gpu::ShaderResourceView* bloomView) {
    const GlareShape& shape = frame.shape;
    const float strength = glareStrength(frame.settings->glare, shape);
    const float ghost = strength * std::max(shape.ghostLuminance, 0.0f);
    const float halo = strength * std::max(shape.ghostHaloLuminance, 0.0f);
    if (!options_.ghost || (ghost <= 0 && halo <= 0)) return nullptr;
    // Sharp ghosts are copies of the bright pass; soft ones of the blurred first bloom level.
    gpu::ShaderResourceView* source = shape.ghostSharpness || !bloomView ? bright_.view() : levels_[0].view();
    PassConstants p;
    put(p.params, float(ghostCount(options_.glareQuality)), ghost, halo, std::max(shape.ghostDistortion, 0.0f));
    put(p.extra, frame.settings->glare.ghostConcentricDistortion);
    passes.draw(Pass::Ghosts, ghosts_, {source}, p);
    return ghosts_.view();
}

gpu::ShaderResourceView* GlareGenerator::draw(PassRunner& passes, const GlareFrame& frame) {
    const EffectSettings& s = *frame.settings;
    const GlareSettings& glare = s.glare;
    const GlareShape& shape = frame.shape;
    passes.draw(Pass::BrightPass, bright_, {frame.scene}, [&] {
        PassConstants p;
        put(p.step, 0, 0, frame.sceneIsSource ? 1 : 0);
        return p;
    }());

    const float strength = frame.glareOn ? glareStrength(glare, shape) : 0;
    const float bloomStrength = strength * std::max(shape.bloomLuminance, 0.0f);
    gpu::ShaderResourceView* bloomView = bloomStrength > 0 ? bloom(passes, glare, shape) : nullptr;
    gpu::ShaderResourceView* starView = frame.glareOn ? stars(passes, frame) : nullptr;
    if (frame.airyDiscOn) starView = airyDisc(passes, frame, starView);
    gpu::ShaderResourceView* ghostView = frame.glareOn ? ghosts(passes, frame, bloomView) : nullptr;

    const bool afterOn = frame.glareOn && options_.afterImage && shape.afterImageLuminance > 0;
    const float decay = shape.afterImageLength > 0 && s.camera.frameTime > 0
                            ? std::exp(-s.camera.frameTime / shape.afterImageLength)
                            : 0.0f;
    RenderTexture& before = after_[afterIndex_];
    PassConstants p;
    put(p.params, bloomStrength, 1, 1, afterOn ? shape.afterImageLuminance : 0);
    put(p.extra, decay);
    passes.draw(Pass::GlareCombine, glare_,
                {bloomView, afterOn && afterValid_ ? before.view() : nullptr, starView, ghostView}, p);
    if (afterOn) {
        RenderTexture& next = after_[1 - afterIndex_];
        PassConstants a;
        put(a.params, decay);
        passes.draw(Pass::AfterImage, next, {glare_.view(), nullptr, afterValid_ ? before.view() : nullptr}, a);
        afterIndex_ = 1 - afterIndex_;
        afterValid_ = true;
    } else {
        afterValid_ = false;
    }
    return glare_.view();
}

}  // namespace pfx
