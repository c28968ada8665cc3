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
constexpr uint32_t kDepthSamplerSlot = 1;

template <size_t N>
void put(float (&out)[N], float a, float b = 0, float c = 0, float d = 0) {
    static_assert(N == 4);
    out[0] = a, out[1] = b, out[2] = c, out[3] = d;
}

float curveIndex(int32_t code) {
    if (code == toneCurve::Linear) return 0;
    if (code == toneCurve::Reinhard) return 1;
    return 2;
}

bool usableFov(float radians) { return radians > 1e-3f && radians < kPi - 1e-3f; }

}  // namespace

std::unique_ptr<EffectContext> EffectContext::create() { return std::unique_ptr<EffectContext>(new EffectContext()); }

EffectContext::~EffectContext() {
    uninitialize();
    releaseDeviceResources();
}

GlareShape EffectContext::glarePreset(int32_t shape) {
    GlareShape s;
    switch (shape) {
        case 0: s.luminance = 0; s.streaks = 0; break;             // no glare
        case 1: s.streaks = 0; s.ghostLuminance = 0.5f; break;      // soft bloom
        case 2: s.streaks = 4; break;
        case 3: s.streaks = 6; s.bloomLuminance = 1.2f; break;
        default: s.streaks = 8; break;
    }
    return s;
}

Result EffectContext::initialize(const ContextOptions& options) {
    uninitialize();
    if (!options.context || !options.output || options.width == 0 || options.height == 0 ||
        options.width > kMaxContextSize || options.height > kMaxContextSize)
        return Result::InvalidArg;
    device_ = options.context->device();
    if (!device_) return Result::InvalidArg;
    options_ = options;
    options_.glareQuality = std::clamp(options.glareQuality, 0, kMaxGlareQuality);
    options_.dofQuality = std::clamp(options.dofQuality, 0, kMaxDofQuality);
    options_.particleCount = std::max(options.particleCount, 0);
    options_.output->addRef();
    const Result r = createDeviceResources();
    if (failed(r)) {
        uninitialize();
        releaseDeviceResources();
        return r;
    }
    adaptation_.reset();
    historyValid_ = false;
    initialized_ = true;
    return Result::Ok;
}

void EffectContext::uninitialize() {
    initialized_ = false;
    clearSources();
    if (options_.output) options_.output->release();
    options_ = ContextOptions{};
    particles_ = 0;
}

void EffectContext::releaseDeviceResources() {
    for (auto& t : history_) t.reset();
    focus_.reset();
    luminance_.reset();
    for (auto& t : bloom_) t.reset();
    rays_.reset();
    frameBuffer_ = {};
    passBuffer_ = {};
    noBlend_ = {};
    noCull_ = {};
    noDepth_ = {};
    point_ = {};
    linear_ = {};
    for (auto& ps : pixelShaders_) ps = {};
    vertexShader_ = {};
    device_ = nullptr;
    initialized_ = false;
}

Result EffectContext::createDeviceResources() {
    releaseDeviceResources();
    device_ = options_.context->device();
    const char* vs = fullScreenVertexSource();
    if (gpu::failed(device_->createVertexShader(vs, std::strlen(vs), vertexShader_.put()))) {
        os::print("ERROR: post effects: full-screen program does not compile: %s\n", device_->lastShaderLog().c_str());
        return Result::DeviceError;
    }
    for (size_t i = 0; i < pixelShaders_.size(); ++i) {
        const char* source = pixelSource(static_cast<Pass>(i));
        if (gpu::failed(device_->createPixelShader(source, std::strlen(source), pixelShaders_[i].put()))) {
            os::print("ERROR: post effects: %s program does not compile: %s\n", passName(static_cast<Pass>(i)),
                      device_->lastShaderLog().c_str());
            return Result::DeviceError;
        }
        pixelShaders_[i].get()->setSamplerSlot(kDepthTextureName, kDepthSamplerSlot);
    }
    gpu::SamplerDesc linear;
    gpu::SamplerDesc point;
    point.filter = gpu::filter::MinMagMipPoint;
    gpu::DepthStencilDesc depth;
    depth.depthEnable = false;
    depth.depthWriteMask = gpu::DepthWriteMask::Zero;
    gpu::RasterizerDesc rasterizer;
    rasterizer.cullMode = gpu::CullMode::None;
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
    if (!luminance_.create(device_, 1, 1, gpu::format::R32_FLOAT)) return false;
    if (has(feature::Feedback))
        for (auto& t : history_)
            if (!t.create(device_, w, h, kHdrFormat)) return false;
    if (has(feature::DepthSource) && !focus_.create(device_, w, h, kHdrFormat)) return false;
    // Glare buffers: a quarter (half at high precision) of the width the glare is made for.
    const uint32_t glareBase = options_.glareWidth > 0 ? std::min<uint32_t>(uint32_t(options_.glareWidth), w) : w;
    const uint32_t divisor = has(feature::GlareHigh) ? 2 : 4;
    const uint32_t bw = std::max<uint32_t>(glareBase / divisor, 1);
    const uint32_t bh = std::max<uint32_t>(uint32_t(std::lround(double(h) * bw / w)), 1);
    if (has(feature::AnyGlare))
        for (auto& t : bloom_)
            if (!t.create(device_, bw, bh, kHdrFormat)) return false;
    if (has(feature::GodRays) && !rays_.create(device_, std::max(w / 4, 1u), std::max(h / 4, 1u), kHdrFormat))
        return false;
    return true;
}

Result EffectContext::setColorSource(const Source& source) {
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
    depthInfo_.view = nullptr;
    return Result::Ok;
}

void EffectContext::clearSources() {
    colour_ = {};
    depth_ = {};
}

void EffectContext::setParticles(int32_t count, const float* records) {
    particles_ = records ? std::clamp(count, 0, options_.particleCount) : 0;
    settings_.heatShimmer.particleCount = particles_;
}

FrameConstants EffectContext::frameConstants(bool bloomOn, bool raysOn, bool depthOn) const {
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
        // Untouched copy: unit exposure, clamp, no encoding.
        put(f.tone, 1, 0, 0, -3.402823e38f);
        return f;
    }

    const ToneMappingSettings& t = s.toneMapping;
    const float factor = t.mappingFactor > 0 ? t.mappingFactor : 1;
    put(f.tone, t.exposure * factor, t.gamma > 0 ? 1 / t.gamma : 0, curveIndex(t.curve), t.lowerLimit);
    // A scale of 0 (a value a set left out) would show one texel: take the whole source instead.
    put(f.sourceArea, t.scaleX != 0 ? t.scaleX : 1, t.scaleY != 0 ? t.scaleY : 1, t.offsetX, t.offsetY);

    const ColorMatrix m = ColorMatrix::fromAdjustments(s.colour);
    std::memcpy(f.colourR, m.rows[0].data(), sizeof(f.colourR));
    std::memcpy(f.colourG, m.rows[1].data(), sizeof(f.colourG));
    std::memcpy(f.colourB, m.rows[2].data(), sizeof(f.colourB));

    const CameraSettings& cam = s.camera;
    const float tanHalfDiagonal = usableFov(cam.fieldOfView) ? std::tan(cam.fieldOfView / 2) * std::sqrt(aspect * aspect + 1) : 0;
    put(f.vignette, std::clamp(s.vignetting.strength, 0.0f, 1.0f), std::clamp(s.vignetting.fovDependence, 0.0f, 1.0f),
        tanHalfDiagonal, aspect);

    const bool lensEffects = has(feature::LensEffects);
    const LensDistortionSettings& lens = s.lensDistortion;
    put(f.lens, lensEffects && lens.enabled ? 1 : 0, std::clamp(lens.roundness, -0.9f, 4.0f), std::max(lens.smoothness, 0.0f));
    const ChromaticAberrationSettings& ca = s.chromaticAberration;
    put(f.chroma, lensEffects && ca.enabled ? 1 : 0, float(std::clamp(ca.samples, 3, 16)));
    put(f.chromaSpread, ca.lateral[0], ca.lateral[1], ca.uniform[0], ca.uniform[1]);

    const GlareSettings& g = s.glare;
    const GlareShape shape = g.customShape ? g.custom : glarePreset(g.shape);
    put(f.bloom, bloomOn ? 1 : 0, g.luminance * shape.luminance * shape.bloomLuminance,
        options_.ghost && shape.ghostLuminance > 0 ? 1 : 0, g.ghostConcentricDistortion * shape.ghostDistortion);
    put(f.bright, g.threshold, g.brightPass != 0 ? 1 : 0, g.bloomLuminanceGamma, g.brightPassScale);

    const GodRaySettings& r = s.godRays;
    put(f.rays, raysOn ? 1 : 0, std::clamp(r.length, 0.0f, 1.0f), std::max(r.angleAttenuation, 0.0f),
        r.depthMaskThreshold);
    put(f.raysColour, r.colour[0] * r.colour[3], r.colour[1] * r.colour[3], r.colour[2] * r.colour[3]);
    put(f.raysSun, r.sunX, r.sunY, std::clamp(r.noiseMask, 0.0f, 1.0f), std::max(r.noiseFrequency, 0.0f));
    put(f.ring, r.ringStrength, r.ringRadius, r.ringAttenuation, r.ringSpectrumOrder);
    put(f.ringColour, r.ringColour[0], r.ringColour[1], r.ringColour[2], r.ringColour[3]);

    put(f.depthInfo, depthOn ? 1 : 0, depthInfo_.scale, depthInfo_.bias);
    const float nearPlane = cam.nearPlane > 0 ? cam.nearPlane : 0.1f;
    const float farPlane = cam.farPlane > nearPlane ? cam.farPlane : nearPlane * 1000;
    put(f.camera, nearPlane, farPlane);

    // Thin lens: focal length from the sensor and the field of view, aperture from the f-number;
    // the circle of confusion on the sensor, in pixels of the output height.
    const DepthOfFieldSettings& d = s.depthOfField;
    const float fov = usableFov(cam.fieldOfView)        ? cam.fieldOfView
                      : usableFov(d.baseFieldOfView * kPi / 180) ? d.baseFieldOfView * kPi / 180
                                                                 : kPi / 4;
    const float sensor = (d.sensorHeight > 0 ? d.sensorHeight : 24) / 1000;
    const float focal = sensor / (2 * std::tan(fov / 2));
    const float aperture = focal / std::max(d.fNumber, 0.5f);
    const float focus = std::max(d.focusDistance, 2 * focal);
    const float blurScale = aperture * focal / (focus - focal) / sensor * float(options_.height);
    const float largest = std::clamp(4.0f * float(std::max(d.frontLevels, d.backLevels)), 4.0f, 16.0f);
    put(f.dof, focus, blurScale, largest, float(8 + 4 * options_.dofQuality));

    const FeedbackSettings& fb = s.feedback;
    float previous = std::max(fb.weight, 0.0f);
    if (fb.time > 0 && cam.frameTime > 0) previous *= std::exp(-cam.frameTime / fb.time);
    put(f.feedback, historyValid_ ? previous : 0, fb.aspectRatio > 0 ? fb.aspectRatio : 1, std::max(fb.currentWeight, 0.0f));
    return f;
}

void EffectContext::draw(Pass pass, const RenderTexture* into, gpu::RenderTargetView* output, uint32_t width,
                         uint32_t height, std::array<gpu::ShaderResourceView*, 4> inputs, bool inputIsSource,
                         float stepX, float stepY) {
    gpu::Context* c = options_.context;
    gpu::RenderTargetView* target = into ? into->target() : output;
    PassConstants p;
    put(p.target, 1.0f / float(width), 1.0f / float(height), float(width), float(height));
    put(p.step, stepX, stepY, inputIsSource ? 1 : 0);
    c->updateSubresource(passBuffer_.get(), 0, &p, 0, 0);
    c->setRenderTargets(1, &target, nullptr);
    const gpu::Viewport viewport{0, 0, float(width), float(height), 0, 1};
    c->setViewports(1, &viewport);
    c->setPixelShader(pixelShaders_[static_cast<size_t>(pass)].get());
    c->setPixelShaderResources(0, kPassTextureSlots, inputs.data());
    c->draw(3, 0);
    lastPasses_[static_cast<size_t>(pass)] = true;
}

float EffectContext::measureLuminance(gpu::ShaderResourceView* scene, bool sceneIsSource) {
    draw(Pass::Luminance, &luminance_, nullptr, 1, 1, {scene, nullptr, nullptr, nullptr}, sceneIsSource);
    std::vector<uint8_t> bytes;
    uint32_t pitch = 0;
    float value = 0;
    if (gpu::succeeded(options_.context->readSubresource(luminance_.texture(), 0, bytes, pitch)) &&
        bytes.size() >= sizeof(float))
        std::memcpy(&value, bytes.data(), sizeof(float));
    return value;
}

Result EffectContext::apply() {
    lastPasses_.fill(false);
    if (!initialized_) return Result::NotInitialized;
    gpu::Context* c = options_.context;
    if (!colour_) {
        const float black[4] = {0, 0, 0, 1};
        c->clearRenderTargetView(options_.output, black);
        return Result::MissingSource;
    }
    PipelineState saved(c);
    c->setInputLayout(nullptr);
    c->setPrimitiveTopology(gpu::PrimitiveTopology::TriangleList);
    c->setVertexShader(vertexShader_.get());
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
    const bool bloomOn = enabled_ && has(feature::AnyGlare) && s.glare.shape != 0 &&
                         s.glare.luminance * shape.luminance * shape.bloomLuminance > 0;
    const bool raysOn = enabled_ && s.godRays.enabled && has(feature::GodRays);

    const FrameConstants frame = frameConstants(bloomOn, raysOn, depthOn);
    c->updateSubresource(frameBuffer_.get(), 0, &frame, 0, 0);

    const uint32_t w = options_.width, h = options_.height;
    gpu::ShaderResourceView* scene = colour_.get();
    gpu::ShaderResourceView* depth = depthOn ? depth_.get() : nullptr;
    bool sceneIsSource = true;

    if (feedbackOn) {
        RenderTexture& next = history_[historyIndex_];
        RenderTexture& previous = history_[1 - historyIndex_];
        draw(Pass::Feedback, &next, nullptr, w, h, {scene, nullptr, previous.view(), nullptr}, true);
        scene = next.view();
        sceneIsSource = false;
        historyIndex_ = 1 - historyIndex_;
        historyValid_ = true;
    } else {
        historyValid_ = false;
    }
    if (focusOn) {
        draw(Pass::DepthOfField, &focus_, nullptr, w, h, {scene, depth, nullptr, nullptr}, sceneIsSource);
        scene = focus_.view();
        sceneIsSource = false;
    }
    if (enabled_ && s.autoExposure.enabled)
        adaptation_.update(measureLuminance(scene, sceneIsSource), s.camera.frameTime, s.autoExposure);
    if (bloomOn) {
        RenderTexture& a = bloom_[0];
        RenderTexture& b = bloom_[1];
        draw(Pass::BrightPass, &a, nullptr, a.width(), a.height(), {scene, nullptr, nullptr, nullptr}, sceneIsSource);
        const float radius = std::max(s.glare.bloomRadiusScale, 0.0f) * (1 + std::max(options_.glareBlur, 0.0f));
        const float stretchX = s.glare.anamorphic && has(feature::Anamorphic) ? 4.0f : 1.0f;
        const float stretchY = stretchX > 1 ? 0.25f : 1.0f;
        const int iterations = 1 + options_.glareQuality / 2;
        for (int i = 0; i < iterations; ++i) {
            draw(Pass::Blur, &b, nullptr, b.width(), b.height(), {a.view(), nullptr, nullptr, nullptr}, false,
                 radius * stretchX / float(a.width()), 0);
            draw(Pass::Blur, &a, nullptr, a.width(), a.height(), {b.view(), nullptr, nullptr, nullptr}, false, 0,
                 radius * stretchY / float(a.height()));
        }
    }
    if (raysOn)
        draw(Pass::GodRays, &rays_, nullptr, rays_.width(), rays_.height(), {scene, depth, nullptr, nullptr},
             sceneIsSource);
    draw(Pass::Composite, nullptr, options_.output, w, h,
         {scene, nullptr, bloomOn ? bloom_[0].view() : nullptr, raysOn ? rays_.view() : nullptr}, sceneIsSource);
    return Result::Ok;
}

}  // namespace pfx
