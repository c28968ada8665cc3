// The post-processing camera on a real headless device, in a working folder of its own that sees
// the build's shaders and holds the sample's post-processing sets.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/ini_reader.h"
#include "platform/postfx/effect_context.h"
#include "render/camera/camera_forward_yebis.h"
#include "render/device/vrx.h"
#include "render/gpu_profiler.h"
#include "render/graphics_manager.h"
#include "render/render_target.h"
#include "render/scene/material.h"
#include "render/scene/mesh.h"
#include "render/shader.h"
#include "tests/render_camera/camera_fixture.h"
#include "tools/make-sample/sample/post_filters.h"

namespace {

namespace fs = std::filesystem;
using cameratest::isClearBlue;
using cameratest::kSize;
using scenetest::backBufferPixel;
using scenetest::captured;

// The whole back buffer's RGBA bytes, pitch bytes a row; empty when it cannot be read.
std::vector<uint8_t> backBufferBytes(uint32_t& pitch) {
    gpu::Texture2D* buffer = nullptr;
    EXPECT_EQ(vrxState().swapChain->getBuffer(0, &buffer), gpu::Result::Ok);
    std::vector<uint8_t> bytes;
    pitch = 0;
    EXPECT_EQ(vrxState().context->readSubresource(buffer, 0, bytes, pitch), gpu::Result::Ok);
    gpu::safeRelease(buffer);
    return bytes;
}

// The blue channel of the whole back buffer, row by row.
std::vector<float> backBufferBlue() {
    uint32_t pitch = 0;
    const std::vector<uint8_t> bytes = backBufferBytes(pitch);
    std::vector<float> blue(kSize * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) blue[y * kSize + x] = bytes[y * pitch + x * 4 + 2];
    return blue;
}

// Pixels of the square in a frame without anti-aliasing, and which of them lie on its border.
struct SquareMask {
    std::vector<bool> inside;
    int border = 0;  // inside pixels with an outside neighbour
    bool in(int x, int y) const { return inside[y * kSize + x]; }
    // No border within `reach` pixels.
    bool farFromTheBorder(int x, int y, int reach) const {
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
                const int u = std::clamp(x + dx, 0, kSize - 1), v = std::clamp(y + dy, 0, kSize - 1);
                if (in(u, v) != in(x, y)) return false;
            }
        return true;
    }
};

SquareMask squareMask(const std::vector<float>& blue) {
    SquareMask mask;
    mask.inside.resize(blue.size());
    for (size_t i = 0; i < blue.size(); ++i) mask.inside[i] = blue[i] < 60;  // the square is near black
    for (int y = 1; y < kSize - 1; ++y)
        for (int x = 1; x < kSize - 1; ++x)
            if (mask.in(x, y) && !(mask.in(x - 1, y) && mask.in(x + 1, y) && mask.in(x, y - 1) && mask.in(x, y + 1)))
                ++mask.border;
    return mask;
}

class PostProcessCamera : public cameratest::CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        fs::create_directories(folder / "system/cfg/ppfilters");
        fs::create_directory_symlink(fs::path(SHOWROOM_RUN_DIR) / "system/shaders", folder / "system/shaders");
        for (const sample::TextFile& file : sample::postFilterSets())
            std::ofstream(folder / "system/cfg/ppfilters" / file.name) << file.text;
        ASSERT_EQ(chdir(folder.c_str()), 0);
    }
    void TearDown() override {
        camera.reset();
        root.reset();
        CameraTest::TearDown();
    }

    CameraForwardYebis& makeCamera(bool postProcess = true, int32_t samples = 1, bool fxaa = false) {
        graphics->settings.postProcessEnabled = postProcess;
        graphics->settings.aaSamples = samples;
        graphics->settings.fxaa = fxaa;
        camera = std::make_unique<CameraForwardYebis>(L"MAIN_CAMERA_YEBIS", graphics, false);
        camera->fov = 90;
        camera->matrix.setTranslation({0, 0, 2});
        camera->clearColor = {0, 0, 1, 1};
        camera->setCubeMapSize(16);
        return *camera;
    }

    // A dark square in front of the camera over the middle of the picture, turned about the view
    // axis by `degrees`.
    void makeScene(float halfSide = 0.5f, float degrees = 0) {
        root = std::make_unique<Node>(L"ROOT_NODE");
        auto* mesh = new Mesh(L"square");
        mesh->vertices = cameratest::squareVertices(-halfSide, -halfSide, halfSide, halfSide, 0);
        mesh->indices = cameratest::squareIndices();
        mesh->material = std::make_shared<Material>(L"dark", graphics);
        mesh->material->setShader(L"tzPerPixel");
        root->addChild(mesh);
        const float a = degrees * 0.017453f;
        root->matrix.loadIdentity();
        root->matrix(0, 0) = std::cos(a);
        root->matrix(0, 1) = std::sin(a);
        root->matrix(1, 0) = -std::sin(a);
        root->matrix(1, 1) = std::cos(a);
        graphics->compile(root.get());
        Node::updateWorldMatrices(root.get());
    }

    void frame() { camera->renderFrame(nullptr, nullptr, root.get(), 0.016f); }
    std::vector<float> turnedSquareFrame(float degrees, bool fxaa);

    std::unique_ptr<CameraForwardYebis> camera;
    std::unique_ptr<Node> root;
};

TEST_F(PostProcessCamera, WithoutPostProcessingItIsTheForwardCamera) {
    makeScene();
    std::string out = captured([&] { makeCamera(false); });
    EXPECT_EQ(out.find("LOADING PP SET"), std::string::npos);
    EXPECT_EQ(g_pPfxContext, nullptr);
    EXPECT_TRUE(camera->setName.empty());
    frame();
    EXPECT_FALSE(isClearBlue(kSize / 2, kSize / 2));
    EXPECT_TRUE(isClearBlue(2, 2));
}

TEST_F(PostProcessCamera, BuildsTheDefaultSetTargetsAndContext) {
    makeScene();
    graphics->settings.raysOfGod = true;
    makeCamera();
    EXPECT_TRUE(camera->params.godRaysOn);
    EXPECT_EQ(camera->setName, L"default");
    ASSERT_NE(g_pPfxContext, nullptr);
    EXPECT_TRUE(g_pPfxContext->initialized());
    ASSERT_NE(camera->sceneTarget, nullptr);
    EXPECT_EQ(camera->resolveTarget, camera->sceneTarget.get());
    EXPECT_EQ(camera->depthResolveTarget, nullptr);
    EXPECT_EQ(camera->params.colorSource.view, camera->sceneTarget->color->shaderView);
    EXPECT_EQ(camera->params.depthSource.view, camera->sceneTarget->depth->shaderView);
    EXPECT_EQ(camera->getOutputTarget(), vrxGetBackBuffer());
    EXPECT_FLOAT_EQ(camera->params.toneMapping.gamma, 1.0f);
    EXPECT_EQ(camera->params.glareQualityWidth, kSize) << "quality 5 x 0.2 x width";
    EXPECT_NE(g_pPfxContext->options().features & pfx::feature::DepthSource, 0u);
    EXPECT_NE(g_pPfxContext->options().features & pfx::feature::GodRays, 0u);
}

// The video settings' levels go from 0 to 5; a larger one (it would overflow on its way to the
// kit's quality) is the best quality, with one warning each naming the file they were read from.
TEST_F(PostProcessCamera, PostProcessingLevelsPastTheTopAreTheTop) {
    makeScene();
    graphics->settings.glare = INT32_MAX;
    graphics->settings.dof = 1000000000;
    graphics->settings.quality = INT32_MAX;
    graphics->settings.sourceFile = L"elsewhere/cfg/video.ini";
    const std::string out = captured([&] { makeCamera(); });
    EXPECT_EQ(camera->params.glareLevel, 5);
    EXPECT_EQ(camera->params.dofLevel, 5);
    EXPECT_TRUE(camera->params.glareOn);
    EXPECT_TRUE(camera->params.dofOn);
    EXPECT_EQ(camera->params.glareQualityWidth, kSize) << "quality 5 x 0.2 x width";
    ASSERT_NE(g_pPfxContext, nullptr);
    EXPECT_EQ(g_pPfxContext->options().glareQuality, pfx::kMaxGlareQuality);
    EXPECT_EQ(g_pPfxContext->options().dofQuality, pfx::kMaxDofQuality);
    for (const char* w : {"WARNING: elsewhere/cfg/video.ini [POST_PROCESS] GLARE=2147483647 is out of range, using 5\n",
                          "WARNING: elsewhere/cfg/video.ini [POST_PROCESS] DOF=1000000000 is out of range, using 5\n",
                          "WARNING: elsewhere/cfg/video.ini [POST_PROCESS] QUALITY=2147483647 is out of range, using 5\n"})
        EXPECT_NE(out.find(w), std::string::npos) << w << out;
}

// Each value of the default set made absurd in turn, far past the largest float both ways (every
// component of a vector), still gives a picture through every effect: not black, not white,
// not flat, nothing lost to a value that is not a number.
TEST_F(PostProcessCamera, AbsurdSetValuesStillGiveAPicture) {
    makeScene(0.3f);
    graphics->settings.raysOfGod = true;
    graphics->settings.heatShimmer = true;
    // The lowest qualities draw every effect with the fewest passes.
    graphics->settings.glare = graphics->settings.dof = graphics->settings.quality = 1;
    makeCamera();
    // A warm background, bright in every channel, so that a grey picture is not a dark one.
    camera->clearColor = {0.9f, 0.6f, 0.3f, 1};
    camera->dofFactor = 1;
    camera->dofFocus = 1;
    camera->chromaticAberration = true;
    // One set file rewritten for every case: read afresh each time.
    INIReader::setCacheEnabled(false);
    std::ifstream in("system/cfg/ppfilters/default.ini");
    std::vector<std::string> lines;
    // Every effect the set can switch on is on, so each value is drawn with.
    for (std::string line; std::getline(in, line);) {
        for (const char* key : {"ENABLED=", "AFTER_IMAGE=", "USE_CUSTOM_SHAPE=", "SHAPE_STAR_FORCE_DISPERSION="})
            if (line.rfind(key, 0) == 0) line = std::string(key) + "1";
        lines.push_back(line);
    }
    ASSERT_FALSE(lines.empty());
    for (size_t i = 0; i < lines.size(); ++i) {
        const size_t equals = lines[i].find('=');
        if (equals == std::string::npos) continue;
        const std::string value = lines[i].substr(equals + 1);
        for (const std::string absurd : {"1e39", "-1e39"}) {
            std::string values = absurd;
            for (char c : value)
                if (c == ',') values += "," + absurd;
            std::vector<std::string> changed = lines;
            changed[i] = lines[i].substr(0, equals + 1) + values;
            SCOPED_TRACE(changed[i]);
            std::ofstream out("system/cfg/ppfilters/absurd.ini");
            for (const std::string& line : changed) out << line << "\n";
            out.close();
            // Into the values every frame hands over (remaking the kit for each would take
            // minutes; what it is made with the kit bounds itself).
            captured([&] { ASSERT_TRUE(camera->loadPPSet(L"absurd")); });
            frame();
            uint32_t pitch = 0;
            const std::vector<uint8_t> bytes = backBufferBytes(pitch);
            ASSERT_FALSE(bytes.empty());
            int lit = 0, unburnt = 0, lowest = 255, highest = 0;
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x) {
                    const uint8_t* p = &bytes[y * pitch + x * 4];
                    const int top = std::max({p[0], p[1], p[2]}), bottom = std::min({p[0], p[1], p[2]});
                    lit += top > 16;
                    unburnt += bottom < 239;
                    lowest = std::min(lowest, top);
                    highest = std::max(highest, top);
                }
            const int tenth = kSize * kSize / 10;
            EXPECT_GT(lit, tenth) << "black";
            EXPECT_GT(unburnt, tenth) << "white";
            EXPECT_GT(highest - lowest, 24) << "flat";
        }
    }
    INIReader::setCacheEnabled(true);
}

// HDR 1 takes the set's FUNCTION for the tone curve; any other value the plain curve, and no
// value of the switch is out of range.
TEST_F(PostProcessCamera, OnlyHdrOneTakesTheSetsToneFunction) {
    makeScene();
    makeCamera();
    struct Case {
        const char* hdr;
        int32_t curve;
    };
    for (const Case& c : {Case{"1", pfx::toneCurve::Reinhard}, Case{"0", pfx::toneCurve::Exponential},
                          Case{"2", pfx::toneCurve::Exponential}, Case{"-1", pfx::toneCurve::Exponential}}) {
        SCOPED_TRACE(c.hdr);
        const std::string name = std::string("hdr") + (c.hdr[0] == '-' ? "_minus" : "_") + (c.hdr + (c.hdr[0] == '-'));
        std::ofstream("system/cfg/ppfilters/" + name + ".ini") << "[TONEMAPPING]\nHDR=" << c.hdr
                                                                << "\nEXPOSURE=1\nGAMMA=2.2\nFUNCTION="
                                                                << pfx::toneCurve::Reinhard << "\n";
        const std::wstring set(name.begin(), name.end());
        const std::string out = captured([&] { ASSERT_TRUE(camera->loadPPSet(set)); });
        EXPECT_EQ(camera->params.toneMapping.hdr, std::stoi(c.hdr));
        EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
        frame();
        EXPECT_EQ(g_pPfxContext->settings().toneMapping.curve, c.curve);
    }
}

TEST_F(PostProcessCamera, FrameGoesThroughTheKitToTheBackBuffer) {
    for (int32_t samples : {1, 4}) {
        SCOPED_TRACE(samples);
        makeScene();
        makeCamera(true, samples);
        graphics->profiler->enabled = true;
        graphics->profiler->frameCounter = graphics->profiler->interval + 1;
        graphics->profiler->markers.clear();
        frame();
        std::vector<std::wstring> names;
        for (const GpuMarker& m : graphics->profiler->markers) names.push_back(m.name);
        EXPECT_EQ(names.front(), L"SHADOW_MAP");
        EXPECT_EQ(names.back(), L"YEBIS");
        for (GpuMarker& m : graphics->profiler->markers) gpu::safeRelease(m.query);
        graphics->profiler->markers.clear();
        // The square darker than the tone-mapped blue around it.
        const gpu::test::Pixel centre = backBufferPixel(kSize / 2, kSize / 2);
        const gpu::test::Pixel corner = backBufferPixel(3, 3);
        EXPECT_GT(corner.b, centre.b + 20);
        EXPECT_GT(corner.b, 40);
        if (samples > 1) {
            EXPECT_NE(camera->depthResolveTarget, nullptr);
            EXPECT_EQ(camera->params.depthSource.view, camera->depthResolveTarget->color->shaderView);
        }
        camera.reset();
    }
}

// When the kit refuses its sources or its work the viewer cannot go on: the user sees why on
// standard error, as with every other fatal end, and the status is 1.
TEST_F(PostProcessCamera, AKitFailureEndsTheProgramSayingWhy) {
    // A forked child has no current device context: the end runs in a fresh process instead.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    makeScene();
    makeCamera();
    camera->params.colorSource.view = nullptr;
    EXPECT_EXIT(camera->applyPostProcessing(), ::testing::ExitedWithCode(1),
                ::testing::HasSubstr("ERROR: FAILED g_pPfxContext->SetEffectSource(renderTarget\n"));
    camera.reset();
    makeCamera();
    g_pPfxContext->uninitialize();
    EXPECT_EXIT(camera->applyPostProcessing(), ::testing::ExitedWithCode(1),
                ::testing::HasSubstr("ERROR: FAILED ApplyEffects()\n"));
}

// The multisampled depth is resolved for the frames whose effects read it (depth of field with
// the camera's factor set, god rays with the sun ahead), and left as it was for the others.
TEST_F(PostProcessCamera, MultisampledDepthIsResolvedOnlyForTheEffectsThatReadIt) {
    const struct {
        const char* what;
        bool rays;
        int32_t dof;
        float dofFactor;
        vec3f light;
        bool resolved;
    } cases[] = {
        {"no effect reads depth", false, 0, 0, {0, 0, 1}, false},
        {"god rays, the sun behind", true, 0, 0, {0, 0, -1}, false},
        {"god rays, the sun ahead", true, 0, 0, {0, 0, 1}, true},
        {"depth of field without the camera's factor", false, 4, 0, {0, 0, 1}, false},
        {"depth of field", false, 4, 10, {0, 0, 1}, true},
    };
    constexpr float kMarker = 0.25f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makeScene();
        graphics->settings.raysOfGod = c.rays;
        graphics->settings.dof = c.dof;
        makeCamera(true, 4);
        camera->dofFactor = c.dofFactor;
        graphics->lighting.lightDirection = c.light;
        ASSERT_NE(camera->depthResolveTarget, nullptr);
        const float marker[4] = {kMarker, kMarker, kMarker, kMarker};
        vrxClearTarget(camera->depthResolveTarget->color, marker, 1.0f);
        frame();
        std::vector<uint8_t> bytes;
        uint32_t pitch = 0;
        ASSERT_EQ(vrxState().context->readSubresource(camera->depthResolveTarget->color->texture, 0, bytes, pitch),
                  gpu::Result::Ok);
        float corner = 0, centre = 0;
        std::memcpy(&corner, &bytes[3 * pitch + 3 * sizeof(float)], sizeof(float));
        std::memcpy(&centre, &bytes[(kSize / 2) * pitch + (kSize / 2) * sizeof(float)], sizeof(float));
        if (c.resolved) {
            EXPECT_FLOAT_EQ(corner, 1.0f) << "the cleared depth around the square";
            EXPECT_LT(centre, 1.0f) << "the square's depth";
        } else {
            EXPECT_FLOAT_EQ(corner, kMarker);
            EXPECT_FLOAT_EQ(centre, kMarker);
        }
        camera.reset();
    }
}

// The frame of a large dark square turned about the view axis (its edges cross the rows at a
// slant), as the blue channel of the back buffer.
std::vector<float> PostProcessCamera::turnedSquareFrame(float degrees, bool fxaa) {
    makeScene(1, degrees);
    makeCamera(true, 1, fxaa);
    frame();
    std::vector<float> blue = backBufferBlue();
    camera.reset();
    return blue;
}

// With FXAA the kit draws into the FXAA target, and the back buffer gets that picture: away from
// the square's edges it is the picture the kit gives without FXAA.
TEST_F(PostProcessCamera, FxaaTargetTakesTheKitOutput) {
    makeScene();
    makeCamera(true, 1, true);
    ASSERT_NE(camera->fxaaTarget, nullptr);
    EXPECT_EQ(camera->getOutputTarget(), camera->fxaaTarget->color);
    camera.reset();

    const std::vector<float> plain = turnedSquareFrame(20, false), smoothed = turnedSquareFrame(20, true);
    const SquareMask mask = squareMask(plain);
    ASSERT_GT(mask.border, 40);
    int compared = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (mask.farFromTheBorder(x, y, 2)) {
                ++compared;
                EXPECT_NEAR(smoothed[y * kSize + x], plain[y * kSize + x], 3) << x << ", " << y;
            }
    EXPECT_GT(compared, kSize * kSize / 2);
    EXPECT_GT(plain[3 * kSize + 3], 40);  // the tone-mapped blue, not black
}

// FXAA blends across a slanted edge with taps between texels, read through a filtering sampler:
// each border pixel and its outside neighbour take part, so it changes about two pixels per
// border pixel. Taps that snap to texels blend little more than the steps of the staircase.
TEST_F(PostProcessCamera, FxaaSmoothsASlantedEdge) {
    for (float degrees : {20.0f, 30.0f, 40.0f}) {
        SCOPED_TRACE(degrees);
        const std::vector<float> plain = turnedSquareFrame(degrees, false), smoothed = turnedSquareFrame(degrees, true);
        const SquareMask mask = squareMask(plain);
        ASSERT_GT(mask.border, 40);
        int blended = 0;
        for (size_t i = 0; i < plain.size(); ++i)
            if (std::abs(smoothed[i] - plain[i]) > 8) ++blended;
        EXPECT_GE(blended, mask.border * 3 / 2) << "border pixels: " << mask.border;
    }
    // The filtering sampler is what the effect's input is read through.
    Shader* fxaa = graphics->getShader(L"tzFXAA");
    ASSERT_NE(fxaa->device->pixelShader, nullptr);
    const uint32_t slot = fxaa->device->pixelShader->samplerSlot("txInput");
    makeScene();
    makeCamera(true, 1, true);
    frame();
    EXPECT_EQ(vrxState().context->pixelSampler(slot), graphics->samplers[6]) << "the linear clamp sampler";
}

// The FXAA input and the multisampled scene depth are target textures read by one pass each;
// after the frame neither slot holds them, and the manager's cache agrees.
TEST_F(PostProcessCamera, FrameLeavesNoTargetTextureBound) {
    const struct {
        const char* what;
        int32_t samples;
        bool fxaa;
        int32_t slot;
    } cases[] = {{"the FXAA input", 1, true, 5}, {"the scene depth of the resolve", 4, false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makeScene();
        makeCamera(true, c.samples, c.fxaa);
        frame();
        EXPECT_EQ(vrxState().context->pixelShaderResource(static_cast<uint32_t>(c.slot)), nullptr);
        EXPECT_EQ(graphics->boundTextures[c.slot], nullptr);
        EXPECT_FALSE(graphics->targetTextureBound[c.slot]);
        camera.reset();
    }
}

TEST_F(PostProcessCamera, SetSwitching) {
    makeScene();
    makeCamera();
    pfx::EffectContext* first = g_pPfxContext.get();
    std::string out = captured([&] { EXPECT_FALSE(camera->setPPSet(L"default")); });
    EXPECT_NE(out.find("Requested set is the same already in use, no actions\n"), std::string::npos);
    EXPECT_EQ(g_pPfxContext.get(), first);

    out = captured([&] { EXPECT_FALSE(camera->setPPSet(L"missing")); });
    EXPECT_NE(out.find("ERROR: Couldn't load requested PP set\n"), std::string::npos);
    EXPECT_EQ(camera->setName, L"default");
    EXPECT_EQ(g_pPfxContext.get(), first);

    EXPECT_TRUE(camera->setPPSet(L"monochrome"));
    EXPECT_EQ(camera->setName, L"monochrome");
    EXPECT_FLOAT_EQ(camera->saturation, 0);
    ASSERT_NE(g_pPfxContext, nullptr);
    frame();
    const gpu::test::Pixel corner = backBufferPixel(3, 3);
    EXPECT_NEAR(corner.r, corner.b, 2) << "no colour left";
}

TEST_F(PostProcessCamera, FrameDataHandedOver) {
    makeScene();
    makeCamera();
    camera->farPlane = 5000;
    frame();
    EXPECT_FLOAT_EQ(camera->params.farPlane, 1000);
    camera->farPlane = 0.5f;
    frame();
    EXPECT_FLOAT_EQ(camera->params.farPlane, 1);
    EXPECT_FLOAT_EQ(camera->params.fov, 90 * 0.017453f);
    EXPECT_FLOAT_EQ(camera->params.focusDistance, 500);

    // The camera looks down -z; a light travelling along -z comes from behind it.
    graphics->lighting.lightDirection = {0, 0, -1};
    frame();
    EXPECT_FALSE(camera->params.sunVisible);
    graphics->lighting.lightDirection = {0, 0, 1};
    frame();
    EXPECT_TRUE(camera->params.sunVisible);
    EXPECT_NEAR(camera->params.sunScreenPosition.x, 0.5f, 1e-4);
    EXPECT_NEAR(camera->params.sunScreenPosition.y, 0.5f, 1e-4);
}

TEST_F(PostProcessCamera, ExposureReachesTheKitOnlyWithAutoExposure) {
    makeScene();
    makeCamera();
    graphics->exposure = 2;
    frame();
    const float target = g_pPfxContext->settings().autoExposure.target;
    EXPECT_FLOAT_EQ(target, 40 * (1.0f / 30) * 0.5f * 2);
    ASSERT_TRUE(camera->setPPSet(L"warm_film"));   // auto exposure off
    frame();
    EXPECT_FALSE(g_pPfxContext->settings().autoExposure.enabled);
    EXPECT_FLOAT_EQ(g_pPfxContext->settings().toneMapping.exposure, 0.95f);
}

TEST_F(PostProcessCamera, ResizeRebuildsTargetsAndContext) {
    makeScene();
    makeCamera();
    RenderTarget* before = camera->sceneTarget.get();
    std::string out = captured([&] { camera->onResize(OnWindowResizeEvent{32, 16, nullptr}); });
    EXPECT_NE(out.find("CameraForwardYebis::onResize\n"), std::string::npos);
    EXPECT_NE(camera->sceneTarget.get(), before);
    EXPECT_EQ(camera->sceneTarget->width, 32);
    EXPECT_EQ(camera->sceneTarget->height, 16);
    ASSERT_NE(g_pPfxContext, nullptr);
    EXPECT_EQ(g_pPfxContext->options().width, 32u);
}

TEST_F(PostProcessCamera, AMinimisedWindowKeepsTheTargetSize) {
    makeScene();
    makeCamera();
    captured([&] { camera->onResize(OnWindowResizeEvent{0, 0, nullptr}); });
    EXPECT_EQ(camera->width, kSize);
    ASSERT_NE(g_pPfxContext, nullptr);
    EXPECT_TRUE(g_pPfxContext->initialized());
    EXPECT_EQ(camera->sceneTarget->width, kSize);
}

TEST_F(PostProcessCamera, TheWindowResizesWhileTheKitHoldsTheBackBuffer) {
    makeScene();
    makeCamera();
    frame();
    // The pre-resize listener lets go of the back buffer, so the swap chain can resize it.
    const std::string out = captured([&] { graphics->resize(48, 40); });
    EXPECT_EQ(out.find("ResizeBuffers FAILED"), std::string::npos);
    EXPECT_EQ(camera->width, 48);
    ASSERT_NE(g_pPfxContext, nullptr);
    EXPECT_EQ(g_pPfxContext->options().height, 40u);
    EXPECT_EQ(g_pPfxContext->options().output, vrxGetBackBuffer()->colorView);
    frame();
    EXPECT_GT(backBufferPixel(3, 3).b, 40);
}

TEST_F(PostProcessCamera, DestructionReleasesTheContext) {
    makeCamera();
    ASSERT_NE(g_pPfxContext, nullptr);
    camera.reset();
    EXPECT_EQ(g_pPfxContext, nullptr);
}

}  // namespace
