// Start-up values of the shared buffers, the samplers, the state cache and the texture-slot cache.
#include <unistd.h>

#include <functional>
#include <string>

#include "core/render_window.h"
#include "platform/window/display_modes.h"
#include "platform/window/native_window.h"
#include "render/camera/camera_shadow_mapped.h"
#include "render/device/vrx.h"
#include "render/gl_renderer.h"
#include "render/render_target.h"
#include "render/shader.h"
#include "tests/render_graphics/graphics_fixture.h"

namespace gfxtest {
namespace {

using gpu::test::Call;
using gpu::test::calls;

TEST_F(GraphicsTest, SharedBuffersHoldTheStartUpBytes) {
    start();
    ConstantBuffer* l = graphics->cbLighting;
    EXPECT_EQ(graphics->cbCamera->size, 224);
    EXPECT_EQ(graphics->cbPerObject->size, 64);
    EXPECT_EQ(l->size, 160);
    EXPECT_EQ(graphics->cbShadowMaps->size, 208);
    EXPECT_EQ(l->slot, 2);
    EXPECT_TRUE(l->shared);
    EXPECT_FLOAT_EQ(floatAt(l, 0x1C), 1.0f);
    EXPECT_FLOAT_EQ(floatAt(l, 0x50), 2.0f);
    EXPECT_FLOAT_EQ(floatAt(l, 0x54), 1.0f / kSize);
    EXPECT_FLOAT_EQ(floatAt(l, 0x58), 1.0f / kSize);
    EXPECT_FLOAT_EQ(floatAt(l, 0x5C), 2000.0f);
    EXPECT_FLOAT_EQ(floatAt(l, 0x60), 0.5f);
    EXPECT_FLOAT_EQ(floatAt(l, 0x64), 0.1f);
    EXPECT_FLOAT_EQ(floatAt(l, 0x70), 0.6f);
    EXPECT_FLOAT_EQ(floatAt(l, 0x84), 10000.0f);
    EXPECT_FLOAT_EQ(floatAt(l, 0x88), 400.0f);
    EXPECT_FLOAT_EQ(floatAt(l, 0x8C), 500.0f);
    EXPECT_FLOAT_EQ(floatAt(l, 0x90), 1.0f);
    // Default light direction after updateLighting (angles X 45, Z 40, Y 0).
    EXPECT_NEAR(floatAt(l, 0x00), 0.4545f, 1e-3);
    EXPECT_NEAR(floatAt(l, 0x04), -0.5417f, 1e-3);
    EXPECT_NEAR(floatAt(l, 0x08), -0.7071f, 1e-3);
    // Shadow biases of the run folder's graphics.ini for a 2048 map, unscaled.
    EXPECT_FLOAT_EQ(floatAt(graphics->cbShadowMaps, 192), 0.000001f);
    EXPECT_FLOAT_EQ(floatAt(graphics->cbShadowMaps, 200), 0.001f);
}

// The anisotropic sampler asks for the video setting, lowered to what the device filters at full
// speed, with one warning that names the setting.
TEST_F(GraphicsTest, AnisotropicSamplerAsksForWhatTheDeviceAffords) {
    const struct {
        bool software;
        int32_t setting;
        uint32_t sampler;
        const char* warning;  // null: none
    } cases[] = {
        {true, 8, 1, "WARNING: elsewhere/cfg/video.ini [VIDEO] ANISOTROPIC=8 lowered to 1"},
        {true, 1, 1, nullptr},
        {true, 0, 0, nullptr},
        {false, 8, 8, nullptr},
        {false, 16, 16, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.setting) + (c.software ? " software" : " gpu"));
        ASSERT_EQ(chdir(SHOWROOM_RUN_DIR), 0);
        gpu::test::reset();
        gpu::test::forceSoftwareRasterizer(c.software);
        GraphicsSettings s = settings();
        s.anisotropy = c.setting;
        beginCapture();
        auto* manager = new GraphicsManager(s);
        const std::string out = endCapture();
        ASSERT_NE(manager->samplers[0], nullptr);
        EXPECT_EQ(manager->samplers[0]->desc().maxAnisotropy, c.sampler);
        EXPECT_EQ(manager->settings.anisotropy, c.setting);  // the user's setting stays
        if (c.warning) {
            EXPECT_NE(out.find(c.warning), std::string::npos) << out;
            EXPECT_EQ(out.find("[VIDEO] ANISOTROPIC"), out.rfind("[VIDEO] ANISOTROPIC")) << out;
        } else {
            EXPECT_EQ(out.find("ANISOTROPIC"), std::string::npos) << out;
        }
        delete manager;
    }
    gpu::test::reset();
}

// A shadow map side the device cannot make is brought to the largest it does (its widest texture
// at most, smaller while the cascades' depth array does not fit), with one warning naming the
// setting; a fitting one stays as it is.
TEST_F(GraphicsTest, ShadowMapSizeStaysWithinWhatTheDeviceMakes) {
    ASSERT_EQ(chdir(SHOWROOM_RUN_DIR), 0);
    gpu::test::reset();
    const struct {
        int32_t setting;
        int32_t used;   // 0: what the device makes
    } cases[] = {{1000000, 0}, {16384, 0}, {4096, 4096}, {16, 16}, {-5, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        GraphicsSettings s = settings();
        s.shadowMapSize = c.setting;
        beginCapture();
        auto* manager = new GraphicsManager(s);
        const std::string out = endCapture();
        const int32_t used = manager->settings.shadowMapSize;
        if (c.used) {
            EXPECT_EQ(used, c.used);
        } else {
            // The largest the device has room for (a software renderer: not its widest texture).
            EXPECT_GE(used, 2048);
            EXPECT_LE(used, vrxMaxTextureSize());
            EXPECT_TRUE(vrxDepthTargetSlicesFit(used, used, CameraShadowMapped::kCascades));
            if (used < vrxMaxTextureSize()) {
                EXPECT_FALSE(vrxDepthTargetSlicesFit(2 * used, 2 * used, CameraShadowMapped::kCascades));
            }
        }
        // The file the settings were read from, not one built from the per-user folder.
        const std::string warning = std::string("WARNING: ") + kVideoFileText + " [VIDEO] SHADOW_MAP_SIZE=" +
                                    std::to_string(c.setting) + " is out of range, using " + std::to_string(used) +
                                    "\n";
        EXPECT_EQ(out.find(warning) != std::string::npos, used != c.setting) << out;
        EXPECT_EQ(out.find("SHADOW_MAP_SIZE"), out.rfind("SHADOW_MAP_SIZE")) << out;
        delete manager;
    }
}

// A window side past the device's widest texture: the window comes down to the largest the
// device makes, with one warning naming the file, the key and the side used, and the device
// starts on it at the first try.
TEST_F(GraphicsTest, AWindowPastWhatTheDeviceMakesComesDownToIt) {
    ASSERT_EQ(chdir(SHOWROOM_RUN_DIR), 0);
    wnd::injectDesktopSize(400, 300);
    const struct {
        int width, height;
        int usedWidth, usedHeight;
        const char* warning;   // null: none
    } rows[] = {
        {300, 200, 256, 200, "[VIDEO] WIDTH=300 is out of range, using 256\n"},
        {200, 300, 200, 256, "[VIDEO] HEIGHT=300 is out of range, using 256\n"},
        {256, 256, 256, 256, nullptr},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.width) + "x" + std::to_string(r.height));
        gpu::test::reset();
        // A small device, so that its largest back buffer costs little.
        gpu::test::limitTextureSize(256);
        GraphicsSettings s = settings();
        s.width = r.width;
        s.height = r.height;
        s.shadowMapSize = 256;
        RenderWindow window(L"oversize", s);
        ASSERT_NE(s.windowHandle, nullptr);
        beginCapture();
        graphics = new GraphicsManager(s);
        const std::string out = endCapture();
        EXPECT_EQ(out.find("safe mode"), std::string::npos) << out;
        EXPECT_EQ(graphics->settings.width, r.usedWidth);
        EXPECT_EQ(graphics->settings.height, r.usedHeight);
        int cw = 0, ch = 0;
        wnd::getClientSize(s.windowHandle, cw, ch);
        EXPECT_EQ(cw, r.usedWidth);
        EXPECT_EQ(ch, r.usedHeight);
        if (r.warning) {
            EXPECT_NE(out.find(std::string("WARNING: ") + kVideoFileText + " " + r.warning), std::string::npos) << out;
            EXPECT_EQ(out.find("out of range"), out.rfind("out of range")) << "one warning\n" << out;
        } else {
            EXPECT_EQ(out.find("out of range"), std::string::npos) << out;
        }
        const float green[4] = {0, 1, 0, 1};
        graphics->clearColor(green);
        const gpu::test::Pixel p = backBufferPixel(r.usedWidth - 1, r.usedHeight - 1);
        EXPECT_EQ(p.g, 255);
        EXPECT_EQ(p.r, 0);
        // The device lives on the window: it goes first.
        delete graphics;
        graphics = nullptr;
    }
    gpu::test::reset();
    wnd::clearInjections();
}

// A first start that fails says why before the retry in safe mode, which then starts a working
// device at the desktop size.
TEST_F(GraphicsTest, AFirstStartThatFailsSaysWhyBeforeTheSafeModeRetry) {
    ASSERT_EQ(chdir(SHOWROOM_RUN_DIR), 0);
    wnd::injectDesktopSize(400, 300);
    const struct {
        Call call;   // fails once
        bool fullscreen;
        const char* reason;
    } rows[] = {
        {Call::CreateDeviceAndSwapChain, false,
         "ERROR: DX11 Device and swap chain creation FAILED (E_FAIL) for a 64 x 64 back buffer with 1 samples\n"},
        {Call::EnumOutputs, false, "ERROR: no display output to choose a video mode from\n"},
        {Call::CreateDevice, false, "ERROR: DX11 Device creation FAILED\n"},
        {Call::Count, true, "Could not find a suitable video mode\n"},   // no 64 x 64 mode
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.reason);
        gpu::test::reset();
        if (r.call != Call::Count) gpu::test::failNext(r.call);
        wnd::injectDisplayModes({{1280, 720, 60, 1}});
        GraphicsSettings s = settings();
        s.fullscreen = r.fullscreen;
        RenderWindow window(L"first start", s);
        ASSERT_NE(s.windowHandle, nullptr);
        beginCapture();
        graphics = new GraphicsManager(s);
        const std::string out = endCapture();
        const size_t reason = out.find(r.reason);
        const size_t retry = out.find("Could not initialize DirectX11 subsystem, trying safe mode with desktop res 400 300\n");
        EXPECT_NE(reason, std::string::npos) << out;
        EXPECT_NE(retry, std::string::npos) << out;
        EXPECT_LT(reason, retry) << out;
        EXPECT_EQ(graphics->settings.width, 400);
        EXPECT_EQ(graphics->settings.height, 300);
        const float green[4] = {0, 1, 0, 1};
        graphics->clearColor(green);
        EXPECT_EQ(backBufferPixel(399, 299).g, 255);
        delete graphics;
        graphics = nullptr;
    }
    gpu::test::reset();
    wnd::clearInjections();
}

// A device that starts neither at the window's size nor at the desktop's: the user is told why,
// not only the log, and the program ends with status 1.
TEST_F(GraphicsTest, ASafeModeThatFailsTooTellsTheUserWhy) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_EQ(chdir(SHOWROOM_RUN_DIR), 0);
    EXPECT_EXIT(
        {
            wnd::injectDesktopSize(400, 300);
            gpu::test::failNext(Call::CreateDeviceAndSwapChain, 2);
            GraphicsSettings s = settings();
            RenderWindow window(L"no device", s);
            new GraphicsManager(s);
        },
        ::testing::ExitedWithCode(1), "ERROR: the graphics device could not start, not even in safe mode at 400x300");
}

TEST_F(GraphicsTest, StateCacheSkipsRepeatedBinds) {
    start();
    graphics->beginFrame();
    gpu::test::resetCounters();
    graphics->setBlendMode(1);
    graphics->setBlendMode(1);
    EXPECT_EQ(calls(Call::SetBlendState), 1u);
    graphics->setDepthMode(2);
    graphics->setDepthMode(2);
    graphics->setDepthMode(7);
    EXPECT_EQ(calls(Call::SetDepthStencilState), 1u);
    EXPECT_EQ(graphics->depthMode, 2);
    graphics->cubeMapPass = true;
    graphics->setRasterizerMode(0);
    EXPECT_EQ(graphics->rasterizerMode, 5);

    Shader* gl = graphics->getShader(L"GL");
    graphics->setShader(gl);
    graphics->setShader(gl);
    EXPECT_EQ(calls(Call::SetVertexShader), 1u);
    graphics->resetState();
    EXPECT_FALSE(graphics->cubeMapPass);
    graphics->setShader(gl);
    EXPECT_EQ(calls(Call::SetVertexShader), 2u);
}

TEST_F(GraphicsTest, BeginFrameForgetsTheBoundShader) {
    start();
    graphics->beginFrame();
    Shader* gl = graphics->getShader(L"GL");
    graphics->setShader(gl);
    graphics->beginFrame();   // the pipeline reset unbinds every shader
    EXPECT_EQ(graphics->boundShader, nullptr);
    gpu::test::resetCounters();
    graphics->setShader(gl);
    EXPECT_EQ(calls(Call::SetVertexShader), 1u);
    EXPECT_NE(vrxState().context->vertexShader(), nullptr);
}

TEST_F(GraphicsTest, TextureCacheBindsOnceAndRefusesSlotsPastTheCache) {
    start();
    vrxTexture texture;
    TextureRef ref(&texture, L"t");
    gpu::test::resetCounters();
    graphics->setTexture(3, ref);
    graphics->setTexture(3, ref);
    EXPECT_EQ(calls(Call::SetPixelShaderResources), 1u);
    graphics->resetState();
    graphics->setTexture(3, ref);
    EXPECT_EQ(calls(Call::SetPixelShaderResources), 2u);
    graphics->setTexture(3, TextureRef());
    EXPECT_EQ(calls(Call::SetPixelShaderResources), 3u);

    beginCapture();
    graphics->setTexture(32, ref);
    graphics->setTexture(-1, ref);
    graphics->unbindTexture(40);
    const std::string out = endCapture();
    EXPECT_NE(out.find("WARNING:"), std::string::npos);
    EXPECT_EQ(calls(Call::SetPixelShaderResources), 3u);
}

// Target textures go around the texture cache's entries, yet the manager knows their slots: an
// unbind after them, a null shadow map and a target without the texture asked for all leave the
// slot empty, and a cached texture bound over them binds for real.
TEST_F(GraphicsTest, TargetTexturesUnbindForRealAndKeepTheCacheTrue) {
    start();
    RenderTarget colorOnly(graphics, 1, 8, 8, true, false), depthOnly(graphics, 3, 8, 8, false, true);
    vrxTexture* borrowed = vrxCreateTextureFromTarget(colorOnly.color);
    const TextureRef texture(borrowed, L"t");
    gpu::ShaderResourceView* const colorView = colorOnly.color->shaderView;
    gpu::ShaderResourceView* const depthView = depthOnly.depth->shaderView;
    const struct {
        const char* what;
        std::function<void()> step;
        int32_t slot;
        gpu::ShaderResourceView* bound;
    } steps[] = {
        {"colour to an empty slot", [&] { graphics->setTextureFromTarget(5, &colorOnly); }, 5, colorView},
        {"then unbound", [&] { graphics->unbindTexture(5); }, 5, nullptr},
        {"a shadow map", [&] { graphics->setShadowMap(0, &depthOnly); }, 6, depthView},
        {"no shadow map", [&] { graphics->setShadowMap(0, nullptr); }, 6, nullptr},
        {"depth", [&] { graphics->setDepthTextureFromTarget(1, &depthOnly); }, 1, depthView},
        {"a null target does nothing", [&] { graphics->setDepthTextureFromTarget(1, nullptr); }, 1, depthView},
        {"a target without depth", [&] { graphics->setDepthTextureFromTarget(1, &colorOnly); }, 1, nullptr},
        {"colour again", [&] { graphics->setTextureFromTarget(1, &colorOnly); }, 1, colorView},
        {"a target without colour", [&] { graphics->setTextureFromTarget(1, &depthOnly); }, 1, nullptr},
        {"a cached texture", [&] { graphics->setTexture(2, texture); }, 2, colorView},
        {"a target over it", [&] { graphics->setDepthTextureFromTarget(2, &depthOnly); }, 2, depthView},
        {"the cached texture again", [&] { graphics->setTexture(2, texture); }, 2, colorView},
        {"no texture", [&] { graphics->setTexture(2, TextureRef()); }, 2, nullptr},
        {"a target, then no texture", [&] {
             graphics->setDepthTextureFromTarget(2, &depthOnly);
             graphics->setTexture(2, TextureRef());
         }, 2, nullptr},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.step();
        EXPECT_EQ(vrxState().context->pixelShaderResource(static_cast<uint32_t>(s.slot)), s.bound);
    }
    vrxFreeTexture(borrowed);
}

TEST_F(GraphicsTest, ResizeWithZeroChangesNothing) {
    start();
    int fired = 0;
    graphics->preResizeListeners.addListener(this, [&](const OnWindowResizeEvent&) { ++fired; });
    graphics->resize(0, 600);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(graphics->settings.width, kSize);
}

TEST_F(GraphicsTest, DrawStatisticsAndOrtho) {
    start();
    const mat44f m = GraphicsManager::makeOrtho(0, 100, 50, 0, -1, 1);
    EXPECT_FLOAT_EQ(m(0, 0), 0.02f);
    EXPECT_FLOAT_EQ(m(1, 1), -0.04f);
    EXPECT_FLOAT_EQ(m(2, 2), -0.5f);
    EXPECT_FLOAT_EQ(m(3, 0), -1.0f);
    EXPECT_FLOAT_EQ(m(3, 1), 1.0f);
    EXPECT_FLOAT_EQ(m(3, 2), 0.5f);
    graphics->beginCapture();
    graphics->drawIndexed(7, 0, 0);
    graphics->endCapture();
    graphics->drawIndexed(3, 0, 0);
    EXPECT_EQ(graphics->drawCalls, 2);
    EXPECT_EQ(graphics->triangles, 3);
    EXPECT_EQ(graphics->capturedDrawCalls, 1);
    EXPECT_EQ(graphics->capturedTriangles, 2);
}

TEST(ConstantBufferTest, SetDataNeverWritesPastTheBuffer) {
    ConstantBuffer cb(4, 16);   // no device: the CPU copy alone
    const float values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    beginCapture();
    cb.setData(values, 8, 32);
    cb.setData(values, 40, 4);
    const std::string out = endCapture();
    EXPECT_NE(out.find("ERROR:"), std::string::npos);
    EXPECT_FLOAT_EQ(floatAt(&cb, 8), 1.0f);
    EXPECT_FLOAT_EQ(floatAt(&cb, 12), 2.0f);
    EXPECT_TRUE(cb.dirty);
}

}  // namespace
}  // namespace gfxtest
