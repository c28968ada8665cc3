// HDR resources on a real headless device, started in a temporary working folder that sees the
// build's compiled shaders and holds its own "system/cfg/hdr.ini".
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/gpu_test.h"
#include "render/device/vrx.h"
#include "render/gl_renderer.h"
#include "render/graphics_manager.h"
#include "render/hdr.h"
#include "render/render_target.h"
#include "render/shader.h"
#include "tests/support/headless_window.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class HdrTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(temp.path() / "system");
        fs::create_directory_symlink(fs::path(SHOWROOM_RUN_DIR) / "system/shaders", temp.path() / "system/shaders");
    }
    void TearDown() override { graphics.reset(); }

    void start(int width, int height, int aaSamples = 1) {
        GraphicsSettings s;
        s.width = width;
        s.height = height;
        s.fullscreen = false;
        s.aaSamples = aaSamples;
        s.windowHandle = testing_support::headlessWindow(64, 64, L"hdr test");
        gpu::test::reset();
        graphics = std::make_unique<GraphicsManager>(s);
    }

    testing_support::TempFolder temp;
    std::unique_ptr<GraphicsManager> graphics;
};

gpu::test::Pixel pixelOf(RenderTarget* target) {
    gpu::test::Pixel p;
    EXPECT_TRUE(gpu::test::readPixel(vrxState().context, target->color->texture, 0, 0, p));
    return p;
}

// The red channel of the first texel of a target of half floats (RGBA16F or R16F).
float halfRedOf(RenderTarget* target) {
    std::vector<uint8_t> bytes;
    uint32_t pitch = 0;
    EXPECT_EQ(vrxState().context->readSubresource(target->color->texture, 0, bytes, pitch), gpu::Result::Ok);
    if (bytes.size() < 2) return -1;
    const uint16_t h = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    const int exponent = (h >> 10) & 0x1F, mantissa = h & 0x3FF;
    const float v = exponent == 0 ? std::ldexp(float(mantissa), -24) : std::ldexp(float(mantissa + 1024), exponent - 25);
    return (h & 0x8000) ? -v : v;
}

void fill(RenderTarget* target, float r, float g, float b) {
    const float color[4] = {r, g, b, 1};
    vrxClearTarget(target->color, color, 1.0f);
}

TEST_F(HdrTest, SceneTargetIsTheResolveTargetOnlyWithoutAntiAliasing) {
    const struct {
        int samples;
        bool shared;
        const wchar_t* fogShader;
    } cases[] = {{1, true, L"tzPostFOG"}, {4, false, L"tzPostFOG_MS"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.samples);
        start(64, 64, c.samples);
        // The shaders stay loaded in the graphics manager: count from after their first load.
        delete new HDR(graphics.get());
        const uint32_t before = gpu::test::liveObjects();
        {
            HDR hdr(graphics.get());
            EXPECT_EQ(hdr.sceneTarget == hdr.resolveTarget.get(), c.shared);
            ASSERT_NE(hdr.sceneTarget->color, nullptr);
            ASSERT_NE(hdr.sceneTarget->depth, nullptr);
            EXPECT_EQ(hdr.sceneTarget->color->samples, c.samples);
            EXPECT_EQ(hdr.sceneTarget->type, c.shared ? 2 : 7);
            EXPECT_EQ(hdr.resolveTarget->color->samples, 1);
            EXPECT_EQ(hdr.fogShader->name, c.fogShader);
            EXPECT_GT(gpu::test::liveObjects(), before);
        }
        // Every target freed, the shared one once (a second release would fail or crash here).
        EXPECT_EQ(gpu::test::liveObjects(), before);
        graphics.reset();
    }
}

TEST_F(HdrTest, TargetsAreSizedFromTheWindow) {
    start(1280, 720);
    HDR hdr(graphics.get());
    for (RenderTarget* t : {hdr.resolveTarget.get(), hdr.sceneCopyTarget.get()}) {
        EXPECT_EQ(t->width, 1280);
        EXPECT_EQ(t->height, 720);
    }
    for (RenderTarget* t : {hdr.bloomTarget0.get(), hdr.bloomTarget1.get(), hdr.bloomTarget2.get()}) {
        EXPECT_EQ(t->width, 160);
        EXPECT_EQ(t->height, 90);
        EXPECT_EQ(t->type, 1);
        EXPECT_EQ(t->depth, nullptr);
    }
    EXPECT_EQ(hdr.luminanceTarget->width, 512);
    EXPECT_EQ(hdr.luminanceTarget->type, 6);
    for (auto& t : hdr.adaptedLuminance) {
        EXPECT_EQ(t->width, 1);
        EXPECT_EQ(t->type, 6);
        ASSERT_NE(t->color, nullptr);
    }
    ASSERT_NE(hdr.sceneCopyTarget->color, nullptr);
    EXPECT_EQ(hdr.sceneCopyTarget->depth, nullptr);
    EXPECT_NE(hdr.resolveTarget->depth, nullptr);
}

// A window narrower than the bloom divisor still gets working bloom targets.
TEST_F(HdrTest, TinyWindowGetsOnePixelBloomTargets) {
    start(6, 20);
    HDR hdr(graphics.get());
    EXPECT_EQ(hdr.bloomTarget0->width, 1);
    EXPECT_EQ(hdr.bloomTarget0->height, 2);
    EXPECT_NE(hdr.bloomTarget0->color, nullptr);
}

struct SettingsCase {
    const char* label;
    const char* file;   // null: no file
    float highPass, bloomBase, bloomLevel;
    int blurIterations;
};

void PrintTo(const SettingsCase& c, std::ostream* out) { *out << c.label; }

// One process per case: the settings cache keeps the first "system/cfg/hdr.ini" it read.
class HdrSettingsTest : public HdrTest, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(HdrSettingsTest, LevelsComeFromTheSettingsFile) {
    const SettingsCase& c = GetParam();
    if (c.file) temp.write("system/cfg/hdr.ini", c.file);
    start(64, 64);
    HDR hdr(graphics.get());
    EXPECT_FLOAT_EQ(hdr.highPassLevel, c.highPass);
    EXPECT_FLOAT_EQ(hdr.bloomBase, c.bloomBase);
    EXPECT_FLOAT_EQ(hdr.bloomLevel, c.bloomLevel);
    EXPECT_EQ(hdr.blurIterations, c.blurIterations);
}

INSTANTIATE_TEST_SUITE_P(
    Files, HdrSettingsTest,
    ::testing::Values(
        SettingsCase{"NoFileKeepsTheDefaults", nullptr, 0.9f, 1, 1, 4},
        SettingsCase{"EveryKey", "[HDR]\nHIGH_PASS_LEVEL=0.7\nBLOOM_BASE=0.8\nBLOOM_LEVEL=0.6\nBLUR_ITERATIONS=2\n", 0.7f,
                     0.8f, 0.6f, 2},
        SettingsCase{"NoBlurIterationsGivesNone", "[HDR]\nHIGH_PASS_LEVEL=0.7\nBLOOM_BASE=0.8\nBLOOM_LEVEL=0.6\n", 0.7f,
                     0.8f, 0.6f, 0},
        SettingsCase{"OtherSectionReadsAsZeros", "[OTHER]\nBLUR_ITERATIONS=3\n", 0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.label); });

TEST_F(HdrTest, BindSceneClearsTheChainButNotTheLastAdaptation) {
    start(48, 32);
    HDR hdr(graphics.get());
    ASSERT_NE(hdr.sceneCopyTarget, nullptr);
    // Half-float targets, then the bloom chain of bytes.
    const std::vector<RenderTarget*> halves = {hdr.sceneTarget, hdr.sceneCopyTarget.get(), hdr.luminanceTarget.get()};
    const std::vector<RenderTarget*> bloom = {hdr.bloomTarget0.get(), hdr.bloomTarget2.get(), hdr.bloomTarget1.get()};
    const std::vector<RenderTarget*> adapted = {hdr.adaptedLuminance[0].get(), hdr.adaptedLuminance[1].get(),
                                                hdr.adaptedLuminance[2].get()};
    for (RenderTarget* t : halves) fill(t, 1, 1, 1);
    for (RenderTarget* t : bloom) fill(t, 1, 1, 1);
    for (RenderTarget* t : adapted) fill(t, 0.75f, 0.75f, 0.75f);
    graphics->setViewport(1, 2, 5, 6);
    graphics->setDepthMode(2);
    vrxSetRenderTargets(nullptr, nullptr);

    hdr.bindScene();
    // The scene target is the resolve target here: cleared with the chain.
    for (size_t i = 0; i < halves.size(); ++i) EXPECT_EQ(halfRedOf(halves[i]), 0) << i;
    for (size_t i = 0; i < bloom.size(); ++i) {
        const gpu::test::Pixel p = pixelOf(bloom[i]);
        EXPECT_EQ(p.r, 0) << i;
        EXPECT_EQ(p.a, 255) << i;
    }
    // Adaptation 0 restarts; 1 and 2 keep the luminance the eye had adapted to.
    EXPECT_EQ(halfRedOf(adapted[0]), 0);
    EXPECT_EQ(halfRedOf(adapted[1]), 0.75f);
    EXPECT_EQ(halfRedOf(adapted[2]), 0.75f);

    gpu::Context* device = vrxState().context;
    EXPECT_EQ(device->renderTarget(0), hdr.sceneTarget->color->colorView);
    ASSERT_NE(hdr.sceneTarget->depth, nullptr);
    EXPECT_EQ(device->depthTarget(), hdr.sceneTarget->depth->depthView);
    const gpu::Viewport v = device->viewport();
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, 0);
    EXPECT_EQ(v.width, 48);
    EXPECT_EQ(v.height, 32);
    EXPECT_EQ(graphics->depthMode, 0);
}

// Draws one pass over `out` with the renderer's full-screen quad (no depth view: the passes draw
// into targets of other sizes than the main depth buffer).
void drawPass(GraphicsManager* graphics, Shader* shader, RenderTarget* out) {
    for (ConstantBuffer* b : shader->buffers) b->apply();
    vrxSetRenderTargets(out->color, nullptr);
    graphics->setViewport(0, 0, out->width, out->height);
    graphics->renderer->drawFullScreenQuad(shader);
}

void setFloat(ShaderVariable* v, float value) {
    ASSERT_NE(v, nullptr);
    v->set(&value);
}

void expectColor(RenderTarget* target, int r, int g, int b) {
    const gpu::test::Pixel p = pixelOf(target);
    EXPECT_NEAR(p.r, r, 1);
    EXPECT_NEAR(p.g, g, 1);
    EXPECT_NEAR(p.b, b, 1);
}

// The passes on a uniform source (1, 0.5, 0.2): the high pass keeps what lies above its
// threshold, copies and blurs keep it as it is, and the tone map brings it into range.
TEST_F(HdrTest, FullScreenPassesOnAUniformSource) {
    start(64, 64);
    HDR hdr(graphics.get());
    RenderTarget* source = hdr.bloomTarget1.get();
    RenderTarget* out = hdr.bloomTarget0.get();
    fill(source, 1.0f, 0.5f, 0.2f);
    graphics->setTextureFromTarget(0, source);

    setFloat(hdr.threshold, 0.4f);
    drawPass(graphics.get(), hdr.highPassShader, out);
    expectColor(out, 153, 26, 0);

    for (Shader* pass : {hdr.copyShader, hdr.blurHShader, hdr.blurVShader}) {
        SCOPED_TRACE(std::string(pass->name.begin(), pass->name.end()));
        fill(out, 0, 0, 0);
        drawPass(graphics.get(), pass, out);
        expectColor(out, 255, 128, 51);
    }

    // Adapted to middle grey, with no bloom: x / (1 + x) of the scene.
    fill(hdr.adaptedLuminance[1].get(), 0.18f, 0, 0);
    graphics->setTextureFromTarget(1, hdr.bloomTarget2.get());
    graphics->setTextureFromTarget(2, hdr.adaptedLuminance[1].get());
    setFloat(hdr.baseLevelVariable, 1);
    setFloat(hdr.bloomLevelVariable, 0);
    drawPass(graphics.get(), hdr.toneMapShader, out);
    expectColor(out, 128, 85, 43);
}

// A value between two 8-bit levels comes out of the tone map as a mix of both in its proportion,
// so a smooth gradient on the back buffer shows no flat bands.
TEST_F(HdrTest, ToneMapDithersBetweenEightBitLevels) {
    start(64, 64);
    HDR hdr(graphics.get());
    RenderTarget out(graphics.get(), RenderTarget::kRgba8, 64, 64, true, false);
    // x / (1 + x) = 100.5 / 255 at an adaptation of middle grey.
    const float mapped = 100.5f / 255;
    fill(hdr.bloomTarget1.get(), mapped / (1 - mapped), 0, 0);
    fill(hdr.adaptedLuminance[1].get(), 0.18f, 0, 0);
    graphics->setTextureFromTarget(0, hdr.bloomTarget1.get());
    graphics->setTextureFromTarget(1, hdr.bloomTarget2.get());
    graphics->setTextureFromTarget(2, hdr.adaptedLuminance[1].get());
    setFloat(hdr.baseLevelVariable, 1);
    setFloat(hdr.bloomLevelVariable, 0);
    drawPass(graphics.get(), hdr.toneMapShader, &out);
    std::vector<uint8_t> bytes;
    uint32_t pitch = 0;
    ASSERT_EQ(vrxState().context->readSubresource(out.color->texture, 0, bytes, pitch), gpu::Result::Ok);
    int lower = 0, upper = 0;
    double sum = 0;
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            const uint8_t red = bytes[size_t(y) * pitch + x * 4];
            lower += red == 100;
            upper += red == 101;
            sum += red;
        }
    EXPECT_EQ(lower + upper, 64 * 64) << "only the two neighbouring levels";
    EXPECT_GT(lower, 64 * 64 / 3);
    EXPECT_GT(upper, 64 * 64 / 3);
    EXPECT_NEAR(sum / (64 * 64), 100.5, 0.1);
}

TEST_F(HdrTest, TunableVariablesLiveInThePassesOwnBuffers) {
    start(64, 64);
    HDR hdr(graphics.get());
    for (ShaderVariable* v : {hdr.deltaT, hdr.threshold, hdr.bloomLevelVariable, hdr.baseLevelVariable}) {
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->type, 0);   // float
        EXPECT_GE(v->buffer->slot, 4);
    }
    EXPECT_EQ(hdr.bloomLevelVariable->buffer, hdr.baseLevelVariable->buffer);
}

}  // namespace
