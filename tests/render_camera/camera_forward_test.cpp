// The forward camera against a real headless device: the frame's pass order, its output, the blur
// resources and their rebuild on a resize, the blur solve's constants, and motion blur in pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "render/camera/camera_forward.h"
#include "render/cube_map.h"
#include "render/device/vrx.h"
#include "render/device/vrx_records.h"
#include "render/gpu_profiler.h"
#include "render/graphics_manager.h"
#include "render/hdr.h"
#include "render/render_target.h"
#include "render/scene/material.h"
#include "render/scene/mesh.h"
#include "render/shader.h"
#include "render/sky_box.h"
#include "tests/render_camera/camera_fixture.h"

namespace {

using cameratest::isClearBlue;
using cameratest::kSize;
using cameratest::squareIndices;
using cameratest::squareVertices;
using scenetest::backBufferPixel;

// Converts degrees to radians in yawed and in the solve's expected angles.
constexpr float kPi = 3.14159265f;

// Element (r, c) of the matrix a variable holds (written transposed).
float matrixElement(const ShaderVariable* v, int r, int c) {
    float value;
    // Column c's four floats lie together in the constant buffer, so (r, c) is float 4c + r past
    // the variable's offset: (0, 1) is 16 bytes in. memcpy reads it from the raw bytes whatever
    // their alignment.
    std::memcpy(&value, v->buffer->bytes + v->offset + 4 * (4 * c + r), 4);
    return value;
}

vec3f vectorValue(const ShaderVariable* v) {
    vec3f value;
    // The three floats x, y, z, 12 bytes from the variable's offset.
    std::memcpy(&value, v->buffer->bytes + v->offset, 12);
    return value;
}

float floatValue(const ShaderVariable* v) {
    float value;
    std::memcpy(&value, v->buffer->bytes + v->offset, 4);
    return value;
}

void expectIdentity(const ShaderVariable* v) {
    // r and c go into the failure message to name the element that differs.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(matrixElement(v, r, c), r == c ? 1.0f : 0.0f, 1e-6f) << r << c;
}

// A camera transform at `position` looking down -z turned by `yawDegrees` about +y.
mat44f yawed(float yawDegrees, const vec3f& position) {
    // A rotation about +y: at 90 degrees m(0, 2) is -1 and m(2, 0) is 1; the translation is set
    // afterwards.
    const float a = yawDegrees * kPi / 180;
    mat44f m;
    m.loadIdentity();
    m(0, 0) = std::cos(a);
    m(0, 2) = -std::sin(a);
    m(2, 0) = std::sin(a);
    m(2, 2) = std::cos(a);
    m.setTranslation(position);
    return m;
}

// The sky box's calls, without a dome.
struct RecordingSky : SkyBox {
    using SkyBox::SkyBox;
    // Counts calls and records the manager's depth mode and the mesh filter's pass at the moment
    // of the call, drawing nothing.
    void render(RenderContext& context) override {
        ++calls;
        depthMode = graphics->depthMode;
        pass = context.meshFilter->pass();
    }
    // -1 marks a value never recorded.
    int calls = 0, depthMode = -1, pass = -1;
};

class ForwardCamera : public cameratest::CameraTest {
protected:
    void TearDown() override {
        camera.reset();
        root.reset();
        CameraTest::TearDown();
    }

    // Like the fixture's front camera: at (0, 0, 2) looking down -z, fov 90, clearing to blue.
    CameraForward& makeCamera(bool motionBlur, bool postProcess = true) {
        // Set before construction: the constructor decides from it whether blur resources exist,
        // as the first test's cases show.
        graphics->settings.postProcessEnabled = postProcess;
        camera = std::make_unique<CameraForward>(L"MAIN_CAMERA", graphics, motionBlur);
        camera->fov = 90;
        camera->matrix.setTranslation({0, 0, 2});
        camera->clearColor = {0, 0, 1, 1};
        // Small faces keep the cube-map pass quick; the side plays no part here.
        camera->setCubeMapSize(16);
        return *camera;
    }

    // Same material and shader as the fixture's square tree, but under any parent and not
    // compiled: call compileScene once every square is added.
    Mesh* addSquare(Node* parent, float x0, float y0, float x1, float y1, float z, bool transparent = false) {
        auto* mesh = new Mesh(L"square");
        mesh->vertices = squareVertices(x0, y0, x1, y1, z);
        mesh->indices = squareIndices();
        mesh->material = std::make_shared<Material>(L"dark", graphics);
        mesh->material->setShader(L"tzPerPixel");
        mesh->isTransparent = transparent;
        parent->addChild(mesh);
        return mesh;
    }

    // ROOT_NODE holding BLURRED_NODE and UNBLURRED_NODE, each empty until squares are added.
    void makeScene() {
        // Replacing root drops the previous scene; blurred and unblurred point into the new one.
        root = std::make_unique<Node>(L"ROOT_NODE");
        blurred = new Node(L"BLURRED_NODE");
        unblurred = new Node(L"UNBLURRED_NODE");
        root->addChild(blurred);
        root->addChild(unblurred);
    }

    void compileScene() {
        graphics->compile(root.get());
        Node::updateWorldMatrices(root.get());
    }

    void measureMarkers() {
        graphics->profiler->enabled = true;
        // With the counter past the interval the next frame is a measured one, so renderFrame
        // leaves its markers in the profiler.
        graphics->profiler->frameCounter = graphics->profiler->interval + 1;
    }

    std::vector<std::wstring> markerNames() const {
        std::vector<std::wstring> names;
        for (const GpuMarker& m : graphics->profiler->markers) names.push_back(m.name);
        return names;
    }

    // The solve's constants after one solve from `from` to `to` over dt.
    void solveBetween(const mat44f& from, const mat44f& to, float dt) {
        // from stands for the last frame's transform and to for this one's; apply runs before the
        // solve so the projection it copies belongs to this camera.
        camera->previousTransform = from;
        camera->matrix = to;
        camera->apply();
        camera->solveBlur(dt);
    }

    std::unique_ptr<CameraForward> camera;
    std::unique_ptr<Node> root;
    Node* blurred = nullptr;
    Node* unblurred = nullptr;
};

TEST_F(ForwardCamera, BlurResourcesNeedTheFlagAndPostProcessingAndFollowTheSampleCount) {
    // Blur resources exist only with both the flag and post-processing; the sample count picks the
    // target type and the multisampled shader variants.
    const struct {
        bool motionBlur, postProcess;
        int32_t samples;
        int32_t targetType;  // 0: no blur resources
        const wchar_t* blurShader;
        const wchar_t* radialShader;
    } cases[] = {
        {true, false, 1, 0, nullptr, nullptr},
        {false, true, 1, 0, nullptr, nullptr},
        {true, true, 1, 2, L"tzPostBlur", L"tzPostBlurRadial"},
        {true, true, 4, 7, L"tzPostBlur_MS", L"tzPostBlurRadialMS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.motionBlur << c.postProcess << c.samples);
        graphics->settings.aaSamples = c.samples;
        CameraForward& forward = makeCamera(c.motionBlur, c.postProcess);
        EXPECT_EQ(forward.motionBlur, c.motionBlur);
        if (c.targetType == 0) {
            EXPECT_FALSE(forward.blurTarget);
            EXPECT_EQ(forward.blurShader, nullptr);
            EXPECT_FALSE(forward.blurReady());
            continue;
        }
        ASSERT_TRUE(forward.blurTarget);
        EXPECT_EQ(forward.blurTarget->type, c.targetType);
        EXPECT_EQ(forward.blurTarget->width, kSize);
        EXPECT_EQ(forward.blurTarget->height, kSize);
        EXPECT_NE(forward.blurTarget->color, nullptr);
        EXPECT_NE(forward.blurTarget->depth, nullptr);
        ASSERT_NE(forward.blurShader, nullptr);
        ASSERT_NE(forward.radialBlurShader, nullptr);
        EXPECT_EQ(forward.blurShader->name, c.blurShader);
        EXPECT_EQ(forward.radialBlurShader->name, c.radialShader);
        // Once resources exist, every constant the solve writes is found in the blur shader.
        for (ShaderVariable* v : {forward.matProjectionInv, forward.matProjection, forward.cameraVelocity,
                                  forward.matAngularVelocity, forward.quality, forward.fpsCorrection, forward.speed})
            EXPECT_NE(v, nullptr);
        EXPECT_TRUE(forward.blurReady());
    }
}

TEST_F(ForwardCamera, DefaultsAndCubeMapSide) {
    graphics->settings.postProcessEnabled = false;
    CameraForward forward(L"MAIN_CAMERA", graphics, false);
    EXPECT_EQ(forward.blurQuality, 8);
    EXPECT_TRUE(forward.chromaticAberration);
    EXPECT_FALSE(forward.hdr);
    ASSERT_TRUE(forward.cubeMap);
    ASSERT_NE(forward.cubeMap->target, nullptr);
    EXPECT_EQ(forward.cubeMap->target->size, 512);
    EXPECT_EQ(forward.cubeMap->target->mips, 7);
    const struct {
        int32_t side, size, mips;
    } cases[] = {{64, 64, 7}, {1024, 1024, 7}, {16, 16, 5}, {1, 1, 1}, {0, 1, 1}};
    // Mips are log2(side) + 1, capped at 7, and a side below 1 becomes 1: 16 gives 4 + 1 = 5, 1024
    // would give 11 and is held at 7, 0 gives a 1 x 1 face with one level.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        // Output is captured so any ERROR line from rebuilding the faces fails the case.
        const std::string out = scenetest::captured([&] { forward.setCubeMapSize(c.side); });
        EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
        ASSERT_NE(forward.cubeMap->target, nullptr);
        EXPECT_EQ(forward.cubeMap->target->size, c.size);
        EXPECT_EQ(forward.cubeMap->target->mips, c.mips);
        EXPECT_NE(forward.cubeMap->target->shaderView, nullptr);
    }
}

TEST_F(ForwardCamera, FrameMarksItsStepsInOrder) {
    // The blurred frame replaces MAIN_PASS with BLUR_PASS, BLUR_SOLVE and UNBLUR_PASS and names
    // its transparent pass TRANSP_PASS; with no blurred node CUBEMAP is absent.
    const struct {
        bool motionBlur, postProcess, withBlurredNode;
        std::vector<std::wstring> markers;
    } cases[] = {
        {false, false, true, {L"SHADOW_MAP", L"CUBEMAP", L"MAIN_PASS", L"TRANS_PASS"}},
        // A flag without post-processing has no blur resources: the plain frame.
        {true, false, true, {L"SHADOW_MAP", L"CUBEMAP", L"MAIN_PASS", L"TRANS_PASS"}},
        {true, true, true, {L"SHADOW_MAP", L"CUBEMAP", L"BLUR_PASS", L"BLUR_SOLVE", L"UNBLUR_PASS", L"TRANSP_PASS"}},
        {true, true, false, {L"SHADOW_MAP", L"BLUR_PASS", L"BLUR_SOLVE", L"UNBLUR_PASS", L"TRANSP_PASS"}},
    };
    makeScene();
    addSquare(blurred, -1, -1, 1, 1, 0);
    compileScene();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.motionBlur << c.postProcess << c.withBlurredNode);
        makeCamera(c.motionBlur, c.postProcess);
        // Cleared so only this frame's markers are compared.
        graphics->profiler->markers.clear();
        measureMarkers();
        camera->renderFrame(c.withBlurredNode ? blurred : nullptr, unblurred, root.get(), 0.016f);
        EXPECT_EQ(markerNames(), c.markers);
        // Whatever the case, the frame ends with capture off, depth mode 0 and texture slots 5 and
        // 3 empty.
        EXPECT_FALSE(graphics->capturing);
        EXPECT_EQ(graphics->depthMode, 0);
        EXPECT_EQ(graphics->boundTextures[5], nullptr);
        EXPECT_EQ(graphics->boundTextures[3], nullptr);
        // Each marker's query is released before the list is emptied.
        for (GpuMarker& m : graphics->profiler->markers) gpu::safeRelease(m.query);
        graphics->profiler->markers.clear();
    }
}

TEST_F(ForwardCamera, NullBlurredNodeKeepsThePreviousCubeMapBound) {
    makeScene();
    addSquare(blurred, -1, -1, 1, 1, 0);
    compileScene();
    makeCamera(false, false);
    camera->renderFrame(blurred, unblurred, root.get(), 0.016f);
    ASSERT_EQ(graphics->reflectionCubeMap, camera->cubeMap.get());
    // The face index shows whether the second frame updated the cube map: a null blurred node must
    // leave it, and the bound cube map, as they were.
    const int32_t face = camera->cubeMapRenderer.currentFace;
    camera->renderFrame(nullptr, unblurred, root.get(), 0.016f);
    EXPECT_EQ(camera->cubeMapRenderer.currentFace, face);
    EXPECT_EQ(graphics->reflectionCubeMap, camera->cubeMap.get());
    // The manager never keeps pointing at a cube map the camera freed.
    camera->setCubeMapSize(32);
    EXPECT_EQ(graphics->reflectionCubeMap, nullptr);
    camera->renderFrame(blurred, unblurred, root.get(), 0.016f);
    EXPECT_EQ(graphics->reflectionCubeMap, camera->cubeMap.get());
    camera.reset();
    EXPECT_EQ(graphics->reflectionCubeMap, nullptr);
}

TEST_F(ForwardCamera, FrameDrawsToTheBackBufferWhateverWasBound) {
    const struct {
        bool motionBlur;
        int32_t samples;
    } cases[] = {{false, 1}, {true, 1}, {true, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.motionBlur << c.samples);
        graphics->settings.aaSamples = c.samples;
        makeScene();
        addSquare(unblurred, -0.5f, -0.5f, 0.5f, 0.5f, 0);
        compileScene();
        makeCamera(c.motionBlur);
        // An 8 x 8 target is bound first; the frame must still end on the back buffer.
        RenderTarget elsewhere(graphics, 1, 8, 8, true, true);
        graphics->setRenderTarget(&elsewhere);
        camera->renderFrame(blurred, unblurred, root.get(), 0.016f);
        // At distance 2 with fov 90 the half-width seen is 2, so the square's x of ±0.5 maps to
        // ±0.25 of the screen: pixels 24 to 40 of 64, covering the centre but not the corners.
        EXPECT_FALSE(isClearBlue(kSize / 2, kSize / 2));
        EXPECT_TRUE(isClearBlue(2, 2));
        EXPECT_TRUE(isClearBlue(kSize - 3, kSize - 3));
    }
}

TEST_F(ForwardCamera, BlurredFrameDrawsTheSkyIntoTheBlurredPart) {
    RecordingSky sky(graphics);
    makeScene();
    compileScene();
    makeCamera(true);
    camera->skyBox = &sky;
    // No cube-map update, whose faces would draw the sky too.
    camera->renderFrame(nullptr, unblurred, root.get(), 0.016f);
    EXPECT_EQ(sky.calls, 1);
    EXPECT_EQ(sky.depthMode, 1);  // behind what the blurred part drew
    EXPECT_EQ(sky.pass, 0);
}

// With or without motion blur, a square that writes no depth stays in front of the sky, and a
// blended one shows the sky through it, not the clear colour.
TEST_F(ForwardCamera, SkyStaysBehindSquaresThatBlendOrWriteNoDepth) {
    cameratest::colourCodedLighting(graphics);
    graphics->settings.worldDetail = 0;  // a dome without clouds
    std::unique_ptr<SkyBox> sky;
    // captured keeps the sky box's construction output out of the test log.
    scenetest::captured([&] { sky = std::make_unique<SkyBox>(graphics); });
    struct Case {
        bool motionBlur;
        int32_t depthMode, blendMode;
    };
    for (const Case& c : {Case{false, 1, 0}, Case{false, 0, 1}, Case{true, 1, 0}, Case{true, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << c.motionBlur << " " << c.depthMode << " " << c.blendMode);
        makeScene();
        // The square spans x -1.5 to -0.5, screen x -0.75 to -0.25, pixels 8 to 24: pixel 16 is on
        // it and pixel 48 shows only the sky.
        Mesh* square = addSquare(blurred, -1.5f, -0.5f, -0.5f, 0.5f, 0);
        square->material->depthMode = c.depthMode;
        square->material->blendMode = c.blendMode;
        compileScene();
        makeCamera(c.motionBlur);
        camera->skyBox = sky.get();
        camera->renderFrame(blurred, unblurred, root.get(), 0.016f);
        const gpu::test::Pixel p = backBufferPixel(16, kSize / 2);
        if (c.blendMode == 1) {
            // Untextured, the square's alpha is 0: the horizon behind it.
            EXPECT_GT(p.r, 200);
            EXPECT_EQ(p.b, 0);
        } else {
            // An opaque square stays dark over the red horizon.
            EXPECT_LT(p.r, 100);
        }
        EXPECT_GT(backBufferPixel(48, kSize / 2).r, 200);  // the horizon beside it
    }
}

TEST_F(ForwardCamera, TransparentPassIsDrawnAfterTheSharpPart) {
    makeScene();
    // Added to the root itself, so it belongs to neither the blurred nor the unblurred node; the
    // centre shows it all the same.
    addSquare(root.get(), -0.5f, -0.5f, 0.5f, 0.5f, 0, true);
    compileScene();
    makeCamera(true);
    camera->renderFrame(blurred, unblurred, root.get(), 0.016f);
    EXPECT_FALSE(isClearBlue(kSize / 2, kSize / 2));
    EXPECT_TRUE(isClearBlue(2, 2));
}

// Counts along the middle row the pixels in [x0, x1) that are neither the clear blue nor as dark
// as the squares: the smear's blend of the two.
int blendedPixels(int x0, int x1) {
    int count = 0;
    for (int x = x0; x < x1; ++x) {
        const gpu::test::Pixel p = backBufferPixel(x, kSize / 2);
        // p.b > 40 leaves out the near-black squares and isClearBlue the untouched background, so
        // only mixtures of the two are counted.
        if (!isClearBlue(x, kSize / 2) && p.b > 40) ++count;
    }
    return count;
}

TEST_F(ForwardCamera, MovingCameraBlursTheBlurredPartOnly) {
    const struct {
        float step;
        bool blurs;
    } cases[] = {{0, false}, {0.3f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        makeScene();
        addSquare(blurred, -1.6f, -0.6f, -0.4f, 0.6f, 0);
        addSquare(unblurred, 0.4f, -0.6f, 1.6f, 0.6f, 0);
        compileScene();
        makeCamera(true);
        // The first frame sets previousTransform and the second sees the step. A step of 0.3 at
        // half-width 2 shifts the picture by 0.15 of its half-width, about 5 of 64 pixels.
        camera->renderFrame(blurred, unblurred, root.get(), 0.001f);
        camera->matrix.setTranslation({c.step, 0, 2});
        camera->renderFrame(blurred, unblurred, root.get(), 0.001f);
        // The blurred square covers about x 2 .. 21 of the image, the sharp one 34 .. 53.
        EXPECT_EQ(blendedPixels(0, 28) >= 3, c.blurs) << blendedPixels(0, 28);
        // The sharp square shows no smear whatever the motion.
        EXPECT_EQ(blendedPixels(28, kSize), 0);
        EXPECT_FALSE(isClearBlue(43, kSize / 2));
        EXPECT_FALSE(isClearBlue(12, kSize / 2));
    }
}

TEST_F(ForwardCamera, SharpPartIsDepthTestedAgainstTheBlurredDepth) {
    makeScene();
    // The blurred square in front of the left half of the sharp one.
    addSquare(blurred, -1, -0.5f, 0, 0.5f, 1);
    addSquare(unblurred, -1, -0.5f, 1, 0.5f, 0);
    compileScene();
    makeCamera(true);
    camera->renderFrame(blurred, unblurred, root.get(), 0.016f);
    // Reads the depth buffer's value at one pixel; nearer surfaces give smaller values.
    auto depthAt = [](int x, int y) {
        gpu::test::Pixel p;
        EXPECT_TRUE(gpu::test::readPixel(vrxState().context, vrxGetDepthBuffer()->texture, x, y, p));
        return p.value;
    };
    const float front = depthAt(kSize / 2 - 8, kSize / 2);  // the blurred square, nearer
    const float back = depthAt(kSize / 2 + 8, kSize / 2);   // the sharp square alone
    EXPECT_LT(front, back);
    EXPECT_LT(back, 1.0f);
    EXPECT_EQ(depthAt(1, 1), 1.0f);  // the solve keeps the background at the far plane
}

TEST_F(ForwardCamera, SolveConstants) {
    makeCamera(true);
    // Expected values follow angle / dt x 0.0015 and distance / dt x 0.0015: sideways travel of 1
    // over 0.01 gives 0.15, and a 10 degree turn gives 0.1745 / 0.01 x 0.0015 = 0.0262, taken
    // whole from 0. A 40 degree turn (0.1047) moves the smoothed 0.2 a tenth of the way, to about
    // 0.1905. No turn resets the smoothed speed to 0, and dt 0 gives no motion.
    const struct {
        const char* what;
        mat44f from, to;
        float dt;
        float smoothedBefore;
        float angle;  // expected smoothed angle
        vec3f velocity;
    } cases[] = {
        {"no turn", yawed(0, {0, 0, 2}), yawed(0, {0, 0, 2}), 0.01f, 0.5f, 0, {0, 0, 0}},
        {"sideways travel", yawed(0, {-1, 0, 2}), yawed(0, {0, 0, 2}), 0.01f, 0, 0, {0.15f, 0, 0}},
        {"small turn", yawed(0, {0, 0, 2}), yawed(10, {0, 0, 2}), 0.01f, 0, 10 * kPi / 180 / 0.01f * 0.0015f, {}},
        {"large turn moves a tenth of the way", yawed(0, {0, 0, 2}), yawed(40, {0, 0, 2}), 0.01f, 0.2f,
         0.2f + (40 * kPi / 180 / 0.01f * 0.0015f - 0.2f) * 0.1f, {}},
        {"a frame of no length", yawed(0, {-1, 0, 2}), yawed(10, {0, 0, 2}), 0, 0, 0, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set first, since the solve blends from it.
        camera->smoothedAngularSpeed = c.smoothedBefore;
        solveBetween(c.from, c.to, c.dt);
        EXPECT_NEAR(camera->smoothedAngularSpeed, c.angle, 1e-4f);
        const vec3f v = vectorValue(camera->cameraVelocity);
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
        // Velocity is checked only where both transforms share their rotation; the turning cases
        // only need it finite.
        if (c.from(0, 0) == c.to(0, 0)) {
            EXPECT_NEAR(v.x, c.velocity.x, 1e-5f);
            EXPECT_NEAR(v.y, c.velocity.y, 1e-5f);
            EXPECT_NEAR(v.z, c.velocity.z, 1e-5f);
        }
        // A zero angle gives the identity; otherwise element (0, 0) holds the cosine of the
        // smoothed angle.
        if (c.angle == 0) expectIdentity(camera->matAngularVelocity);
        else EXPECT_NEAR(matrixElement(camera->matAngularVelocity, 0, 0), std::cos(c.angle), 1e-5f);
        EXPECT_EQ(floatValue(camera->quality), camera->blurQuality);
        // The solve keeps this frame's transform as the previous one for the next.
        for (int i = 0; i < 16; ++i) EXPECT_EQ(camera->previousTransform.m[i], c.to.m[i]);
    }
}

TEST_F(ForwardCamera, SolveWritesTheProjectionAndItsInverse) {
    makeCamera(true);
    camera->blurQuality = 3;
    solveBetween(yawed(0, {0, 0, 2}), yawed(0, {0, 0, 2}), 0.016f);
    const mat44f p = graphics->getProjection();
    // The inverse is compared at 1e-4, looser than the projection itself.
    const mat44f inv = inverse(p);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            EXPECT_FLOAT_EQ(matrixElement(camera->matProjection, r, c), p(r, c));
            EXPECT_NEAR(matrixElement(camera->matProjectionInv, r, c), inv(r, c), 1e-4f);
        }
    EXPECT_EQ(floatValue(camera->quality), 3);
    // The solve leaves no blur texture bound for the passes after it.
    EXPECT_EQ(graphics->boundTextures[1], nullptr);
    EXPECT_EQ(graphics->boundTextures[2], nullptr);
}

TEST_F(ForwardCamera, FirstSolveSeesNoMotionFromTheOrigin) {
    makeCamera(true);
    // No previousTransform is set, yet a camera far from the origin and turned 30 degrees reads as
    // still on its first solve.
    camera->matrix = yawed(30, {5, 1, 2});
    camera->apply();
    camera->solveBlur(0.016f);
    const vec3f v = vectorValue(camera->cameraVelocity);
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, 0);
    EXPECT_EQ(v.z, 0);
    EXPECT_EQ(camera->smoothedAngularSpeed, 0);
    expectIdentity(camera->matAngularVelocity);
}

TEST_F(ForwardCamera, ResizeRecreatesTheBlurTargetAndKeepsTheCubeMap) {
    makeCamera(true);
    const CubeMap* cube = camera->cubeMap.get();
    // graphics->resize reaches the camera, which rebuilds the blur target at 32 x 48 while the
    // cube map stays the same object.
    graphics->resize(32, 48);
    ASSERT_TRUE(camera->blurTarget);
    EXPECT_EQ(camera->blurTarget->width, 32);
    EXPECT_EQ(camera->blurTarget->height, 48);
    EXPECT_EQ(camera->cubeMap.get(), cube);
    // A minimised window reports 0 x 0; the target waits for a real size.
    camera->onResize({0, 0, nullptr});
    ASSERT_TRUE(camera->blurTarget);
    EXPECT_EQ(camera->blurTarget->width, 32);
}

TEST_F(ForwardCamera, ResizeReachesTheOverrideAndStopsWithTheCamera) {
    struct Counting : CameraForward {
        using CameraForward::CameraForward;
        void onResize(const OnWindowResizeEvent& event) override {
            ++resizes;
            CameraForward::onResize(event);
        }
        int resizes = 0;
    };
    graphics->settings.postProcessEnabled = false;
    // The camera adds one resize listener on construction and removes it on destruction.
    const size_t before = graphics->resizeListeners.size();
    {
        Counting counting(L"MAIN_CAMERA", graphics, false);
        EXPECT_EQ(graphics->resizeListeners.size(), before + 1);
        // The listener reaches the subclass's override through virtual dispatch.
        graphics->resize(40, 40);
        EXPECT_EQ(counting.resizes, 1);
    }
    EXPECT_EQ(graphics->resizeListeners.size(), before);
    graphics->resize(48, 48);  // no listener of the destroyed camera is left to run
}

TEST_F(ForwardCamera, ResetAdaptationClearsTwoAdaptationTargetsOnlyWithHDR) {
    makeCamera(false, false);
    // Counters reset before each call, so only its own clears are counted.
    gpu::test::resetCounters();
    camera->resetAdaptation();
    EXPECT_EQ(gpu::test::calls(gpu::test::Call::ClearRenderTargetView), 0u);
    camera->hdr = std::make_unique<HDR>(graphics);
    gpu::test::resetCounters();
    camera->resetAdaptation();
    EXPECT_EQ(gpu::test::calls(gpu::test::Call::ClearRenderTargetView), 2u);
}

TEST_F(ForwardCamera, WithHDRTheFrameGoesToItsSceneTargetAndResizeReplacesIt) {
    makeScene();
    addSquare(unblurred, -0.5f, -0.5f, 0.5f, 0.5f, 0);
    compileScene();
    makeCamera(true);
    camera->hdr = std::make_unique<HDR>(graphics);
    // With an HDR object set, the camera's target becomes HDR's scene target.
    camera->renderFrame(blurred, unblurred, root.get(), 0.016f);
    EXPECT_EQ(camera->target, camera->hdr->sceneTarget);
    const HDR* first = camera->hdr.get();
    // A resize puts a new HDR object at the new size in place of the old one.
    graphics->resize(32, 32);
    ASSERT_TRUE(camera->hdr);
    EXPECT_NE(camera->hdr.get(), first);
    EXPECT_EQ(camera->hdr->sceneTarget->width, 32);
}

}  // namespace
