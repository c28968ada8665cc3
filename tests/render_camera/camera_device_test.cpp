// The camera against a real headless device: what apply hands the graphics manager, the clear
// modes, mirror images and the plain one-pass render with and without a sky box.
#include <gtest/gtest.h>

#include <cstring>

#include "render/camera/camera_mesh_filter.h"
#include "render/graphics_manager.h"
#include "render/scene/material.h"
#include "render/shader.h"
#include "render/sky_box.h"
#include "tests/render_camera/camera_fixture.h"

namespace {

using cameratest::isClearBlue;
using gpu::test::Call;

// Reads four bytes at a byte offset with memcpy, which avoids alignment and aliasing trouble on
// the raw buffer.
float cbFloat(const ConstantBuffer* cb, int offset) {
    float v;
    std::memcpy(&v, cb->bytes + offset, 4);
    return v;
}

// Element (r, c) of a matrix the manager stored transposed at `offset`.
float cbMatrix(const ConstantBuffer* cb, int offset, int r, int c) { return cbFloat(cb, offset + 4 * (4 * c + r)); }

// Records what the scene looked like when the camera asked it to draw.
class RecordingSky : public SkyBox {
public:
    explicit RecordingSky(GraphicsManager* graphics) : graphics(graphics) {}
    // Takes a snapshot of the manager and the render context at the moment the camera draws the
    // sky.
    void render(RenderContext& context) override {
        ++calls;
        depthMode = graphics->depthMode;
        world = graphics->world;
        // Counts taken at this point show whether the scene and the colour clear happened before
        // the sky.
        drawsBefore = gpu::test::calls(Call::DrawIndexed);
        colourClearsBefore = gpu::test::calls(Call::ClearRenderTargetView);
        camera = context.camera;
        contextGraphics = context.graphics;
        hasMaterialFilter = context.materialFilter != nullptr;
        // -1 records that no mesh filter was given.
        pass = context.meshFilter ? context.meshFilter->pass() : -1;
    }
    GraphicsManager* graphics;
    int calls = 0;
    int32_t depthMode = -1;
    mat44f world;
    uint64_t drawsBefore = 0, colourClearsBefore = 0;
    // The filters live in the pass; only what they said is kept.
    Camera* camera = nullptr;
    GraphicsManager* contextGraphics = nullptr;
    bool hasMaterialFilter = false;
    int32_t pass = -1;
};

class CameraDevice : public cameratest::CameraTest {};

// With no aspect override the aspect follows the window: 128×64 gives 2, so the x scale is half
// the y scale.
TEST_F(CameraDevice, WindowAspectWhenNotOverridden) {
    Camera camera(L"c", graphics);
    graphics->resize(128, 64);
    const mat44f p = camera.getProjectionMatrix();
    EXPECT_NEAR(p(0, 0), p(1, 1) / 2, 1e-5f);
}

// Checks the camera buffer layout: view matrix at byte 0, projection at 64, position at 192 to
// 200, then near, far and fov at 208, 212 and 216. The frustum is built from view times
// projection.
TEST_F(CameraDevice, ApplyHandsMatricesAndLensToTheManager) {
    Camera camera(L"c", graphics);
    camera.matrix.setTranslation({1, 2, 3});
    camera.pitch(0.3f);
    camera.nearPlane = 0.5f;
    camera.farPlane = 800;
    camera.fov = 45;
    camera.apply();

    const mat44f p = camera.getProjectionMatrix();
    const mat44f v = camera.getViewMatrix();
    const ConstantBuffer* cb = graphics->cbCamera;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            EXPECT_FLOAT_EQ(graphics->getProjection()(r, c), p(r, c));
            EXPECT_FLOAT_EQ(cbMatrix(cb, 0, r, c), v(r, c));
            EXPECT_FLOAT_EQ(cbMatrix(cb, 64, r, c), p(r, c));
            EXPECT_FLOAT_EQ(camera.frustum.matrix(r, c), (v * p)(r, c));
        }
    EXPECT_FLOAT_EQ(cbFloat(cb, 192), 1);
    EXPECT_FLOAT_EQ(cbFloat(cb, 196), 2);
    EXPECT_FLOAT_EQ(cbFloat(cb, 200), 3);
    EXPECT_FLOAT_EQ(cbFloat(cb, 208), 0.5f);
    EXPECT_FLOAT_EQ(cbFloat(cb, 212), 800);
    EXPECT_FLOAT_EQ(cbFloat(cb, 216), 45);
}

// Mirroring negates only the x scale, which swaps the left and right planes.
TEST_F(CameraDevice, MirroredFlipsTheProjectionAndTheFrustum) {
    Camera camera(L"c", graphics);
    camera.aspect = 1;
    camera.apply();
    const mat44f plain = graphics->getProjection();
    const float plainLeft[4] = {camera.frustum.planes[2][0], camera.frustum.planes[2][1], camera.frustum.planes[2][2],
                                camera.frustum.planes[2][3]};
    camera.mirrored = true;
    camera.apply();
    const mat44f flipped = graphics->getProjection();
    EXPECT_FLOAT_EQ(flipped(0, 0), -plain(0, 0));
    EXPECT_FLOAT_EQ(flipped(1, 1), plain(1, 1));
    // The right plane of the mirror image is the left plane of the plain one.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(camera.frustum.planes[3][i], plainLeft[i], 1e-6f) << i;
}

// Mode 0 clears colour, 1 clears depth and 2 clears both; 3 and out-of-range values such as -1
// clear nothing.
TEST_F(CameraDevice, ClearModes) {
    struct Case {
        int32_t mode;
        uint64_t colourClears, depthClears;
    };
    for (const Case& c : {Case{0, 1, 0}, Case{1, 0, 1}, Case{2, 1, 1}, Case{3, 0, 0}, Case{-1, 0, 0}}) {
        Camera camera(L"c", graphics);
        camera.clearMode = c.mode;
        gpu::test::resetCounters();
        camera.clear();
        EXPECT_EQ(gpu::test::calls(Call::ClearRenderTargetView), c.colourClears) << "mode " << c.mode;
        EXPECT_EQ(gpu::test::calls(Call::ClearDepthStencilView), c.depthClears) << "mode " << c.mode;
    }
}

// The back buffer is read back, so the clear colour (0, 1, 0, 1) must show up as pure green at
// that pixel.
TEST_F(CameraDevice, ClearUsesTheClearColour) {
    Camera camera(L"c", graphics);
    camera.clearColor = {0, 1, 0, 1};
    camera.clearMode = 0;
    camera.clear();
    const gpu::test::Pixel p = scenetest::backBufferPixel(10, 10);
    EXPECT_EQ(p.g, 255);
    EXPECT_EQ(p.r, 0);
    EXPECT_EQ(p.b, 0);
}

TEST_F(CameraDevice, RenderDrawsTheTreeWhereItIs) {
    // A square left of the view's centre.
    std::unique_ptr<Node> root = squareTree(-1.5f, -0.5f, -0.5f, 0.5f, 0);
    std::unique_ptr<Camera> camera = frontCamera();
    const int32_t drawsBefore = graphics->drawCalls;
    camera->render(root.get(), 0);
    EXPECT_EQ(graphics->drawCalls, drawsBefore + 1);
    // The square covers (16, 32) in the left half, while (48, 32) to its right and (16, 4) above
    // it keep the clear colour.
    EXPECT_FALSE(isClearBlue(16, 32));
    EXPECT_TRUE(isClearBlue(48, 32));
    EXPECT_TRUE(isClearBlue(16, 4));
}

TEST_F(CameraDevice, MirroredImageIsFlippedHorizontally) {
    std::unique_ptr<Node> root = squareTree(-1.5f, -0.5f, -0.5f, 0.5f, 0);
    std::unique_ptr<Camera> camera = frontCamera();
    camera->mirrored = true;
    camera->render(root.get(), 0);
    // Mirrored, the square's pixels move from the left half to the right.
    EXPECT_TRUE(isClearBlue(16, 32));
    EXPECT_FALSE(isClearBlue(48, 32));
}

TEST_F(CameraDevice, RenderSkipsWhatTheFrustumLeavesOut) {
    // At z 5 the square lies behind the front camera, so the frustum rejects it and the draw count
    // is unchanged.
    std::unique_ptr<Node> root = squareTree(-0.5f, -0.5f, 0.5f, 0.5f, 5);  // behind the camera
    std::unique_ptr<Camera> camera = frontCamera();
    const int32_t drawsBefore = graphics->drawCalls;
    camera->render(root.get(), 0);
    EXPECT_EQ(graphics->drawCalls, drawsBefore);
    EXPECT_TRUE(isClearBlue(32, 32));
}

TEST_F(CameraDevice, SkyBoxGoesAfterTheSceneOnlyOverADepthClearToTheFarPlane) {
    struct Case {
        const char* what;
        int32_t clearMode;
        float clearDepth;
        bool afterScene;
    };
    // The sky draws after the scene only when depth is cleared, by mode 1 or 2, to exactly 1. Then
    // it is depth-tested without writing (mode 1) after the one scene draw; otherwise it draws
    // first with depth off (mode 2), before any draw.
    for (const Case& c : {Case{"colour and depth", 2, 1, true}, Case{"depth alone", 1, 1, true},
                          Case{"colour alone", 0, 1, false}, Case{"depth cleared nearer", 2, 0.5f, false},
                          Case{"nothing cleared", 3, 1, false}}) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Node> root = squareTree(-1.5f, -0.5f, -0.5f, 0.5f, 0);
        std::unique_ptr<Camera> camera = frontCamera();
        camera->clearMode = c.clearMode;
        camera->clearDepth = c.clearDepth;
        RecordingSky sky(graphics);
        camera->skyBox = &sky;
        // Giving the world a non-identity value beforehand makes the identity seen by the sky
        // (diagonal indices 0, 5, 10, 15) proof that the render reset it.
        graphics->setWorld(camera->matrix);  // anything but the identity
        gpu::test::resetCounters();
        camera->render(root.get(), 0);

        EXPECT_EQ(camera->skyAfterScene(), c.afterScene);
        EXPECT_EQ(sky.calls, 1);
        // Behind the scene it is tested without writing; in front of it, untested.
        EXPECT_EQ(sky.depthMode, c.afterScene ? 1 : 2);
        EXPECT_EQ(sky.drawsBefore, c.afterScene ? 1u : 0u);
        // The colour clear comes before the sky in modes 0 and 2, the ones that clear colour.
        EXPECT_EQ(sky.colourClearsBefore, c.clearMode == 0 || c.clearMode == 2 ? 1u : 0u);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(sky.world.m[i], i % 5 == 0 ? 1 : 0);
        EXPECT_EQ(sky.camera, camera.get());
        EXPECT_EQ(sky.contextGraphics, graphics);
        EXPECT_EQ(sky.pass, 0);
        EXPECT_TRUE(sky.hasMaterialFilter);
        // Depth mode is back to 0 once the render finishes.
        EXPECT_EQ(graphics->depthMode, 0);
    }
}

// The sky waits for the opaque scene only while everything that scene draws writes depth and
// replaces colour; a drawable it does not draw has no say.
TEST_F(CameraDevice, SkyGoesFirstWhenTheOpaqueSceneDrawsOverWhatIsBehind) {
    struct Case {
        const char* what;
        int32_t depthMode, blendMode;
        bool transparent = false, offScreen = false, inactive = false;
        bool afterScene;
    };
    // Depth modes 0 and 3 write depth, and blend modes 0 and 2 replace colour. Modes 1 and 2 of
    // depth, or 1 and 3 of blend, put the sky first, unless that mesh is transparent, behind the
    // camera or inactive and so not drawn in the opaque pass.
    for (const Case& c : {Case{"plain", 0, 0, false, false, false, true},
                          Case{"less-equal", 3, 0, false, false, false, true},
                          Case{"alpha to coverage", 0, 2, false, false, false, true},
                          Case{"tested, not written", 1, 0, false, false, false, false},
                          Case{"depth off", 2, 0, false, false, false, false},
                          Case{"blended", 0, 1, false, false, false, false},
                          Case{"colour not written", 0, 3, false, false, false, false},
                          Case{"blended but in the transparent pass", 0, 1, true, false, false, true},
                          Case{"blended behind the camera", 0, 1, false, true, false, true},
                          Case{"blended in an inactive subtree", 0, 1, false, false, true, true}}) {
        SCOPED_TRACE(c.what);
        auto root = std::make_unique<Node>(L"root");
        Mesh* plain = nullptr;
        root->addChild(squareTree(-1.5f, -0.5f, -0.5f, 0.5f, 0, &plain).release());
        Mesh* other = nullptr;
        Node* group = squareTree(0.5f, -0.5f, 1.5f, 0.5f, c.offScreen ? 5 : 0, &other).release();
        root->addChild(group);
        group->setActive(!c.inactive);
        other->material->depthMode = c.depthMode;
        other->material->blendMode = c.blendMode;
        other->isTransparent = c.transparent;
        // World matrices are recomputed after the tree and its activity are changed, so culling
        // sees the final positions.
        Node::updateWorldMatrices(root.get());
        std::unique_ptr<Camera> camera = frontCamera();
        RecordingSky sky(graphics);
        camera->skyBox = &sky;
        gpu::test::resetCounters();
        camera->render(root.get(), 0);

        EXPECT_EQ(sky.calls, 1);
        EXPECT_EQ(sky.depthMode, c.afterScene ? 1 : 2);
        // A sky drawn after the scene has seen every draw of this render, however many the cases
        // leave.
        EXPECT_EQ(sky.drawsBefore, c.afterScene ? gpu::test::calls(Call::DrawIndexed) : 0u);
    }
}

TEST_F(CameraDevice, RenderPassesTheCamerasLayerLimit) {
    Mesh* mesh = nullptr;
    std::unique_ptr<Node> root = squareTree(-1.5f, -0.5f, -0.5f, 0.5f, 0, &mesh);
    mesh->layer = 3;
    std::unique_ptr<Camera> camera = frontCamera();
    // The layer limit is truncated to an integer: 2.9 gives 2, excluding the layer-3 mesh, and 3.5
    // gives 3, including it.
    camera->maxLayer = 2.9f;  // truncated to 2
    camera->render(root.get(), 0);
    EXPECT_TRUE(isClearBlue(16, 32));
    camera->maxLayer = 3.5f;
    camera->render(root.get(), 0);
    EXPECT_FALSE(isClearBlue(16, 32));
}

TEST_F(CameraDevice, DebugAxesDrawOneLineBatch) {
    Camera camera(L"c", graphics);
    camera.debugMode = 1;
    gpu::test::resetCounters();
    const uint64_t before = gpu::test::calls(Call::Draw) + gpu::test::calls(Call::DrawIndexed);
    // With debugMode 1 the axes come as a single draw call, and the depth mode is left at 0
    // afterwards.
    camera.drawDebug(false);
    EXPECT_EQ(gpu::test::calls(Call::Draw) + gpu::test::calls(Call::DrawIndexed), before + 1);
    EXPECT_EQ(graphics->depthMode, 0);
}

}  // namespace
