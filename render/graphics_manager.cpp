/*
 * Drives the device layer for the viewer. The constructor starts the device, falling back once to
 * a windowed desktop-size safe mode, makes the four shared constant buffers and seven samplers,
 * reads colour curves and shadow biases, then creates the texture store, profiler, visibility
 * processor and the default renderer. beginFrame resets the pipeline and the cached state;
 * endFrame marks, presents and lets the profiler count. Setters write matrices and lighting into
 * fixed byte offsets of the constant buffers, and skip device calls when a cached mode, shader or
 * texture already matches.
 */
#include "render/graphics_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/ini_reader.h"
#include "core/setting_clamp.h"
#include "core/user_report.h"
#include "platform/os/print.h"
#include "platform/os/utf8.h"
#include "platform/window/display_modes.h"
#include "platform/window/native_window.h"
#include "render/camera/camera.h"
#include "render/camera/camera_shadow_mapped.h"
#include "render/cube_map.h"
#include "render/device/vrx.h"
#include "render/fitting_side.h"
#include "render/font.h"
#include "render/gl_renderer.h"
#include "render/gpu_profiler.h"
#include "render/index_buffer.h"
#include "render/render_target.h"
#include "render/resource_store.h"
#include "render/scene/node.h"
#include "render/scene/pvs_processor.h"
#include "render/shader.h"
#include "render/vertex_buffer.h"

namespace {

// Smaller shadow maps show nothing of a shadow's shape.
constexpr int32_t kMinShadowMapSize = 16;

mat44f transposed(const mat44f& m) {
    mat44f t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) t(c, r) = m(r, c);
    return t;
}

// A matrix always fills 64 bytes, 16 floats, from offset, and is always transposed first.
void writeMatrix(ConstantBuffer* cb, int32_t offset, const mat44f& m) {
    const mat44f t = transposed(m);
    cb->setData(t.m, offset, 64);
}

void writeFloat(ConstantBuffer* cb, int32_t offset, float v) { cb->setData(&v, offset, 4); }
void writeVec3(ConstantBuffer* cb, int32_t offset, const vec3f& v) {
    const float f[3] = {v.x, v.y, v.z};
    cb->setData(f, offset, 12);
}

// t = 0 gives high and t = 1 gives low; high 1.0, low 0.2 and t 0.5 give 0.6 in each channel.
vec3f mix(const vec3f& high, const vec3f& low, float t) {
    return {high.x + (low.x - high.x) * t, high.y + (low.y - high.y) * t, high.z + (low.z - high.z) * t};
}

// Smaller maps take a larger bias: below 2040 it doubles and below 1020 it doubles again, so
// 0.0001 becomes 0.0002 at 1024 and 0.0004 at 512, while 2048 keeps it.
float scaledBias(float bias, int32_t shadowMapSize) {
    if (shadowMapSize < 2040) bias *= 2;
    if (shadowMapSize < 1020) bias *= 2;
    return bias;
}

}  // namespace

GraphicsManager::GraphicsManager(const GraphicsSettings& s) : settings(s) {
    const float len = lighting.baseSunColor.length();
    if (len > 0) lighting.baseSunColor = lighting.baseSunColor * (1.0f / len);
    // Order matters: mipLodBias must be read before createSamplers uses it, the device must exist
    // before any buffer or sampler, and cbLighting must exist before setViewport and
    // readColorCurves write into it.
    readGraphicsSettings();
    startDevice();
    createSharedBuffers();
    createSamplers();
    setViewport(0, 0, settings.width, settings.height);
    readColorCurves();

    // Without graphics.ini the three defaults stand; setShadowBias scales them by the shadow map
    // size startDevice has already fitted.
    INIReader ini(L"system/cfg/graphics.ini");
    float biases[3] = {0.000001f, 0.0001f, 0.001f};
    if (ini.ready) {
        biases[0] = ini.getFloat(L"DX11", L"SHADOW_MAP_BIAS_0");
        biases[1] = ini.getFloat(L"DX11", L"SHADOW_MAP_BIAS_1");
        biases[2] = ini.getFloat(L"DX11", L"SHADOW_MAP_BIAS_2");
    }
    setShadowBias(biases[0], biases[1], biases[2]);

    textures = new ResourceStore(this);
    if (maxFrameLatency > 0) vrxSetFrameLatency(maxFrameLatency);
    profiler = new GpuProfiler(this);
    visibility = new PvsProcessor();
    renderer = new GLRenderer(this, 32, true);
}

// Shaders, constant buffers, samplers, renderers and fonts go before vrxShutdown; the texture
// store is deleted after it. The default renderer is not in renderers, so each renderer is deleted
// once.
GraphicsManager::~GraphicsManager() {
    delete profiler;
    delete renderer;
    shaders.releaseAll();
    delete cbCamera;
    delete cbPerObject;
    delete cbLighting;
    delete cbShadowMaps;
    for (auto*& sampler : samplers) vrxReleaseSampler(sampler), sampler = nullptr;
    for (GLRenderer* r : renderers) delete r;
    delete visibility;
    releaseFonts();  // the cached wrappers hold device objects
    vrxShutdown();
    delete textures;
}

void GraphicsManager::readGraphicsSettings() {
    INIReader ini(L"system/cfg/graphics.ini");
    ini.setVerbose(true);
    if (!ini.ready) return;
    maxFrameLatency = ini.getInt(L"DX11", L"MAXIMUM_FRAME_LATENCY");
    mipLodBias = ini.getFloat(L"DX11", L"MIP_LOD_BIAS");
}

void GraphicsManager::startDevice() {
    // The size is fitted first, so vrxInit is not asked for a back buffer beyond what
    // vrxMaxTextureSize reports, when it reports a limit.
    fitWindowToDevice();
    vrxInitParams p;
    p.samples = settings.aaSamples;
    p.width = settings.width;
    p.height = settings.height;
    p.fullscreen = settings.fullscreen ? 1 : 0;
    p.vsync = settings.vsync ? 1 : 0;
    p.anisotropy = settings.anisotropy;
    p.reserved = settings.reserved;
    p.shadowMapSize = settings.shadowMapSize;
    p.postProcess = settings.postProcessEnabled ? 1 : 0;
    p.frameCapMs = static_cast<int32_t>(settings.fpsCapMs);
    p.index = settings.index;
    p.window = settings.windowHandle;
    p.tripleBuffer = settings.tripleBuffer ? 1 : 0;
    p.refreshRate = settings.refreshRate;
    // One retry only: windowed at the desktop size, one sample, no vsync or triple buffering,
    // anisotropy 4; the new size goes to settings and the window so later viewports match.
    if (vrxInit(p) != 0) {
        int desktopWidth = 0, desktopHeight = 0;
        wnd::desktopSize(desktopWidth, desktopHeight);
        os::print("Could not initialize DirectX11 subsystem, trying safe mode with desktop res %d %d\n",
                  desktopWidth, desktopHeight);
        p.samples = 1;
        p.width = desktopWidth;
        p.height = desktopHeight;
        p.fullscreen = 0;
        p.vsync = 0;
        p.anisotropy = 4;
        p.reserved = 0;
        p.tripleBuffer = 0;
        settings.width = p.width;
        settings.height = p.height;
        wnd::setWindowPos(settings.windowHandle, 0, 0, p.width, p.height);
        if (vrxInit(p) != 0) {
            os::print("Safe mode initialization failed, exiting\n");
            // The device's own lines are in the log; the user who sees no window learns why here.
            reportToUser("ERROR: the graphics device could not start, not even in safe mode at " +
                             std::to_string(p.width) + "x" + std::to_string(p.height) +
                             ", the viewer cannot go on\n",
                         ReportDialog::Show);
            std::exit(1);
        }
    }
    settings.aaSamples = p.samples;
    settings.reserved = p.reserved;
    // A shadow map the device cannot make leaves every surface in shadow.
    settings.shadowMapSize = fittingSideSetting(settings.sourceFile, L"VIDEO", L"SHADOW_MAP_SIZE",
                                                settings.shadowMapSize, kMinShadowMapSize, [](int32_t side) {
                                                    // The predicate accepts a side only when a square
                                                    // depth target of that side with
                                                    // CameraShadowMapped::kCascades slices fits; 16 is
                                                    // passed as the smallest side.
                                                    return vrxDepthTargetSlicesFit(side, side,
                                                                                   CameraShadowMapped::kCascades);
                                                });
}

void GraphicsManager::fitWindowToDevice() {
    // A back buffer wider or taller than the device's widest texture cannot be made: the window
    // takes the largest size the device makes rather than the start failing.
    const int32_t side = vrxMaxTextureSize();
    if (side <= 0) return;
    // clampSetting gets 0 and side as the bounds; settings and the window's client area change
    // only when a result differs from the current size.
    const int32_t width = clampSetting(settings.sourceFile, L"VIDEO", L"WIDTH", settings.width, 0, side);
    const int32_t height = clampSetting(settings.sourceFile, L"VIDEO", L"HEIGHT", settings.height, 0, side);
    if (width == settings.width && height == settings.height) return;
    settings.width = width;
    settings.height = height;
    wnd::setClientSize(settings.windowHandle, width, height);
}

void GraphicsManager::createSharedBuffers() {
    // Slots 0 to 3, sized 224, 64, 160 and 208 bytes. In cbLighting, 0x00 to 0x40 hold direction,
    // ambient, sun, horizon and sky as 16-byte vectors until updateLighting overwrites them.
    cbCamera = new ConstantBuffer(0, 224);
    cbPerObject = new ConstantBuffer(1, 64);
    cbLighting = new ConstantBuffer(2, 160);
    cbShadowMaps = new ConstantBuffer(3, 208);
    const float direction[4] = {0.7071068f, -0.7071068f, 0, 0};
    cbLighting->setData(direction, 0x00, 16);
    const float ambient[4] = {0.4f, 0.4f, 0.4f, 1.0f};
    cbLighting->setData(ambient, 0x10, 16);
    const float sun[4] = {lighting.baseSunColor.x, lighting.baseSunColor.y, lighting.baseSunColor.z, 0};
    cbLighting->setData(sun, 0x20, 16);
    const float horizon[4] = {192 / 255.0f, 200 / 255.0f, 243 / 255.0f, 1.0f};
    cbLighting->setData(horizon, 0x30, 16);
    const float sky[4] = {72 / 255.0f, 110 / 255.0f, 180 / 255.0f, 1.0f};
    cbLighting->setData(sky, 0x40, 16);
    writeFloat(cbLighting, 0x50, 2.0f);
    const float constants[4] = {0, 10000, 400, 500};
    cbLighting->setData(constants, 0x80, 16);
    for (ConstantBuffer* cb : {cbCamera, cbPerObject, cbLighting, cbShadowMaps}) cb->shared = true;
}

void GraphicsManager::createSamplers() {
    // The video setting is what the user asked for; the sampler never asks the device for more
    // than it filters at full speed.
    int32_t anisotropy = settings.anisotropy;
    // ANISOTROPIC=16 on a device that affords 8 prints a warning and builds sampler 0 with 8; only
    // sampler 0 gets anisotropy and the mip LOD bias.
    const int32_t affordable = vrxAffordableAnisotropy();
    if (anisotropy > affordable) {
        os::print("WARNING: %S [VIDEO] ANISOTROPIC=%d lowered to %d, the most this renderer filters at full speed\n",
                  settings.sourceFile.c_str(), anisotropy, affordable);
        anisotropy = affordable;
    }
    samplers[0] = vrxCreateSampler(0, 0, anisotropy, mipLodBias);
    samplers[1] = vrxCreateSampler(3, 1, 1, 0);
    samplers[2] = vrxCreateSampler(2, 0, 1, 0);
    samplers[3] = vrxCreateSampler(1, 0, 1, 0);
    samplers[4] = vrxCreateSampler(2, 1, 1, 0);
    samplers[5] = vrxCreateSampler(1, 0, 1, 0);
    samplers[6] = vrxCreateSampler(1, 1, 1, 0);
    bindSamplers();
}

void GraphicsManager::bindSamplers() {
    // Samplers 0..5 go to slots 0, 1, 2, 4, 3, 5 in this order.
    const int32_t order[6][2] = {{0, 0}, {1, 1}, {2, 2}, {4, 4}, {3, 3}, {5, 5}};
    for (const auto& o : order) vrxSetSampler(samplers[o[0]], o[1]);
}

void GraphicsManager::readColorCurves() {
    INIReader ini(L"system/cfg/colorCurves.ini");
    if (!ini.ready) return;
    const int version = ini.getInt(L"HEADER", L"VERSION");
    const float mult = settings.postProcessEnabled ? 1.0f : ini.getFloat(L"HEADER", L"HDR_OFF_MULT");
    struct Curve {
        const wchar_t* section;
        const wchar_t* key;
        vec3f* target;
    };
    const Curve curves[] = {
        {L"HORIZON", L"HIGH", &lighting.horizonHigh}, {L"HORIZON", L"LOW", &lighting.horizonLow},
        {L"SKY", L"LOW", &lighting.skyLow},           {L"SKY", L"HIGH", &lighting.skyHigh},
        {L"SUN", L"LOW", &lighting.sunLow},           {L"SUN", L"HIGH", &lighting.sunHigh},
        {L"AMBIENT", L"LOW", &lighting.ambientLow},   {L"AMBIENT", L"HIGH", &lighting.ambientHigh},
    };
    for (const Curve& c : curves) {
        // Version 1 stores 0-255 colours: 255 128 0 becomes 1, 0.502, 0. Version 2 adds a fourth
        // value, an intensity in 255ths times mult: 1 0.5 0.25 510 with mult 1 gives k = 2 and so
        // 2, 1, 0.5.
        if (version < 2) {
            const vec3f v = ini.getVec3f(c.section, c.key);
            *c.target = {v.x / 255, v.y / 255, v.z / 255};
        } else {
            const vec4f v = ini.getVec4f(c.section, c.key);
            const float k = v.w / 255 * mult;
            *c.target = {v.x * k, v.y * k, v.z * k};
        }
    }
    lighting.angleGamma = ini.getFloat(L"HEADER", L"ANGLE_GAMMA");
    updateLighting();
}

void GraphicsManager::updateLighting() {
    LightingParams& l = lighting;
    // An override without a direction would put out the sun; the angles light the scene then.
    if (lightOverride && lightOverrideDirection.length() != 0) {
        l.lightDirection = lightOverrideDirection;
    } else {
        // Rotations compose X by sunAngleX, then Z by sunAngle, then Y by sunAngleY, in degrees;
        // the light points along the negated second row, renormalised unless it comes out zero.
        const mat44f m = rotationAboutAxis({1, 0, 0}, l.sunAngleX * kDegToRad) * rotationAboutAxis({0, 0, 1}, l.sunAngle * kDegToRad) *
                         rotationAboutAxis({0, 1, 0}, l.sunAngleY * kDegToRad);
        vec3f d{-m(1, 0), -m(1, 1), -m(1, 2)};
        const float len = d.length();
        if (len != 0) d = d * (1.0f / len);
        l.lightDirection = d;
    }
    const float dir[4] = {l.lightDirection.x, l.lightDirection.y, l.lightDirection.z, 0};
    cbLighting->setData(dir, 0x00, 16);
    // h is how far the light points down; t = (1 - h)^angleGamma blends each colour pair, 0 taking
    // the high colour and 1 the low. Light straight down gives t 0, light pointing level or upward
    // gives t 1, and y = -0.5 with gamma 2 gives t 0.25.
    const float h = std::clamp(-l.lightDirection.y, 0.0f, 1.0f);
    const float t = std::pow(1 - h, l.angleGamma);
    // Ambient, horizon and sky write three floats and keep the w set in createSharedBuffers; the
    // sun writes four, so its w stays 0.
    writeVec3(cbLighting, 0x10, mix(l.ambientHigh, l.ambientLow, t));
    const vec3f sun = mix(l.sunHigh, l.sunLow, t);
    const float sun4[4] = {sun.x, sun.y, sun.z, 0};
    cbLighting->setData(sun4, 0x20, 16);
    writeVec3(cbLighting, 0x30, mix(l.horizonHigh, l.horizonLow, t));
    writeVec3(cbLighting, 0x40, mix(l.skyHigh, l.skyLow, t));
    // 0x54 and 0x58 are skipped: they hold the viewport reciprocals, which only
    // writeViewportReciprocals writes.
    writeFloat(cbLighting, 0x5C, l.lightingValueA);
    writeFloat(cbLighting, 0x60, l.lightingValueB);
    writeVec3(cbLighting, 0x64, l.lightingColor);
    cbLighting->setData(l.lightingVector, 0x70, 16);
    writeFloat(cbLighting, 0x90, l.lightingValueC);
    writeFloat(cbLighting, 0x94, l.lightingValueD);
}

void GraphicsManager::writeViewportReciprocals(int32_t width, int32_t height) {
    viewportWidth = width;
    viewportHeight = height;
    // A zero side writes 0 rather than an infinity; a width of 1920 writes about 0.000521.
    writeFloat(cbLighting, 0x54, width != 0 ? 1.0f / static_cast<float>(width) : 0.0f);
    writeFloat(cbLighting, 0x58, height != 0 ? 1.0f / static_cast<float>(height) : 0.0f);
}

void GraphicsManager::beginFrame() {
    profiler->beginFrame();
    vrxResetPipeline();
    // After the reset the cache records rasterizer 2 and depth 0, so setters asked for those modes
    // issue no device call; blend reaches the device here only when the cache differs from 0.
    rasterizerMode = 2;
    depthMode = 0;
    // The reset unbound every shader; the first shader of the frame must be bound again.
    boundShader = nullptr;
    if (blendMode != 0) {
        vrxSetBlendMode(0);
        blendMode = 0;
    }
    // With multisampling and post-processing both on, the targets are left as they are; otherwise
    // the back and depth buffers are bound.
    if (settings.aaSamples == 1 || !settings.postProcessEnabled)
        vrxSetRenderTargets(vrxGetBackBuffer(), vrxGetDepthBuffer());
    bindSamplers();
    setViewport(0, 0, settings.width, settings.height);
    drawCalls = capturedDrawCalls = triangles = capturedTriangles = 0;
    capturing = false;
    updateLighting();
}

void GraphicsManager::endFrame() {
    // END_FRAME is issued before present and the profiler's endFrame after it, so a measured frame
    // closes with PRESENT.
    profiler->mark(L"END_FRAME");
    vrxPresent();
    profiler->endFrame();
}

void GraphicsManager::set2D() {
    // Top is 0 and bottom the height, so y grows downward in pixels: x 0 maps to -1, x width to 1,
    // y 0 to 1 and y height to -1.
    setProjection(makeOrtho(0, static_cast<float>(settings.width), static_cast<float>(settings.height), 0, -1, 1));
    setView(mat44f::identity(), nullptr);
    setWorld(mat44f::identity());
}

void GraphicsManager::bindBackBuffer() {
    if (settings.aaSamples != 1 && settings.postProcessEnabled) vrxSetRenderTargets(vrxGetBackBuffer(), nullptr);
    else vrxSetRenderTargets(vrxGetBackBuffer(), vrxGetDepthBuffer());
    setViewport(0, 0, settings.width, settings.height);
}

void GraphicsManager::setRenderTarget(RenderTarget* target) {
    int32_t w = settings.width, h = settings.height;
    // A null target returns to the back and depth buffers at window size; a target without depth
    // binds colour alone. The viewport follows the chosen size unless keepViewport is set.
    if (!target) {
        vrxSetRenderTargets(vrxGetBackBuffer(), vrxGetDepthBuffer());
    } else {
        if (target->depth) vrxSetRenderTargets(target->color, target->depth);
        else vrxSetRenderTarget(target->color);
        w = target->width;
        h = target->height;
    }
    if (!keepViewport) setViewport(0, 0, w, h);
}

void GraphicsManager::setViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    vrxSetViewport(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height));
    writeViewportReciprocals(width, height);
}

void GraphicsManager::clearColor(const float color[4]) { vrxClearColor(color); }
void GraphicsManager::clearDepth(float depth) { vrxClearDepth(depth); }

void GraphicsManager::resize(int32_t width, int32_t height) {
    // A zero side is ignored. Pre-resize listeners run before vrxResizeBuffers and resize
    // listeners after, both with the new size; the viewport is set again at the next beginFrame,
    // not here.
    if (width == 0 || height == 0) return;
    settings.width = width;
    settings.height = height;
    const OnWindowResizeEvent event{width, height, nullptr};
    preResizeListeners.trigger(event);
    vrxResizeBuffers(width, height);
    resizeListeners.trigger(event);
}

void GraphicsManager::setProjection(const mat44f& m) {
    projection = m;
    // Offset 128 holds inverse(view * projection), computed only in setView, so a new projection
    // needs a setView after it, as set2D does.
    writeMatrix(cbCamera, 64, m);
}

void GraphicsManager::setView(const mat44f& m, const Camera* camera) {
    view = m;
    writeMatrix(cbCamera, 0, m);
    if (camera) {
        // cbCamera holds view at 0, projection at 64, inverse view-projection at 128, camera
        // position at 192, and near, far and fov at 208, 212 and 216; without a camera these keep
        // their last values.
        writeVec3(cbCamera, 192, camera->matrix.getTranslation());
        writeFloat(cbCamera, 208, camera->nearPlane);
        writeFloat(cbCamera, 212, camera->farPlane);
        writeFloat(cbCamera, 216, camera->fov);
    }
    writeMatrix(cbCamera, 128, inverse(view * projection));
}

void GraphicsManager::setWorld(const mat44f& m) {
    world = m;
    writeMatrix(cbPerObject, 0, m);
}

void GraphicsManager::applySharedBuffers() {
    cbCamera->apply();
    cbLighting->apply();
    cbPerObject->apply();
    cbShadowMaps->apply();
}

ConstantBuffer* GraphicsManager::getSharedConstantBuffer(const std::wstring& name) const {
    // The four built-in names are checked before the map, so a map entry under one of them is
    // never returned; an unknown name gives null.
    if (name == L"cbCamera") return cbCamera;
    if (name == L"cbLighting") return cbLighting;
    if (name == L"cbShadowMaps") return cbShadowMaps;
    if (name == L"cbPerObject") return cbPerObject;
    auto found = sharedBuffers.find(name);
    return found != sharedBuffers.end() ? found->second : nullptr;
}

void GraphicsManager::setShadowBias(float bias0, float bias1, float bias2) {
    const float b[3] = {scaledBias(bias0, settings.shadowMapSize), scaledBias(bias1, settings.shadowMapSize),
                        scaledBias(bias2, settings.shadowMapSize)};
    cbShadowMaps->setData(b, 192, 12);
}

void GraphicsManager::setShadowMatrix(int32_t cascade, const mat44f& m) {
    if (cascade < 0 || cascade > 2) return;
    writeMatrix(cbShadowMaps, cascade * 64, m);
}

void GraphicsManager::setShadowMap(int32_t cascade, RenderTarget* target) {
    // Cascade n binds to texture slot 6 + n; a null target unbinds it and leaves the texel size.
    // The size at 204 is 1 / width, shared by every cascade: 2048 gives about 0.000488.
    bindTargetTexture(6 + cascade, target ? target->depth : nullptr);
    if (!target) return;
    writeFloat(cbShadowMaps, 204, target->width != 0 ? 1.0f / static_cast<float>(target->width) : 0.0f);
}

void GraphicsManager::setBlendMode(int32_t mode) {
    if (mode == blendMode) return;
    vrxSetBlendMode(mode);
    blendMode = mode;
}

void GraphicsManager::setDepthMode(int32_t mode) {
    if (mode < 0 || mode > 3 || mode == depthMode) return;
    vrxSetDepthMode(mode);
    depthMode = mode;
}

void GraphicsManager::setRasterizerMode(int32_t mode) {
    // In a cube map pass mode 0 becomes 5 before the comparison, so the cache holds 5.
    if (cubeMapPass && mode == 0) mode = 5;
    if (mode == rasterizerMode) return;
    vrxSetRasterizerMode(mode);
    rasterizerMode = mode;
}

void GraphicsManager::resetState() {
    // All three modes go to the device regardless of the cache; the shader and texture caches are
    // then cleared, so the next set of each binds.
    vrxSetBlendMode(0);
    vrxSetRasterizerMode(0);
    vrxSetDepthMode(0);
    blendMode = rasterizerMode = depthMode = 0;
    cubeMapPass = false;
    boundShader = nullptr;
    std::fill(std::begin(boundTextures), std::end(boundTextures), nullptr);
    std::fill(std::begin(targetTextureBound), std::end(targetTextureBound), false);
}

void GraphicsManager::setShader(Shader* shader) {
    if (!shader || shader == boundShader) return;
    shader->bind();
    boundShader = shader;
}

bool GraphicsManager::validSlot(int32_t slot) const {
    if (slot >= 0 && slot < kTextureSlots) return true;
    os::print("WARNING: texture slot %d outside 0-%d, not bound\n", slot, kTextureSlots - 1);
    return false;
}

void GraphicsManager::setTexture(int32_t slot, const TextureRef& texture) {
    if (!validSlot(slot)) return;
    vrxTexture*& cached = boundTextures[slot];
    // taken covers slots that hold a target view, where cached is null: after setTextureFromTarget
    // on slot 6, setTexture with no texture still unbinds slot 6.
    const bool taken = cached || targetTextureBound[slot];
    if (!texture.texture) {
        if (taken) vrxSetTexture(slot, nullptr);
    } else if (texture.texture != cached || targetTextureBound[slot]) {
        vrxSetTexture(slot, texture.texture);
    }
    cached = texture.texture;
    targetTextureBound[slot] = false;
}

void GraphicsManager::unbindTexture(int32_t slot) {
    if (!validSlot(slot)) return;
    if (boundTextures[slot] || targetTextureBound[slot]) vrxSetTexture(slot, nullptr);
    boundTextures[slot] = nullptr;
    targetTextureBound[slot] = false;
}

void GraphicsManager::bindTargetTexture(int32_t slot, vrxRenderTarget* texture) {
    if (!validSlot(slot)) return;
    vrxSetTextureFromTarget(slot, texture);
    boundTextures[slot] = nullptr;
    targetTextureBound[slot] = texture != nullptr;
}

void GraphicsManager::noteTargetTexture(int32_t slot) {
    // Records a view bound outside the manager, so the next setTexture or unbindTexture on the
    // slot reaches the device.
    if (!validSlot(slot)) return;
    boundTextures[slot] = nullptr;
    targetTextureBound[slot] = true;
}

void GraphicsManager::setTextureFromTarget(int32_t slot, RenderTarget* target) {
    if (target) bindTargetTexture(slot, target->color);
}

void GraphicsManager::setDepthTextureFromTarget(int32_t slot, RenderTarget* target) {
    if (target) bindTargetTexture(slot, target->depth);
}

void GraphicsManager::setVertexBuffer(IVertexBuffer* buffer) {
    if (buffer) vrxBindVertexBuffer(buffer->buffer);
}

void GraphicsManager::setIndexBuffer(IndexBuffer* buffer) {
    if (buffer) vrxBindIndexBuffer(buffer->buffer);
}

void GraphicsManager::drawIndexed(int32_t indexCount, int32_t firstIndex, int32_t baseVertex) {
    // Triangles count as indexCount / 3 whatever the topology, 100 indices giving 33; the captured
    // counts grow only between beginCapture and endCapture.
    vrxDrawIndexed(indexCount, firstIndex, baseVertex);
    ++drawCalls;
    triangles += indexCount / 3;
    if (capturing) {
        ++capturedDrawCalls;
        capturedTriangles += indexCount / 3;
    }
}

void GraphicsManager::compile(Node* root) {
    if (!root) return;
    CompileContext context;
    context.graphics = this;
    root->compile(context);
}

void (*GraphicsManager::missingShaderExit)(int code) = std::exit;

Shader* GraphicsManager::getShader(const std::wstring& name, const std::wstring& requester) {
    Shader* shader = shaders.getShader(name);
    if (!shader) {
        // A non-empty requester adds (named by ...) to the report; std::exit follows the handler,
        // so getShader never returns null.
        const std::wstring user = requester.empty() ? std::wstring() : L" (named by " + requester + L")";
        reportToUser(os::toUtf8(L"ERROR: shader " + name + L" NOT FOUND" + user + L", the viewer cannot go on\n"),
                     ReportDialog::Show);
        missingShaderExit(1);
        std::exit(1);  // a handler that returns ends the program all the same
    }
    return shader;
}

GLRenderer* GraphicsManager::createRenderer(int32_t capacity) {
    auto* r = new GLRenderer(this, capacity, false);
    renderers.push_back(r);
    return r;
}

mat44f GraphicsManager::makeOrtho(float left, float right, float bottom, float top, float nearPlane, float farPlane) {
    // Read with row vectors, translation in row 3: x in left..right and y in bottom..top map to
    // -1..1, and z maps to 0 at -nearPlane and 1 at -farPlane. With set2D's near -1 and far 1, z =
    // 1 gives 0 and z = -1 gives 1.
    mat44f m;
    m(0, 0) = 2 / (right - left);
    m(1, 1) = 2 / (top - bottom);
    m(2, 2) = 1 / (nearPlane - farPlane);
    m(3, 0) = (left + right) / (left - right);
    m(3, 1) = (bottom + top) / (bottom - top);
    m(3, 2) = nearPlane / (nearPlane - farPlane);
    m(3, 3) = 1;
    return m;
}
