/*
 * Looks up the shaders and shader variables of an HDR post-process chain and builds its render
 * targets, all sized once from the window settings. It then lets the settings file replace the
 * default levels. Passes draw into sceneTarget, which is a separate multisampled target when the
 * sample count is not 1 and otherwise the resolve target itself; bindScene binds it and clears the
 * intermediate targets.
 */
#include "render/hdr.h"

#include <algorithm>

#include "core/ini_reader.h"
#include "render/device/vrx_render_target.h"
#include "render/graphics_manager.h"
#include "render/render_target.h"
#include "render/shader.h"

namespace {

constexpr int32_t kBloomDivisor = 8;
constexpr int32_t kLuminanceSize = 512;
// 512 halves nine times to reach 1, so the full chain has ten levels.
constexpr int32_t kLuminanceMips = 10;  // 512 down to 1 x 1
// For a 1920-wide window the levels are 1920, 960, 480, 240 and 120 wide, and 240 is 1920 /
// kBloomDivisor.
constexpr int32_t kSceneCopyMips = 5;   // down to the bloom size and one below

}  // namespace

HDR::HDR(GraphicsManager* graphics) : graphics(graphics) {
    adaptLuminanceShader = graphics->getShader(L"tzPostAdaptLum");
    copyLuminanceShader = graphics->getShader(L"tzPostCopyLuma");
    // Any sample count other than 1 selects both the multisampled scene target and the
    // multisampled fog shader, so the two always agree.
    const bool multisampled = graphics->settings.aaSamples != 1;
    fogShader = graphics->getShader(multisampled ? L"tzPostFOG_MS" : L"tzPostFOG");
    copyShader = graphics->getShader(L"tzPostCopy");
    highPassShader = graphics->getShader(L"tzHighPass");
    blurHShader = graphics->getShader(L"tzPostBlurH");
    blurVShader = graphics->getShader(L"tzPostBlurV");
    toneMapShader = graphics->getShader(L"tzPostToneMap");
    deltaT = adaptLuminanceShader->findVariable(L"deltaT");
    threshold = highPassShader->findVariable(L"threshold");
    bloomLevelVariable = toneMapShader->findVariable(L"bloomLevel");
    baseLevelVariable = toneMapShader->findVariable(L"baseLevel");

    const int32_t width = graphics->settings.width;
    const int32_t height = graphics->settings.height;
    if (multisampled)
        multisampledScene = std::make_unique<RenderTarget>(graphics, RenderTarget::kRgba16FMultisampled, width, height, true, true);
    resolveTarget = std::make_unique<RenderTarget>(graphics, RenderTarget::kRgba16F, width, height, true, true);
    // Only a borrowed pointer; the unique_ptr members own the storage.
    sceneTarget = multisampled ? multisampledScene.get() : resolveTarget.get();

    // A window narrower than the divisor still gets a 1-pixel bloom target rather than a failed one.
    const int32_t bloomWidth = std::max(width / kBloomDivisor, 1);
    const int32_t bloomHeight = std::max(height / kBloomDivisor, 1);
    sceneCopyTarget = std::make_unique<RenderTarget>(graphics, RenderTarget::kRgba16F, width, height, true, false, kSceneCopyMips);
    bloomTarget0 = std::make_unique<RenderTarget>(graphics, RenderTarget::kRgba8, bloomWidth, bloomHeight, true, false);
    bloomTarget1 = std::make_unique<RenderTarget>(graphics, RenderTarget::kRgba8, bloomWidth, bloomHeight, true, false);
    bloomTarget2 = std::make_unique<RenderTarget>(graphics, RenderTarget::kRgba8, bloomWidth, bloomHeight, true, false);
    luminanceTarget =
        std::make_unique<RenderTarget>(graphics, RenderTarget::kR16F, kLuminanceSize, kLuminanceSize, true, false, kLuminanceMips);
    // Adaptation starts from black.
    const float transparent[4] = {0, 0, 0, 0};
    for (auto& target : adaptedLuminance) {
        target = std::make_unique<RenderTarget>(graphics, RenderTarget::kR16F, 1, 1, true, false);
        // The fill zeroes alpha too, unlike RenderTarget::clear, which sets alpha to 1.
        if (target->color) vrxClearTarget(target->color, transparent, 1.0f);
    }

    // Called last, so values present in the file replace the header defaults; an unreadable file
    // leaves the defaults.
    readSettings();
}

HDR::~HDR() = default;

void HDR::readSettings() {
    INIReader ini(L"system/cfg/hdr.ini");
    if (!ini.ready) return;
    highPassLevel = ini.getFloat(L"HDR", L"HIGH_PASS_LEVEL");
    bloomBase = ini.getFloat(L"HDR", L"BLOOM_BASE");
    bloomLevel = ini.getFloat(L"HDR", L"BLOOM_LEVEL");
    blurIterations = ini.getInt(L"HDR", L"BLUR_ITERATIONS");
}

void HDR::bindScene() {
    vrxSetRenderTargets(sceneTarget->color, sceneTarget->depth);
    graphics->setViewport(0, 0, graphics->settings.width, graphics->settings.height);
    graphics->setDepthMode(0);
    // Of the three adapted-luminance targets only the first is cleared here, so the other two keep
    // their contents across frames.
    for (RenderTarget* target : {resolveTarget.get(), sceneCopyTarget.get(), luminanceTarget.get(), bloomTarget0.get(),
                                 bloomTarget2.get(), bloomTarget1.get(), adaptedLuminance[0].get()})
        target->clear();
}
