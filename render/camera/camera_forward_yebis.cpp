/*
 * Runs the forward camera's frame through an external post-processing kit. The constructor reads
 * the video settings and loads the default parameter set; through setPPSet this builds the
 * window-sized targets and a fresh global kit context. Each frame, renderFrame clears and fills
 * the scene target, resolves a multisampled scene's colour (and its depth when the kit reads it),
 * and has the kit write into the output the context was made with: the FXAA target or the back
 * buffer. FXAA then draws to the back buffer. The context is one global, released before a
 * swap-chain resize, on resize and on destruction.
 */
#include "render/camera/camera_forward_yebis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/critical_error.h"
#include "core/setting_clamp.h"
#include "core/user_report.h"
#include "platform/os/print.h"
#include "platform/postfx/effect_context.h"
#include "render/camera/post_process_set.h"
#include "render/device/vrx_device.h"
#include "render/device/vrx_render_target.h"
#include "render/device/vrx_states.h"
#include "render/device/vrx_texture.h"
#include "render/gl_renderer.h"
#include "render/gpu_profiler.h"
#include "render/graphics_manager.h"
#include "render/render_target.h"
#include "render/shader.h"

// Created only by instantiateContext and null after releasePostEffectsContext; applyPostProcessing
// does nothing while it is null.
std::unique_ptr<pfx::EffectContext> g_pPfxContext;

namespace {

// Texture slot of the FXAA input. It is unbound before each frame's scene clear, because the kit
// writes into that same target again.
constexpr int32_t kFxaaSlot = 5;
// FXAA's taps fall between texels and must be filtered: the linear clamp sampler, which the
// manager binds nowhere, on a sampler slot of its own (txInput's in tzFXAA_meta.ini).
constexpr int32_t kLinearClampSampler = 6;
// Same value as kLinearClampSampler, but a different role: this is the shader's slot, that is the
// index into the manager's samplers.
constexpr int32_t kFxaaSamplerSlot = 6;
// Slot where the multisampled scene depth is read by the depth resolve shader.
constexpr int32_t kSceneDepthSlot = 1;
// Close to the most negative finite float; passed as the tone mapping's lower limit.
constexpr float kLowestFloat = -3.402823e38f;
// Tone curve sent whenever the set's toneMapping.hdr is not 1.
constexpr int32_t kPlainToneFunction = 0x30002;
// Used to turn the set's hue from degrees into radians.
constexpr float kPi = 3.14159265f;
// The video settings' post-processing levels go from 0 (off) to 5 (the kit's best quality).
constexpr int32_t kTopLevel = 5;

// Identity of the pre-resize listener, which belongs to no camera.
constexpr char kPreResizeOwner = 0;

// Whether the kit draws depth of field and god rays this frame; both read the scene depth.
bool drawsDepthOfField(const PostProcessParams& p) { return p.dofEnabled && p.dofManual; }
// sunVisible is recomputed each frame by prepareCameraData, so this can change from frame to
// frame.
bool drawsGodRays(const PostProcessParams& p) { return p.godRaysOn && p.sunVisible; }

// The kit cannot go on: the user who sees the window vanish learns why, and so does the log.
[[noreturn]] void exitWith(const std::string& reason) {
    reportToUser(reason, ReportDialog::Show);
    // Shows the reason in a dialog, then ends the process with status 1.
    std::exit(1);
}

// Copies the 16 floats in storage order, without transposing.
std::array<float, 16> asArray(const mat44f& m) {
    std::array<float, 16> a{};
    std::copy(std::begin(m.m), std::end(m.m), a.begin());
    return a;
}

// Widens the sizes to unsigned and casts the format to the kit's format type.
pfx::Source sourceOf(const vrxTexture& t) {
    return {t.view, static_cast<uint32_t>(t.width), static_cast<uint32_t>(t.height), static_cast<gpu::Format>(t.format)};
}

// owned = 0 marks the view as borrowed from the target. A null target yields the texture as
// default-constructed.
vrxTexture borrowedTexture(const vrxRenderTarget* target) {
    vrxTexture t;
    if (!target) return t;
    t.view = target->shaderView;
    t.format = target->format;
    t.width = target->width;
    t.height = target->height;
    t.owned = 0;
    return t;
}

// The kit's preset for the shape, with the set's factors and replacements.
pfx::GlareShape customGlareShape(const PostProcessParams::Glare& g) {
    // Starts from the kit's preset for g.shape. Most fields are multiplied, so a factor of 1 keeps
    // the preset (starLength 2 times 1.5 gives 3). The base level, streak count and after-image
    // values replace the preset, and the flags come from > 0 or != 0.
    pfx::GlareShape s = pfx::EffectContext::glarePreset(g.shape);
    s.luminance *= g.shapeLuminance;
    s.bloomLuminance *= g.shapeBloomLuminance;
    s.bloomDispersion *= g.shapeBloomDispersion;
    s.bloomDispersionBaseLevel = g.shapeBloomDispersionBaseLevel;
    s.ghostLuminance *= g.shapeGhostLuminance;
    s.ghostHaloLuminance *= g.shapeGhostHaloLuminance;
    s.ghostDistortion *= g.shapeGhostDistortion;
    s.ghostSharpness = g.shapeGhostSharpeness > 0;
    s.starLuminance *= g.shapeStarLuminance;
    s.streaks = g.shapeStarStreaksNumber;
    s.starLength *= g.shapeStarLength;
    s.starSecondaryLength *= g.shapeStarSecondaryLength;
    s.starRotation = g.shapeStarRotation != 0;
    s.starInclinationAngle *= g.shapeStarInclinationAngle;
    s.starDispersion *= g.shapeStarDispersion;
    s.forceStarDispersion = g.shapeStarForceDispersion != 0;
    s.afterImageLuminance = g.shapeAfterImageLuminance;
    s.afterImageLength = g.shapeAfterImageLength;
    return s;
}

}  // namespace

// Safe to call repeatedly: it returns at once when there is no context. Otherwise it
// uninitializes, releases the device resources, then destroys the context, in that order.
void releasePostEffectsContext() {
    if (!g_pPfxContext) return;
    g_pPfxContext->uninitialize();
    g_pPfxContext->releaseDeviceResources();
    g_pPfxContext.reset();
}

// The size and FXAA flag are read even when post-processing is off. In that case the constructor
// stops early, with no targets, no context and no listener, and renderFrame falls back to the base
// frame.
CameraForwardYebis::CameraForwardYebis(const std::wstring& name_, GraphicsManager* graphics_, bool motionBlur_)
    : CameraForward(name_, graphics_, motionBlur_) {
    const GraphicsSettings& video = graphics->settings;
    width = video.width;
    height = video.height;
    fxaaEnabled = video.fxaa;
    if (!video.postProcessEnabled) return;

    depthResolveShader = graphics->getShader(L"tzMSDepthResolve");
    params.dofOn = video.dof != 0;
    // Each level is clamped into 0..kTopLevel, with the settings file, section and key passed
    // along.
    params.dofLevel = clampSetting(video.sourceFile, L"POST_PROCESS", L"DOF", video.dof, 0, kTopLevel);
    params.glareOn = video.glare != 0;
    params.glareLevel = clampSetting(video.sourceFile, L"POST_PROCESS", L"GLARE", video.glare, 0, kTopLevel);
    qualityLevel = clampSetting(video.sourceFile, L"POST_PROCESS", L"QUALITY", video.quality, 0, kTopLevel);
    params.godRaysOn = video.raysOfGod;
    params.heatShimmerOn = video.heatShimmer;
    params.heatEmitterCount = 0;
    // Made before setPPSet, so that getOutputTarget already returns it when the context is
    // created.
    if (fxaaEnabled) {
        fxaaTarget = std::make_unique<RenderTarget>(graphics, RenderTarget::kRgba8, width, height, true, false);
        fxaaShader = graphics->getShader(L"tzFXAA");
    }
    // The kit holds the back buffer: let go of it before the swap chain is resized. Uses nothing
    // of the camera, so it may outlive it.
    graphics->preResizeListeners.addListener(&kPreResizeOwner, [](const OnWindowResizeEvent&) { releasePostEffectsContext(); });
    // setPPSet returns false both when the name is already setName and when the load fails; either
    // way a critical error is raised. On success the targets and the kit context exist.
    if (!setPPSet(L"default")) {
        raiseCriticalError(criticalErrorReason(
            L"Error, cannot initialize Post Processing, system/cfg/ppfilters/default.ini not found"));
    }
}

CameraForwardYebis::~CameraForwardYebis() {
    // The base target pointer must not outlive the scene target it may point at. resolveTarget is
    // cleared because it aliases either the scene target or ownedResolveTarget.
    if (target == sceneTarget.get()) target = nullptr;
    fxaaTarget.reset();
    depthResolveTarget.reset();
    ownedResolveTarget.reset();
    resolveTarget = nullptr;
    sceneTarget.reset();
    // Releases the shared context last, once nothing here refers to the targets it was given.
    releasePostEffectsContext();
}

// Any sample count but 1, including 0, counts as multisampled.
bool CameraForwardYebis::multisampled() const { return graphics->settings.aaSamples != 1; }

bool CameraForwardYebis::setPPSet(const std::wstring& name_) {
    // An unchanged name does no work. A failed load leaves the targets, the context and setName as
    // they were.
    if (name_ == setName) {
        os::print("Requested set is the same already in use, no actions\n");
        return false;
    }
    if (!loadPPSet(name_)) {
        os::print("ERROR: Couldn't load requested PP set\n");
        return false;
    }
    // Rebuilds the targets and the context before recording the name, so setName only ever names a
    // set that has been applied.
    rebuildTargets();
    setName = name_;
    return true;
}

bool CameraForwardYebis::loadPPSet(const std::wstring& name_) {
    // Fills params, brightness and saturation from the named set.
    return loadPostProcessSet(name_, params, &brightness, &saturation);
}

vrxRenderTarget* CameraForwardYebis::getOutputTarget() {
    // The kit writes into the FXAA target when there is one, and otherwise straight into the back
    // buffer.
    return fxaaTarget ? fxaaTarget->color : vrxGetBackBuffer();
}

// Called after each rebuild and at the start of each frame. Colour comes from the single-sampled
// resolve target. Depth comes from the scene's own depth when single-sampled, or from the R32F
// target that scenePass fills when multisampled.
void CameraForwardYebis::setKitSources() {
    params.colorSource = borrowedTexture(resolveTarget ? resolveTarget->color : nullptr);
    if (!multisampled())
        params.depthSource = borrowedTexture(sceneTarget ? sceneTarget->depth : nullptr);
    else
        params.depthSource = borrowedTexture(depthResolveTarget ? depthResolveTarget->color : nullptr);
    params.outputTarget = getOutputTarget();
}

void CameraForwardYebis::rebuildTargets() {
    // The base pointer and the aliasing resolveTarget are dropped before the targets they may
    // point at are freed.
    if (target == sceneTarget.get()) target = nullptr;
    depthResolveTarget.reset();
    ownedResolveTarget.reset();
    resolveTarget = nullptr;
    sceneTarget.reset();
    // Multisampled scenes get a separate resolve target and an R32F depth copy. Single-sampled
    // scenes are read by the kit in place, so resolveTarget aliases sceneTarget.
    if (multisampled()) {
        sceneTarget = std::make_unique<RenderTarget>(graphics, RenderTarget::kRgba16FMultisampled, width, height, true, true);
        ownedResolveTarget = std::make_unique<RenderTarget>(graphics, RenderTarget::kRgba16F, width, height, true, false);
        resolveTarget = ownedResolveTarget.get();
        depthResolveTarget = std::make_unique<RenderTarget>(graphics, RenderTarget::kR32F, width, height, true, false);
    } else {
        sceneTarget = std::make_unique<RenderTarget>(graphics, RenderTarget::kRgba16F, width, height, true, true);
        resolveTarget = sceneTarget.get();
    }
    setKitSources();
    // Quality level 3 at width 1920 gives 0.6 x 1920 = 1152. Level 0 gives 0, which falls back to
    // the smaller of the width and 640.
    params.glareQualityWidth = static_cast<int32_t>(static_cast<float>(qualityLevel) * 0.2f *
                                                    static_cast<float>(width));
    if (params.glareQualityWidth == 0) params.glareQualityWidth = std::min(width, 640);
    // Must come after setKitSources, since the context's features and output depend on the sources
    // and output set there.
    instantiateContext();
}

// Always starts from a fresh context: the old one is released first, so the pointer printed here
// is null.
void CameraForwardYebis::instantiateContext() {
    releasePostEffectsContext();
    os::print("RE-INSTANTIATE g_pPfxContext %p\n", static_cast<void*>(g_pPfxContext.get()));
    g_pPfxContext = pfx::EffectContext::create();

    uint32_t features = pfx::feature::Core;
    // Depth support is requested only when a depth view was set by setKitSources.
    if (params.depthSource.view) features |= pfx::feature::DepthSource;
    if (params.chromaticAberration.enabled || params.airyDisc.enabled || params.lensDistortion.enabled ||
        params.heatShimmerOn)
        features |= pfx::feature::LensEffects;
    if (params.godRaysOn) features |= pfx::feature::GodRays;
    if (params.feedback.enabled) features |= pfx::feature::Feedback;
    if (params.glareOn) {
        if (params.glare.anamorphic) features |= pfx::feature::Anamorphic;
        // Precision 1 means medium and 2 means high; any other value means low.
        features |= params.glare.precision == 1   ? pfx::feature::GlareMedium
                    : params.glare.precision == 2 ? pfx::feature::GlareHigh
                                                  : pfx::feature::GlareLow;
    }

    int32_t particles = 0;
    // The particle set is recreated with each context, and its count is fixed into the options.
    heatShimmerParticles.reset();
    if (params.heatShimmerOn) {
        heatShimmerParticles = std::make_unique<HeatShimmerParticles>(params);
        particles = heatShimmerParticles->particleCount();
        os::print("Numbersofparticles: %d\n", particles);
    }

    vrxRenderTarget* output = getOutputTarget();
    pfx::ContextOptions options;
    options.context = vrxState().context;
    options.output = output ? output->colorView : nullptr;
    options.width = static_cast<uint32_t>(std::max(width, 0));
    options.height = static_cast<uint32_t>(std::max(height, 0));
    options.features = features;
    // Scales the 0 to 5 level into the kit's range. With a kit maximum of at least 5, level 3
    // gives 5 x 3 x 0.2 = 3. A smaller maximum scales the levels down, and the result is
    // truncated.
    options.glareQuality = static_cast<int32_t>(std::min(pfx::kMaxGlareQuality, kTopLevel) * params.glareLevel * 0.2f);
    options.dofQuality = static_cast<int32_t>(std::min(pfx::kMaxDofQuality, kTopLevel) * params.dofLevel * 0.2f);
    options.ghost = params.glare.ghost != 0;
    options.afterImage = params.glare.afterImage != 0;
    options.apertureShape = params.dof.apertureShape;
    options.glareBlur = params.glare.blur;
    options.glareWidth = params.glareQualityWidth;
    options.particleCount = particles;
    const bool initialized = !pfx::failed(g_pPfxContext->initialize(options));
    if (!initialized) os::print("g_pPfxContext->Initialize failed\n");

    g_pPfxContext->setEnabled(true);
    g_pPfxContext->setVignetting({params.vignetting.strength, params.vignetting.fovDependence});
    pfx::AiryDiscSettings airy;
    airy.enabled = params.airyDisc.enabled != 0;
    if (airy.enabled) {
        // Wavelength from nanometres to metres: 550 becomes 5.5e-7.
        airy.wavelength = params.airyDisc.wavelength * 1e-9f;
        airy.dispersion = params.airyDisc.dispersionEnabled != 0;
    }
    g_pPfxContext->setAiryDisc(airy);
    // A failed initialize ends the program here, after the settings above have been passed.
    if (!initialized) exitWith("ERROR: FAILED initializing  g_pPfxContext\n");
}

void CameraForwardYebis::renderFrame(Node* blurred, Node* unblurred, Node* root, float dt) {
    if (!graphics->settings.postProcessEnabled) {
        // Without post-processing the base frame draws straight to its own outputs.
        CameraForward::renderFrame(blurred, unblurred, root, dt);
        return;
    }
    targetIndex = 0;
    setKitSources();
    shadowMapPass(root, dt);
    graphics->profiler->mark(L"SHADOW_MAP");
    if (blurred) cubeMapRenderer.render(cubeMap.get(), blurred, this);
    // prepareCameraData clears the scene target, so it must run after the shadow and cube map
    // passes and before scenePass.
    prepareCameraData(dt);
    for (auto& listener : frameListeners) listener(true);
    scenePass(blurred, unblurred, root, dt);
    bindBackBuffer();
    // Without an FXAA target the kit has already written the back buffer, and nothing is left to
    // draw.
    if (fxaaTarget) {
        graphics->setTextureFromTarget(kFxaaSlot, fxaaTarget.get());
        // FXAA's taps need the manager's linear clamp sampler bound to the shader's slot.
        vrxSetSampler(graphics->samplers[kLinearClampSampler], kFxaaSamplerSlot);
        graphics->renderer->drawFullScreenQuad(fxaaShader);
        graphics->unbindTexture(kFxaaSlot);
    }
}

void CameraForwardYebis::prepareCameraData(float dt) {
    params.frameTime = dt;
    params.nearPlane = nearPlane;
    // The far plane is clamped to 1..1000 for the kit only; the default 5000 becomes 1000.
    params.farPlane = std::clamp(farPlane, 1.0f, 1000.0f);
    params.fov = fov * kDegToRad;
    params.dofManual = dofFactor != 0;
    params.dofEnabled = params.dofOn;
    params.focusDistance = dofFocus;
    params.chromaticAberrationOn = chromaticAberration;
    params.color.brightness = brightness;
    // The set's saturation is scaled by the current lighting value.
    params.color.saturation = graphics->lighting.lightingValueC * saturation;

    const LightingParams& light = graphics->lighting;
    const vec3f L = light.lightDirection;
    if (params.godRays.useSunLight) {
        // t goes from 0 with the light straight down (L.y = -1, the high colour) to 1 at or above
        // the horizon (the low colour). With L.y = -0.5 and angleGamma 2, t = 0.25.
        const float t = std::pow(1 - std::clamp(-L.y, 0.0f, 1.0f), light.angleGamma);
        const vec3f c = normalizeSafe(light.sunHigh + (light.sunLow - light.sunHigh) * t);
        params.godRays.color = vec4f(c.x, c.y, c.z, 1);
    }

    const mat44f world = getWorldMatrix();
    params.cameraTransform = world;
    params.viewMatrix = getViewMatrix();

    // The camera looks along minus row 2 and the sun lies toward minus L, so a positive dot means
    // the sun is in front.
    if (dot(row(world, 2), L) > 0) {
        // The sun ahead: its direction in the camera's frame, projected.
        const mat44f turn = lookAtRH(vec3f(0, 0, 0), row(world, 2) * -1.0f, row(world, 1));
        // Rotation only, with no position: a sun 1000 units away along minus L, seen from the
        // camera's orientation.
        const vec3f s = transformPoint(L * -1000.0f, turn);
        const mat44f p = getProjectionMatrix();
        float clip[4];
        for (int c = 0; c < 4; ++c) clip[c] = s.x * p(0, c) + s.y * p(1, c) + s.z * p(2, c) + p(3, c);
        // A w of 0 would divide by zero, so 1 is used instead.
        const float w = clip[3] != 0 ? clip[3] : 1;
        // From clip space to 0..1 screen coordinates with y downward. The centre of the view gives
        // (0.5, 0.5), and the top edge (y = 1) gives 0.
        sunScreenPosition = vec3f((clip[0] / w + 1) * 0.5f, 1 - (clip[1] / w + 1) * 0.5f, clip[2] / w);
        params.sunScreenPosition = vec2f(sunScreenPosition.x, sunScreenPosition.y);
        params.sunVisible = true;
    } else {
        params.sunVisible = false;
    }

    graphics->unbindTexture(kFxaaSlot);
    const float transparent[4] = {0, 0, 0, 0};
    if (sceneTarget) {
        // Colour goes to transparent black and depth to 1; a missing attachment is skipped.
        if (sceneTarget->color) vrxClearTarget(sceneTarget->color, transparent, 1.0f);
        if (sceneTarget->depth) vrxClearTarget(sceneTarget->depth, transparent, 1.0f);
    }
    graphics->setDepthMode(0);
}

void CameraForwardYebis::scenePass(Node* blurred, Node* unblurred, Node* root, float dt) {
    bindSceneTarget();
    graphics->setViewport(0, 0, width, height);
    graphics->beginCapture();
    // The base passes draw into the scene target, because that is what target names here.
    target = sceneTarget.get();
    if (motionBlur && blurPermitted) renderBlurred(blurred, unblurred, root, dt);
    else renderPass(root, dt);
    graphics->endCapture();

    if (multisampled() && sceneTarget && resolveTarget && depthResolveTarget) {
        // The kit reads colour from the single-sampled copy, so the multisampled scene is resolved
        // into it.
        vrxState().context->resolveSubresource(resolveTarget->color->texture, 0, sceneTarget->color->texture, 0,
                                               gpu::format::R16G16B16A16_FLOAT);
    }
    // Depth is not resolved in hardware: a shader writes it into the R32F target, and only on
    // frames when depth of field or god rays read it.
    if (multisampled() && sceneTarget && depthResolveTarget && kitReadsDepth()) {
        graphics->setBlendMode(0);
        // Only the R32F colour target is bound, with no depth buffer.
        vrxSetRenderTargets(depthResolveTarget->color, nullptr);
        graphics->setDepthTextureFromTarget(kSceneDepthSlot, sceneTarget.get());
        graphics->setViewport(0, 0, width, height);
        graphics->renderer->drawFullScreenQuad(depthResolveShader);
        graphics->unbindTexture(kSceneDepthSlot);
    }
    applyPostProcessing();
    graphics->profiler->mark(L"YEBIS");
}

// True when manual depth of field is on, or when god rays are on and the sun is ahead.
bool CameraForwardYebis::kitReadsDepth() const { return drawsDepthOfField(params) || drawsGodRays(params); }

void CameraForwardYebis::applyPostProcessing() {
    if (!g_pPfxContext) return;
    // The colour source is passed every frame; any kit call that fails ends the program.
    if (pfx::failed(g_pPfxContext->setColorSource(sourceOf(params.colorSource))))
        exitWith("ERROR: FAILED g_pPfxContext->SetEffectSource(renderTarget\n");
    if (params.depthSource.view) {
        pfx::DepthSource depth;
        static_cast<pfx::Source&>(depth) = sourceOf(params.depthSource);
        // Depth is passed through unchanged, with scale 1 and bias 0.
        depth.scale = 1.0f;
        depth.bias = 0.0f;
        if (pfx::failed(g_pPfxContext->setDepthSource(depth))) {
            char line[128];
            // The message names the depth view and is cut short at 127 characters.
            std::snprintf(line, sizeof line,
                          "ERROR: FAILED g_pPfxContext->SetDepthFactorSource(renderTarget) pointer is : %p\n",
                          static_cast<const void*>(params.depthSource.view));
            exitWith(line);
        }
    }
    pushParameters();
    if (pfx::failed(g_pPfxContext->apply())) exitWith("ERROR: FAILED ApplyEffects()\n");
}

void CameraForwardYebis::pushParameters() {
    pfx::EffectContext& kit = *g_pPfxContext;
    const PostProcessParams& p = params;

    pfx::CameraSettings camera;
    camera.nearPlane = p.nearPlane;
    camera.farPlane = p.farPlane;
    camera.fieldOfView = p.fov;
    camera.frameTime = p.frameTime;
    camera.timeScale = 1.0f;
    camera.transform = asArray(p.cameraTransform);
    camera.view = asArray(p.viewMatrix);
    kit.setCamera(camera);

    pfx::AutoExposureSettings exposure;
    exposure.enabled = p.autoExposure.enabled != 0;
    // Starts from the set's fixed exposure. With auto-exposure on, it is replaced by the kit's
    // adapted value, and either way it feeds the tone mapping below.
    currentExposure = p.toneMapping.exposure;
    if (exposure.enabled) {
        currentExposure = kit.adaptedExposure();
        exposure.delay = p.autoExposure.delay;
        exposure.minExposure = setExposureRange ? p.autoExposure.min : 0;
        // Without setExposureRange the range is 0 to 10, whatever the set says.
        exposure.maxExposure = setExposureRange ? p.autoExposure.max : 10;
        // With exposureFactor 40, a set target of 0.5 and a manager exposure of 1, the target is
        // 40 / 30 x 0.5 = 0.67.
        exposure.target = exposureFactor * (1.0f / 30.0f) * p.autoExposure.target * graphics->exposure;
        exposure.glareInfluence = p.autoExposure.influencedByGlare;
    }
    kit.setAutoExposure(exposure);

    pfx::ToneMappingSettings tone;
    tone.exposure = currentExposure;
    tone.gamma = p.toneMapping.gamma;
    tone.curve = p.toneMapping.hdr == 1 ? p.toneMapping.function : kPlainToneFunction;
    tone.mappingFactor = p.toneMapping.mappingFactor;
    tone.lowerLimit = kLowestFloat;
    tone.scaleX = p.toneMapping.scaleWidth;
    tone.scaleY = p.toneMapping.scaleHeight;
    tone.offsetX = p.toneMapping.offsetX;
    tone.offsetY = p.toneMapping.offsetY;
    kit.setToneMapping(tone);

    // Groups whose outer flag is off do not call their setter at all this frame.
    if (p.heatShimmerOn) {
        pfx::HeatShimmerSettings shimmer;
        shimmer.enabled = p.heatShimmerSection;
        if (shimmer.enabled) {
            shimmer.radius = p.heatShimmer.particleRadius;
            shimmer.strength = p.heatShimmer.particleShimmer;
            shimmer.coordScale = p.heatShimmer.particleCoord;
            shimmer.octaves = static_cast<int32_t>(p.heatShimmer.particleFractalOctaves);
            shimmer.colour[0] = p.heatShimmer.particleColor.x;
            shimmer.colour[1] = p.heatShimmer.particleColor.y;
            shimmer.colour[2] = p.heatShimmer.particleColor.z;
        }
        kit.setHeatShimmer(shimmer);
        // Particles are uploaded only on frames when advance reports that they changed.
        if (shimmer.enabled && heatShimmerParticles && heatShimmerParticles->advance(p, p.frameTime)) {
            const int32_t written = heatShimmerParticles->writeRecords();
            kit.setParticles(written, heatShimmerParticles->records());
        }
    }

    if (p.dofEnabled) {
        pfx::DepthOfFieldSettings dof;
        // With depth of field on but no manual focus, the kit is told to disable it.
        dof.enabled = drawsDepthOfField(p);
        if (dof.enabled) {
            dof.focusDistance = p.focusDistance;
            dof.fNumber = p.dof.apertureFNumber;
            dof.apertureParameter = p.dof.apertureParameter;
            dof.adaptiveApertureFactor = p.dof.adaptiveApertureFactor;
            dof.baseFieldOfView = p.dof.baseFov;
            dof.sensorHeight = p.dof.imageSensorHeight;
            dof.frontLevels = p.dof.apertureFrontLevelsNumber;
            dof.backLevels = p.dof.apertureBackLevelsNumber;
            dof.backgroundMaskThreshold = p.dof.backgroundMaskThreshold;
            dof.edgeQuality = p.dof.edgeQuality;
        }
        kit.setDepthOfField(dof);
    }

    if (p.godRaysOn) {
        pfx::GodRaySettings rays;
        rays.enabled = drawsGodRays(p);
        if (rays.enabled) {
            const PostProcessParams::GodRays& g = p.godRays;
            rays.sunX = p.sunScreenPosition.x;
            rays.sunY = p.sunScreenPosition.y;
            const float colour[4] = {g.color.x, g.color.y, g.color.z, g.color.w};
            std::copy(std::begin(colour), std::end(colour), rays.colour);
            rays.length = g.length;
            rays.glareRatio = g.glareRatio;
            rays.depthMaskThreshold = g.depthMaskThreshold;
            // The god ray sample count is fixed at 6, whatever the set says.
            rays.samples = 6;
            rays.angleAttenuation = g.angleAttenuation;
            rays.noiseMask = g.noiseMask;
            rays.noiseFrequency = g.noiseFrequency;
            rays.ringStrength = g.diffractionRing;
            rays.ringRadius = g.diffractionRingRadius;
            rays.ringAttenuation = g.diffractionRingAttenuation;
            rays.ringSpectrumOrder = g.diffractionRingSpectrumOrder;
            const vec4f& o = g.diffractionRingOuterColor;
            const float outer[4] = {o.x, o.y, o.z, o.w};
            std::copy(std::begin(outer), std::end(outer), rays.ringColour);
        }
        kit.setGodRays(rays);
    }

    if (p.chromaticAberration.enabled) {
        pfx::ChromaticAberrationSettings ca;
        ca.enabled = p.chromaticAberrationOn;
        if (ca.enabled) {
            ca.samples = p.chromaticAberration.samples;
            ca.lateral[0] = p.chromaticAberration.lateralDispersion.x;
            ca.lateral[1] = p.chromaticAberration.lateralDispersion.y;
            ca.uniform[0] = p.chromaticAberration.uniformDispersion.x;
            ca.uniform[1] = p.chromaticAberration.uniformDispersion.y;
        }
        kit.setChromaticAberration(ca);
    }

    // Set only when either rotation value is nonzero.
    if (p.diaphragm.rotateScale != 0 || p.diaphragm.rotateOffset != 0)
        kit.setDiaphragm({p.diaphragm.rotateScale, p.diaphragm.rotateOffset, p.diaphragm.type});

    pfx::FeedbackSettings feedback;
    feedback.enabled = p.feedback.enabled != 0;
    if (feedback.enabled) {
        feedback.aspectRatio = p.feedback.aspectRatio;
        feedback.weight = p.feedback.weight;
        feedback.currentWeight = p.feedback.currentWeight;
        feedback.time = p.feedback.time;
    }
    kit.setFeedback(feedback);

    pfx::GlareSettings glare;
    if (p.glareOn) {
        const PostProcessParams::Glare& g = p.glare;
        glare.shape = g.shape;
        glare.customShape = g.useCustomShape != 0;
        if (glare.customShape) glare.custom = customGlareShape(g);
        glare.ghostConcentricDistortion = g.ghostConcentricDistortion;
        glare.luminance = g.luminance;
        glare.threshold = g.threshold;
        glare.brightPass = g.brightPass;
        glare.brightPassScale = 1.0f;
        glare.bloomFilterThreshold = g.bloomFilterThreshold;
        glare.bloomRadiusScale = g.bloomGaussianRadiusScale;
        glare.bloomLuminanceGamma = g.bloomLuminanceGamma;
        glare.bloomLevels = g.bloomNumLevels;
        glare.generationRangeScale = g.generationRangeScale;
        glare.starFilterThreshold = g.starFilterThreshold;
        glare.starSoftness = g.starSoftness;
        glare.starLengthFovDependence = g.starLengthFovDependence;
        glare.blur = g.blur;
        glare.anamorphic = g.anamorphic != 0;
    } else {
        // With glare off, only the shape is set, to 0; the rest stays at the settings' defaults.
        glare.shape = 0;
    }
    kit.setGlare(glare);

    pfx::LensDistortionSettings lens;
    lens.enabled = p.lensDistortion.enabled != 0;
    if (lens.enabled) {
        lens.roundness = p.lensDistortion.roundness;
        lens.smoothness = p.lensDistortion.smoothness;
    }
    kit.setLensDistortion(lens);

    // Each adjustment only away from its neutral value.
    kit.resetColorAdjustments();
    pfx::ColorAdjustments colour;
    const PostProcessParams::ColorAdjustments& c = p.color;
    // A hue of 90 degrees becomes pi / 2 radians. A temperature or white balance of 6500 counts as
    // neutral and is not sent.
    if (c.hue != 0) colour.hue = c.hue * kPi / 180;
    if (c.saturation != 1) colour.saturation = c.saturation;
    if (c.brightness != 1) colour.brightness = c.brightness;
    if (c.contrast != 1) colour.contrast = c.contrast;
    if (c.sepia != 0) colour.sepia = c.sepia;
    if (c.colorTemp != 6500) colour.colourTemperature = c.colorTemp;
    if (c.whiteBalance != 6500) colour.whiteBalance = c.whiteBalance;
    kit.setColorAdjustments(colour);
}

void CameraForwardYebis::onResize(const OnWindowResizeEvent& event) {
    // The base call runs first, rebuilding its HDR and blur targets, and it skips 0-sized events.
    CameraForward::onResize(event);
    // A minimised window reports 0 x 0: the targets keep their size until it comes back (a
    // context of 0 x 0 cannot be made, and failing to make one ends the program).
    if (event.width > 0 && event.height > 0) {
        width = event.width;
        height = event.height;
    }
    os::print("CameraForwardYebis::onResize\n");
    // Even when minimised, the context is released and, with post-processing on, rebuilt at the
    // last good size.
    releasePostEffectsContext();
    if (graphics->settings.postProcessEnabled) {
        // The FXAA target is recreated only if one existed, and before rebuildTargets, so the new
        // context writes into it.
        if (fxaaTarget) fxaaTarget = std::make_unique<RenderTarget>(graphics, RenderTarget::kRgba8, width, height, true, false);
        rebuildTargets();
    }
}

void CameraForwardYebis::bindSceneTarget() {
    // Binds the scene's own depth, not the main depth buffer. With post-processing off or no scene
    // target, nothing is bound.
    if (graphics->settings.postProcessEnabled && sceneTarget) vrxSetRenderTargets(sceneTarget->color, sceneTarget->depth);
}

void CameraForwardYebis::bindBackBuffer() {
    // Runs after the kit has drawn. It resets the pipeline, rebinds the manager's samplers and
    // state, then binds the back buffer, with no depth, at the camera's size.
    vrxResetPipeline();
    graphics->bindSamplers();
    graphics->resetState();
    vrxSetRenderTargets(vrxGetBackBuffer(), nullptr);
    vrxSetViewport(0, 0, static_cast<float>(width), static_cast<float>(height));
}
