/*
 * Implements the post-effects context. initialize checks the options, keeps a reference on the
 * output and builds the shaders, fixed pipeline states, constant buffers and only those render
 * textures whose feature bits are set; uninitialize and releaseDeviceResources undo this in two
 * halves. On each apply, the settings the setters stored become one FrameConstants block, uploaded
 * before any pass. A scene view then runs through feedback, heat shimmer and depth of field, each
 * replacing it with its own output, and that scene feeds glare, metering, god rays and the
 * composite, which writes the output target. Feedback history, exposure adaptation and shimmer
 * time carry state from one apply to the next.
 */
#include "platform/postfx/effect_context.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/os/print.h"
#include "platform/postfx/pipeline_state.h"

namespace pfx {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr gpu::Format kHdrFormat = gpu::format::R16G16B16A16_FLOAT;
// Floats per particle record as setParticles copies them; drawHeatShimmer reads only the first
// five: position (0..2), radius scale (3) and intensity (4).
constexpr size_t kParticleFloats = 14;
constexpr uint32_t kMinGatherWidth = 128;

// Any code other than Linear or Reinhard, unknown ones included, selects curve 2.
float curveIndex(int32_t code) {
    if (code == toneCurve::Linear) return 0;
    if (code == toneCurve::Reinhard) return 1;
    return 2;
}

// Keeps tan(fov / 2) finite and positive; callers fall back to another angle when this fails.
bool usableFov(float radians) { return radians > 1e-3f && radians < kPi - 1e-3f; }

// Distance from the centre to the edge of the aperture polygon at an angle, the inscribed circle
// of the round aperture being 1 at the corners; curved blades bulge towards the circle.
float apertureEdge(float angle, float blades, float rotation, float curvature) {
    // Shape 0 gives 0 blades, so a round aperture reaches 1 in every direction.
    if (blades < 2.5f) return 1;
    const float sector = 2 * kPi / blades;
    const float x = angle - rotation;
    // a is the angle from the middle of the current side, within -sector/2 .. sector/2, and
    // cos(sector/2) / cos(a) is the distance to a straight side. With 6 blades, sector = pi/3:
    // mid-side gives cos(pi/6) ≈ 0.866 and a corner gives 1; curvature moves the result towards 1.
    const float a = x - sector * std::floor(x / sector) - 0.5f * sector;
    return std::lerp(std::cos(0.5f * sector) / std::cos(a), 1.0f, curvature);
}

// The gather's taps: rings of 8, 16, ... taps on the aperture's outline, odd rings turned by half
// a step; each with the reach of a tap's own blur back along the opposite direction.
int32_t fillDofTaps(FrameConstants& f, int32_t rings) {
    // Ring k holds 8k taps, so R rings give 4R(R+1): 2 rings give 24 and 4 rings give 80.
    // kMaxDofTaps cuts the last rings short, and the count returned is the number actually
    // written. f.bokeh must already be filled.
    int32_t count = 0;
    for (int32_t k = 1; k <= rings; ++k) {
        const int32_t n = 8 * k;
        for (int32_t j = 0; j < n && count < kMaxDofTaps; ++j) {
            // On odd rings the half-step offset (k & 1) staggers taps between neighbouring rings:
            // on ring 1 the first tap lies at half of 2pi/8.
            const float angle = (float(j) + 0.5f * float(k & 1)) * 2 * kPi / float(n);
            const float r = float(k) / float(rings) * apertureEdge(angle, f.bokeh[0], f.bokeh[1], f.bokeh[2]);
            put(f.dofTaps[count++], std::cos(angle) * r, std::sin(angle) * r, r,
                apertureEdge(angle + kPi, f.bokeh[0], f.bokeh[1], f.bokeh[2]));
        }
    }
    return count;
}

}  // namespace

// The constructor is private, so every context is made on the heap through this call.
std::unique_ptr<EffectContext> EffectContext::create() { return std::unique_ptr<EffectContext>(new EffectContext()); }

EffectContext::~EffectContext() {
    // The output reference and the sources are dropped before the gpu objects are freed.
    uninitialize();
    releaseDeviceResources();
}

// Fields not set here keep GlareShape's defaults. Any shape above 3, and any negative one, falls
// to the eight-point star.
GlareShape EffectContext::glarePreset(int32_t shape) {
    GlareShape s;
    s.starDispersion = 0.5f;
    s.afterImageLuminance = 0.4f;
    s.afterImageLength = 0.3f;
    switch (shape) {
        case 0:   // no glare
            s.luminance = 0;
            s.streaks = 0;
            s.afterImageLuminance = 0;
            break;
        case 1:   // soft bloom and ghosts, no star
            s.streaks = 0;
            s.ghostLuminance = 0.5f;
            break;
        case 2:   // a diagonal cross
            s.streaks = 4;
            s.starInclinationAngle = kPi / 4;
            s.starLuminance = 1.5f;
            s.bloomLuminance = 0.6f;
            break;
        case 3:   // six points, one straight up
            s.streaks = 6;
            s.starInclinationAngle = kPi / 2;
            s.starLuminance = 1.5f;
            s.bloomLuminance = 0.8f;
            break;
        default:   // eight points, long and short in turn
            s.streaks = 8;
            s.starInclinationAngle = kPi / 8;
            s.starSecondaryLength = 0.7f;
            s.starLuminance = 2;
            s.bloomLuminance = 0.6f;
            break;
    }
    return s;
}

Result EffectContext::initialize(const ContextOptions& options) {
    // A repeated initialize first drops the previous output reference and sources;
    // createDeviceResources frees the old gpu objects.
    uninitialize();
    if (!options.context || !options.output || options.width == 0 || options.height == 0 ||
        options.width > kMaxContextSize || options.height > kMaxContextSize)
        return Result::InvalidArg;
    device_ = options.context->device();
    if (!device_) return Result::InvalidArg;
    // The clamped copy, not the caller's options, is what createBuffers, frameConstants and
    // setParticles read.
    options_ = options;
    options_.glareQuality = std::clamp(options.glareQuality, 0, kMaxGlareQuality);
    options_.dofQuality = std::clamp(options.dofQuality, 0, kMaxDofQuality);
    options_.particleCount = std::clamp(options.particleCount, 0, kMaxParticles);
    // Paired with the release in uninitialize. It is taken before anything can fail, so the
    // failure path below releases exactly this reference.
    options_.output->addRef();
    const Result r = createDeviceResources();
    if (failed(r)) {
        uninitialize();
        releaseDeviceResources();
        return r;
    }
    adaptation_.reset();
    // The first frame after initialize gets a previous-frame weight of 0 in frameConstants, so it
    // never blends in stale history.
    historyValid_ = false;
    initialized_ = true;
    return Result::Ok;
}

void EffectContext::uninitialize() {
    initialized_ = false;
    clearSources();
    if (options_.output) options_.output->release();
    // Reset options carry only feature::Core and a particle count of 0, so setParticles then keeps
    // no particles.
    options_ = ContextOptions{};
    particles_ = 0;
    particleRecords_.clear();
}

// Every reference is reset to empty, so a second call finds nothing left to free. initialized_ is
// cleared too, so apply refuses to run until initialize runs again.
void EffectContext::releaseDeviceResources() {
    for (auto& t : history_) t.reset();
    particleView_ = {};
    particleTexture_ = {};
    shimmer_.reset();
    focus_.reset();
    focusSource_.reset();
    focusBlur_.reset();
    luminance_.reset();
    glare_.reset();
    for (auto& t : rays_) t.reset();
    frameBuffer_ = {};
    passBuffer_ = {};
    noBlend_ = {};
    noCull_ = {};
    noDepth_ = {};
    point_ = {};
    linear_ = {};
    programs_.reset();
    vertexShader_ = {};
    device_ = nullptr;
    initialized_ = false;
}

Result EffectContext::createDeviceResources() {
    // Rebuilds from nothing, and relies on options_ already holding the validated options.
    releaseDeviceResources();
    device_ = options_.context->device();
    const char* vs = fullScreenVertexSource();
    if (gpu::failed(device_->createVertexShader(vs, std::strlen(vs), vertexShader_.put()))) {
        os::print("ERROR: post effects: full-screen program does not compile: %s\n", device_->lastShaderLog().c_str());
        return Result::DeviceError;
    }
    if (!programs_.create(device_)) return Result::DeviceError;
    // The default SamplerDesc serves as the linear sampler; only the point sampler overrides the
    // filter.
    gpu::SamplerDesc linear;
    gpu::SamplerDesc point;
    point.filter = gpu::filter::MinMagMipPoint;
    gpu::DepthStencilDesc depth;
    depth.depthEnable = false;
    depth.depthWriteMask = gpu::DepthWriteMask::Zero;
    gpu::RasterizerDesc rasterizer;
    rasterizer.cullMode = gpu::CullMode::None;
    // The chain stops at the first failure. Objects already made stay alive until initialize's
    // failure path calls releaseDeviceResources.
    if (gpu::failed(device_->createSamplerState(linear, linear_.put())) ||
        gpu::failed(device_->createSamplerState(point, point_.put())) ||
        gpu::failed(device_->createDepthStencilState(depth, noDepth_.put())) ||
        gpu::failed(device_->createRasterizerState(rasterizer, noCull_.put())) ||
        gpu::failed(device_->createBlendState(gpu::BlendDesc{}, noBlend_.put())) || !createBuffers()) {
        os::print("ERROR: post effects: states cannot be created\n");
        return Result::DeviceError;
    }
    return Result::Ok;
}

bool EffectContext::createBuffers() {
    auto constants = [&](uint32_t size, GpuRef<gpu::Buffer>& out) {
        gpu::BufferDesc desc;
        desc.byteWidth = size;
        desc.bindFlags = gpu::bind::ConstantBuffer;
        return gpu::succeeded(device_->createBuffer(desc, nullptr, out.put()));
    };
    if (!constants(sizeof(FrameConstants), frameBuffer_) || !constants(sizeof(PassConstants), passBuffer_)) return false;

    const uint32_t w = options_.width, h = options_.height;
    // A 1x1 float target that measureLuminance reads back.
    if (!luminance_.create(device_, 1, 1, gpu::format::R32_FLOAT)) return false;
    // Two full-size targets, used in turn by apply's feedback pass.
    if (has(feature::Feedback))
        for (auto& t : history_)
            if (!t.create(device_, w, h, kHdrFormat)) return false;
    // The depth-of-field gather runs at a quarter of the width, but no narrower than
    // kMinGatherWidth (nor wider than the half-size image it gathers from).
    const uint32_t gatherW = std::max(w / 4, std::min(std::max(w / 2, 1u), kMinGatherWidth));
    if (has(feature::DepthSource) &&
        (!focus_.create(device_, w, h, kHdrFormat) ||
         !focusSource_.create(device_, std::max(w / 2, 1u), std::max(h / 2, 1u), kHdrFormat) ||
         !focusBlur_.create(device_, gatherW, std::max<uint32_t>(uint32_t(std::lround(double(h) * gatherW / w)), 1), kHdrFormat)))
        return false;
    // The shimmer texture and target exist only with lens effects and a non-zero particle budget.
    // apply tests particleView_ before it draws the shimmer.
    if (has(feature::LensEffects) && options_.particleCount > 0 && !createShimmerResources()) return false;
    // The Airy disc is drawn from the glare's bright pass, so it too needs the glare buffers.
    if ((has(feature::AnyGlare) || has(feature::LensEffects)) && !glare_.create(device_, options_)) return false;
    // Two quarter-size targets, 480x270 for a 1920x1080 output: the raw rays, then the refined
    // rays the composite reads.
    for (auto& t : rays_)
        if (has(feature::GodRays) && !t.create(device_, std::max(w / 4, 1u), std::max(h / 4, 1u), kHdrFormat))
            return false;
    return true;
}

Result EffectContext::setColorSource(const Source& source) {
    // Cleared before validation, so a bad source leaves none, and apply then clears the output to
    // black. The format is not checked.
    colour_ = {};
    if (!source.view || source.width == 0 || source.height == 0) return Result::InvalidArg;
    colour_ = GpuRef<gpu::ShaderResourceView>::share(source.view);
    return Result::Ok;
}

Result EffectContext::setDepthSource(const DepthSource& source) {
    depth_ = {};
    if (!source.view || source.width == 0 || source.height == 0) return Result::InvalidArg;
    depth_ = GpuRef<gpu::ShaderResourceView>::share(source.view);
    depthInfo_ = source;
    // Only the scale, bias and size are kept here; depth_ holds the view's reference.
    depthInfo_.view = nullptr;
    return Result::Ok;
}

void EffectContext::clearSources() {
    colour_ = {};
    depth_ = {};
}

void EffectContext::setParticles(int32_t count, const float* records) {
    // The count is clamped to the budget the context was made with, and a null records pointer
    // counts as 0 particles. With 0 particles the copied range is empty.
    particles_ = records ? std::clamp(count, 0, options_.particleCount) : 0;
    settings_.heatShimmer.particleCount = particles_;
    particleRecords_.assign(records, records + size_t(particles_) * kParticleFloats);
}

bool EffectContext::createShimmerResources() {
    gpu::Texture2DDesc desc;
    // One RGBA float texel per particle of the budget. drawHeatShimmer rewrites every texel each
    // frame, with zeros for unused slots.
    desc.width = uint32_t(options_.particleCount);
    desc.height = 1;
    desc.format = gpu::format::R32G32B32A32_FLOAT;
    desc.bindFlags = gpu::bind::ShaderResource;
    return gpu::succeeded(device_->createTexture2D(desc, nullptr, particleTexture_.put())) &&
           gpu::succeeded(device_->createShaderResourceView(particleTexture_.get(), nullptr, particleView_.put())) &&
           shimmer_.create(device_, options_.width, options_.height, kHdrFormat);
}

gpu::ShaderResourceView* EffectContext::drawHeatShimmer(PassRunner& passes, gpu::ShaderResourceView* scene,
                                                        bool sceneIsSource) {
    // Each particle into the camera's frame (row vectors times the view matrix; the camera
    // looks down -z), then onto the screen.
    const CameraSettings& cam = settings_.camera;
    const HeatShimmerSettings& h = settings_.heatShimmer;
    // Falls back to pi/4 when the camera's field of view is unusable.
    const float tanHalf = std::tan((usableFov(cam.fieldOfView) ? cam.fieldOfView : kPi / 4) / 2);
    const float aspect = float(options_.width) / float(options_.height);
    const float nearPlane = cam.nearPlane > 0 ? cam.nearPlane : 0.1f;
    const auto& v = cam.view;
    std::vector<float> texels(size_t(options_.particleCount) * 4, 0.0f);
    for (int32_t i = 0; i < particles_; ++i) {
        const float* r = &particleRecords_[size_t(i) * kParticleFloats];
        float p[3];
        // Treats the record's position as a row vector (x, y, z, 1) times the row-major 4x4 view
        // matrix; v[12..14] is the translation.
        for (int c = 0; c < 3; ++c) p[c] = r[0] * v[c] + r[1] * v[4 + c] + r[2] * v[8 + c] + v[12 + c];
        const float depth = -p[2];
        // A particle behind the camera or nearer than the near plane keeps an all-zero texel:
        // radius 0 and intensity 0.
        if (depth < nearPlane) continue;
        float* t = &texels[size_t(i) * 4];
        // A point straight ahead, p = (0, 0, -10), lands at (0.5, 0.5). y is flipped so that up on
        // screen is a smaller v.
        t[0] = 0.5f + 0.5f * p[0] / (depth * tanHalf * aspect);
        t[1] = 0.5f - 0.5f * p[1] / (depth * tanHalf);
        // The radius is in units of the screen height. With tanHalf 1, depth 10, h.radius 1 and
        // r[3] 1, it is 0.05, 5% of the height.
        t[2] = 0.5f * h.radius * r[3] / (depth * tanHalf);
        t[3] = std::max(r[4], 0.0f);
    }
    // The whole budget is uploaded each frame: particleCount * 16 bytes.
    options_.context->updateSubresource(particleTexture_.get(), 0, texels.data(), uint32_t(texels.size() * sizeof(float)), 0);
    // Negative frame times add nothing. The time keeps growing across applies and initializes.
    shimmerTime_ += std::max(cam.frameTime, 0.0f) * cam.timeScale;
    // An all-zero colour means untinted, so white (1, 1, 1) is sent.
    const bool tinted = h.colour[0] + h.colour[1] + h.colour[2] > 0;
    PassConstants p;
    put(p.step, 0, 0, sceneIsSource ? 1 : 0);
    put(p.params, float(particles_), std::max(h.strength, 0.0f), std::max(h.coordScale, 0.0f),
        float(std::clamp(h.octaves, 0, kMaxHeatShimmerOctaves)));
    put(p.extra, tinted ? h.colour[0] : 1, tinted ? h.colour[1] : 1, tinted ? h.colour[2] : 1, shimmerTime_);
    // The scene goes in slot 0 and the particle view in slot 2.
    passes.draw(Pass::HeatShimmer, shimmer_, {scene, nullptr, particleView_.get()}, p);
    return shimmer_.view();
}

// Any other format, or an output without a texture, gives false. frameConstants passes the answer
// as lens.w.
bool EffectContext::outputHasEightBits() const {
    if (!options_.output || !options_.output->texture()) return false;
    switch (options_.output->texture()->desc().format) {
        case gpu::format::R8G8B8A8_TYPELESS:
        case gpu::format::R8G8B8A8_UNORM:
        case gpu::format::R8G8B8A8_UNORM_SRGB:
        case gpu::format::B8G8R8A8_UNORM:
        case gpu::format::B8G8R8X8_UNORM:
        case gpu::format::B8G8R8A8_UNORM_SRGB: return true;
        default: return false;
    }
}

FrameConstants EffectContext::frameConstants(bool glareOn, bool raysOn, bool depthOn) const {
    // These defaults give an identity colour matrix, the whole source, no vignette and no
    // feedback, so the disabled path below needs only the tone row.
    FrameConstants f{};
    const EffectSettings& s = settings_;
    const float aspect = float(options_.width) / float(options_.height);
    put(f.sourceArea, 1, 1, 0, 0);
    put(f.colourR, 1, 0, 0, 0);
    put(f.colourG, 0, 1, 0, 0);
    put(f.colourB, 0, 0, 1, 0);
    put(f.vignette, 0, 0, 0, aspect);
    put(f.camera, 0.1f, 1000);
    put(f.feedback, 0, 1, 1);
    if (!enabled_) {
        // Untouched copy: unit exposure, clamp, no encoding, no dither.
        put(f.tone, 1, 0, 0, -3.402823e38f);
        return f;
    }

    const ToneMappingSettings& t = s.toneMapping;
    const float factor = t.mappingFactor > 0 ? t.mappingFactor : 1;
    // A gamma of 0 or less sends 0 as the inverse gamma.
    put(f.tone, t.exposure * factor, t.gamma > 0 ? 1 / t.gamma : 0, curveIndex(t.curve), t.lowerLimit);
    // A scale of 0 (a value a set left out) would show one texel: take the whole source instead.
    put(f.sourceArea, t.scaleX != 0 ? t.scaleX : 1, t.scaleY != 0 ? t.scaleY : 1, t.offsetX, t.offsetY);

    const ColorMatrix m = ColorMatrix::fromAdjustments(s.colour);
    // Each row is four floats (r, g, b, offset), copied whole into its float4.
    std::memcpy(f.colourR, m.rows[0].data(), sizeof(f.colourR));
    std::memcpy(f.colourG, m.rows[1].data(), sizeof(f.colourG));
    std::memcpy(f.colourB, m.rows[2].data(), sizeof(f.colourB));

    const CameraSettings& cam = s.camera;
    // Scales the vertical half angle to the diagonal: aspect 16/9 gives sqrt(1 + 3.16) ≈ 2.04
    // times tan(fov/2). An unusable fov sends 0.
    const float tanHalfDiagonal = usableFov(cam.fieldOfView) ? std::tan(cam.fieldOfView / 2) * std::sqrt(aspect * aspect + 1) : 0;
    put(f.vignette, std::clamp(s.vignetting.strength, 0.0f, 1.0f), std::clamp(s.vignetting.fovDependence, 0.0f, 1.0f),
        tanHalfDiagonal, aspect);

    const bool lensEffects = has(feature::LensEffects);
    const LensDistortionSettings& lens = s.lensDistortion;
    put(f.lens, lensEffects && lens.enabled ? 1 : 0, std::clamp(lens.roundness, -0.9f, 4.0f), std::max(lens.smoothness, 0.0f),
        outputHasEightBits() ? 1 : 0);
    const ChromaticAberrationSettings& ca = s.chromaticAberration;
    put(f.chroma, lensEffects && ca.enabled ? 1 : 0, float(std::clamp(ca.samples, 3, 16)));
    put(f.chromaSpread, ca.lateral[0], ca.lateral[1], ca.uniform[0], ca.uniform[1]);

    const GlareSettings& g = s.glare;
    put(f.bloom, glareOn ? 1 : 0);
    put(f.bright, g.threshold, g.brightPass != 0 ? 1 : 0, g.bloomLuminanceGamma, g.brightPassScale);

    const GodRaySettings& r = s.godRays;
    put(f.rays, raysOn ? 1 : 0, std::clamp(r.length, 0.0f, 1.0f), std::max(r.angleAttenuation, 0.0f),
        r.depthMaskThreshold);
    // The ray colour is premultiplied by its fourth component.
    put(f.raysColour, r.colour[0] * r.colour[3], r.colour[1] * r.colour[3], r.colour[2] * r.colour[3]);
    put(f.raysSun, r.sunX, r.sunY, std::clamp(r.noiseMask, 0.0f, 1.0f), std::max(r.noiseFrequency, 0.0f));
    put(f.ring, r.ringStrength, r.ringRadius, r.ringAttenuation, r.ringSpectrumOrder);
    put(f.ringColour, r.ringColour[0], r.ringColour[1], r.ringColour[2], r.ringColour[3]);

    put(f.depthInfo, depthOn ? 1 : 0, depthInfo_.scale, depthInfo_.bias);
    const float nearPlane = cam.nearPlane > 0 ? cam.nearPlane : 0.1f;
    // A far plane not beyond the near plane becomes near * 1000, e.g. 100 for a near plane of 0.1.
    const float farPlane = cam.farPlane > nearPlane ? cam.farPlane : nearPlane * 1000;
    put(f.camera, nearPlane, farPlane);

    // Thin lens: focal length from the sensor and the field of view; the aperture from the
    // f-number, or (aperture parameter 1) the f-number's value read as the pupil's diameter in
    // millimetres. The adaptive factor opens the aperture as the exposure rises (a darker scene)
    // and closes it as it falls. The circle of confusion on the sensor, in pixels of the output
    // height.
    const DepthOfFieldSettings& d = s.depthOfField;
    const float fov = usableFov(cam.fieldOfView)        ? cam.fieldOfView
                      : usableFov(d.baseFieldOfView * kPi / 180) ? d.baseFieldOfView * kPi / 180
                                                                 : kPi / 4;
    // Worked example: fov pi/4 and a 24 mm sensor give focal 0.024 / (2 * 0.414) ≈ 0.029 m, and
    // f/2.8 gives aperture ≈ 0.0104 m. Focus at 5 m and a height of 1080 then give blurScale ≈
    // 0.0104 * 0.029 / 4.971 / 0.024 * 1080 ≈ 2.7.
    const float sensor = (d.sensorHeight > 0 ? d.sensorHeight : 24) / 1000;
    const float focal = sensor / (2 * std::tan(fov / 2));
    const float fNumber = std::max(d.fNumber, 0.5f);
    float aperture = d.apertureParameter != 0 ? fNumber / 1000 : focal / fNumber;
    const float exposure = std::clamp(t.exposure * factor, 1e-3f, 1e3f);
    // With exposure 4 and adaptive factor 1, the aperture doubles; the factor is held to 0.25 ..
    // 4.
    aperture *= std::clamp(std::pow(exposure, 0.5f * std::clamp(d.adaptiveApertureFactor, 0.0f, 4.0f)), 0.25f, 4.0f);
    // Focusing at least two focal lengths away keeps focus - focal at or above focal, never zero
    // or negative.
    const float focus = std::max(d.focusDistance, 2 * focal);
    const float blurScale = aperture * focal / (focus - focal) / sensor * float(options_.height);
    put(f.dof, focus, blurScale, 0);
    // Four pixels per level, held to 2 .. 24: 0 levels give 2, 3 give 12, and 6 or more give 24.
    auto largest = [](int32_t levels) { return std::clamp(4.0f * float(levels), 2.0f, 24.0f); };
    put(f.dofEdge, largest(d.frontLevels), largest(d.backLevels), float(std::max(d.edgeQuality, 0)));
    // Aperture shapes 1 .. 5 have 5 .. 9 blades; 0 is round. The blades turn as the diaphragm
    // closes; curved blades (type 1) round the polygon halfway to a circle.
    const DiaphragmSettings& dia = s.diaphragm;
    const int32_t shape = std::clamp(options_.apertureShape, 0, 5);
    put(f.bokeh, shape == 0 ? 0.0f : float(shape + 4), dia.rotateOffset + dia.rotateScale * fNumber,
        dia.type == 1 ? 0.5f : 0.0f, d.backgroundMaskThreshold);
    // Must follow the bokeh row, which fillDofTaps reads. Quality 0..1 gives 2 rings, 2..3 gives 3
    // and 4..5 gives 4.
    f.dof[3] = float(fillDofTaps(f, 2 + options_.dofQuality / 2));

    const FeedbackSettings& fb = s.feedback;
    float previous = std::max(fb.weight, 0.0f);
    // With weight 0.9, a 1/60 s frame and time 0.1, previous = 0.9 * exp(-0.167) ≈ 0.76.
    if (fb.time > 0 && cam.frameTime > 0) previous *= std::exp(-cam.frameTime / fb.time);
    // apply updates historyValid_ only after this call. So the first frame with feedback on still
    // sees false and gives the previous frame no weight.
    put(f.feedback, historyValid_ ? previous : 0, fb.aspectRatio > 0 ? fb.aspectRatio : 1, std::max(fb.currentWeight, 0.0f));

    // The first dark ring of the Airy pattern grows with the wavelength and the f-number.
    const AiryDiscSettings& airy = s.airyDisc;
    // At 550 nm and f/2.8 the ring size is 2.5; at 700 nm and f/5.6 it is about 6.4.
    put(f.airy, lensEffects && airy.enabled ? 1 : 0, 2.5f * std::clamp(airy.wavelength / 550e-9f, 0.1f, 4.0f) * fNumber / 2.8f,
        airy.dispersion ? 1 : 0);
    return f;
}

float EffectContext::measureLuminance(PassRunner& passes, gpu::ShaderResourceView* scene, bool sceneIsSource,
                                      gpu::ShaderResourceView* glare) {
    PassConstants p;
    put(p.step, 0, 0, sceneIsSource ? 1 : 0);
    // The glare is in exposed units; its influence is counted in scene units.
    const float exposure = std::max(settings_.toneMapping.exposure, 1e-3f);
    // With exposure 2 and influence 0.5, the glare weight is 0.25. Without glare the weight is 0.
    put(p.params, glare ? std::max(settings_.autoExposure.glareInfluence, 0.0f) / exposure : 0);
    passes.draw(Pass::Luminance, luminance_, {scene, nullptr, glare}, p);
    std::vector<uint8_t> bytes;
    uint32_t pitch = 0;
    float value = 0;
    // A failed or short readback returns 0.
    if (gpu::succeeded(options_.context->readSubresource(luminance_.texture(), 0, bytes, pitch)) &&
        bytes.size() >= sizeof(float))
        std::memcpy(&value, bytes.data(), sizeof(float));
    return value;
}

void EffectContext::drawDepthOfField(PassRunner& passes, gpu::ShaderResourceView* scene, bool sceneIsSource,
                                     gpu::ShaderResourceView* depth) {
    PassConstants p;
    put(p.step, 0, 0, sceneIsSource ? 1 : 0);
    // All three passes share these constants, with reciprocals of the output size rather than of
    // each buffer.
    put(p.params, 1.0f / float(options_.width), 1.0f / float(options_.height));
    // Half size first, then the gather into focusBlur_, then the full-size blend that reads the
    // sharp scene, the depth and the gather.
    passes.draw(Pass::DofPrepare, focusSource_, {scene, depth}, p);
    passes.draw(Pass::DofBlur, focusBlur_, {focusSource_.view()}, p);
    passes.draw(Pass::DofCombine, focus_, {scene, depth, focusBlur_.view()}, p);
}

void EffectContext::drawGodRays(PassRunner& passes, gpu::ShaderResourceView* scene, bool sceneIsSource,
                                gpu::ShaderResourceView* depth, gpu::ShaderResourceView* glare) {
    PassConstants p;
    put(p.step, 0, 0, sceneIsSource ? 1 : 0);
    // Samples are held to 1..64; the glare ratio is 0 without glare.
    put(p.params, float(std::clamp(settings_.godRays.samples, 1, 64)), glare ? std::max(settings_.godRays.glareRatio, 0.0f) : 0);
    passes.draw(Pass::GodRays, rays_[0], {scene, depth, glare}, p);
    passes.draw(Pass::GodRaysRefine, rays_[1], {rays_[0].view(), depth}, p);
}

Result EffectContext::apply() {
    // Zeroed first, so even the early returns report no passes.
    lastPasses_.fill(0);
    if (!initialized_) return Result::NotInitialized;
    gpu::Context* c = options_.context;
    // Nothing but the clear touches the pipeline on this path, so it needs no saved state.
    if (!colour_) {
        const float black[4] = {0, 0, 0, 1};
        c->clearRenderTargetView(options_.output, black);
        return Result::MissingSource;
    }
    // Everything set below is restored when saved goes out of scope.
    PipelineState saved(c);
    c->setInputLayout(nullptr);
    c->setPrimitiveTopology(gpu::PrimitiveTopology::TriangleList);
    c->setVertexShader(vertexShader_.get());
    // Slot 0 is linear and slot 1 is point; the frame constants go in slot 0 and the pass
    // constants in slot 1.
    gpu::SamplerState* samplers[kPassSamplerSlots] = {linear_.get(), point_.get()};
    c->setPixelSamplers(0, kPassSamplerSlots, samplers);
    gpu::Buffer* buffers[kPassConstantSlots] = {frameBuffer_.get(), passBuffer_.get()};
    c->setPixelConstantBuffers(0, kPassConstantSlots, buffers);
    c->setBlendState(noBlend_.get(), nullptr, 0xffffffffu);
    c->setDepthStencilState(noDepth_.get(), 0);
    c->setRasterizerState(noCull_.get());

    const EffectSettings& s = settings_;
    const bool depthOn = enabled_ && depth_ && has(feature::DepthSource);
    const bool feedbackOn = enabled_ && s.feedback.enabled && has(feature::Feedback);
    const bool focusOn = depthOn && s.depthOfField.enabled;
    const GlareShape shape = s.glare.customShape ? s.glare.custom : glarePreset(s.glare.shape);
    // glare_ exists only with a glare or lens-effects bit, so valid() guards both glare and the
    // Airy disc.
    const bool glareOn = enabled_ && has(feature::AnyGlare) && glare_.valid() && GlareGenerator::anyGlare(s.glare, shape);
    const bool airyOn = enabled_ && has(feature::LensEffects) && glare_.valid() && s.airyDisc.enabled;
    const bool raysOn = enabled_ && s.godRays.enabled && has(feature::GodRays);

    // Airy alone also sets the bloom flag, since it is drawn from the glare buffers. The frame
    // constants are uploaded before the first pass.
    const FrameConstants frame = frameConstants(glareOn || airyOn, raysOn, depthOn);
    c->updateSubresource(frameBuffer_.get(), 0, &frame, 0, 0);
    PassRunner passes(c, passBuffer_.get(), programs_, frame, lastPasses_);

    const uint32_t w = options_.width, h = options_.height;
    gpu::ShaderResourceView* scene = colour_.get();
    gpu::ShaderResourceView* depth = depthOn ? depth_.get() : nullptr;
    bool sceneIsSource = true;

    if (feedbackOn) {
        // The targets take turns: with index 0 this frame writes history_[0] and reads
        // history_[1], and the next frame does the reverse.
        RenderTexture& next = history_[historyIndex_];
        RenderTexture& previous = history_[1 - historyIndex_];
        PassConstants p;
        put(p.step, 0, 0, 1);
        passes.draw(Pass::Feedback, next, {scene, nullptr, previous.view()}, p);
        scene = next.view();
        sceneIsSource = false;
        historyIndex_ = 1 - historyIndex_;
        historyValid_ = true;
    } else {
        // Turning feedback back on then starts with the previous frame weighted 0.
        historyValid_ = false;
    }
    if (enabled_ && s.heatShimmer.enabled && particles_ > 0 && particleView_) {
        scene = drawHeatShimmer(passes, scene, sceneIsSource);
        sceneIsSource = false;
    }
    if (focusOn) {
        drawDepthOfField(passes, scene, sceneIsSource, depth);
        scene = focus_.view();
        sceneIsSource = false;
    }
    gpu::ShaderResourceView* glare = nullptr;
    if (glareOn || airyOn) {
        GlareFrame g;
        g.scene = scene;
        g.sceneIsSource = sceneIsSource;
        g.settings = &settings_;
        g.shape = shape;
        g.glareOn = glareOn;
        g.airyDiscOn = airyOn;
        g.outputWidth = float(w);
        g.outputHeight = float(h);
        glare = glare_.draw(passes, g);
    } else {
        // With both glare and Airy off, the after-image is dropped, so it cannot reappear later.
        glare_.forgetAfterImage();
    }
    if (enabled_ && s.autoExposure.enabled)
        adaptation_.update(measureLuminance(passes, scene, sceneIsSource, glare), s.camera.frameTime, s.autoExposure);
    if (raysOn) drawGodRays(passes, scene, sceneIsSource, depth, glare);
    PassConstants composite;
    put(composite.step, 0, 0, sceneIsSource ? 1 : 0);
    // Slot 0 is the scene, slot 2 the glare and slot 3 the refined rays; slot 1 is empty.
    passes.drawToOutput(Pass::Composite, options_.output, w, h, {scene, nullptr, glare, raysOn ? rays_[1].view() : nullptr},
                        composite);
    return Result::Ok;
}

}  // namespace pfx
