#include "render/camera/cube_map_renderer.h"

#include "core/setting_clamp.h"
#include "render/cube_map.h"
#include "render/device/vrx_records.h"
#include "render/device/vrx_render_target.h"
#include "render/device/vrx_states.h"
#include "render/gpu_profiler.h"
#include "render/graphics_manager.h"

namespace {

constexpr int32_t kDrawSampler = 5;

// Rows right, up, back of each face's camera (it looks along minus back); the faces look along
// -X, +X, +Y, -Y, +Z, -Z.
constexpr float kFaceRows[6][3][3] = {
    {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},   {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
    {{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},  {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
};

}  // namespace

CubeMapRenderer::CubeMapRenderer(GraphicsManager* graphics_)
    : graphics(graphics_), camera(L"CUBEMAP_RENDERER_CAMERA", graphics_) {
    for (int32_t f = 0; f < kFaces; ++f) {
        mat44f& m = faceTransforms[f];
        m.loadIdentity();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) m(r, c) = kFaceRows[f][r][c];
    }
    camera.fov = 90;
    camera.aspect = 1;
    camera.nearPlane = 0.01f;
    camera.farPlane = 350;
    camera.maxLayer = 0;
    camera.isCubeMapCamera = true;
}

void CubeMapRenderer::setClipPlanes(float nearPlane, float farPlane) {
    camera.nearPlane = nearPlane;
    camera.farPlane = farPlane;
}

void CubeMapRenderer::render(CubeMap* cube, Node* node, Camera* mainCamera) {
    // More than the six faces would draw faces this frame has drawn already; kept, so the
    // warning comes once.
    facesPerFrame = clampSetting(L"CUBEMAP", L"FACES_PER_FRAME", facesPerFrame, 0, kFaces);
    if (facesPerFrame > 0) beforeRenderListeners.trigger(0);
    graphics->cubeMapPass = true;
    vrxSetSampler(graphics->samplers[kDrawSampler], 0);
    // No material may sample the cube while it is being drawn.
    vrxSetCubeTexture(nullptr, kCubeMapSlot);
    graphics->reflectionCubeMap = nullptr;

    if (cube)
        for (int32_t i = 0; i < facesPerFrame; ++i) renderFace(cube, node, mainCamera);
    graphics->profiler->mark(L"CUBEMAP");
    vrxSetRenderTargets(nullptr, nullptr);
    if (cube) {
        cube->generateMips(-1);
        cube->bind(kCubeMapSlot);
    }
    graphics->reflectionCubeMap = cube;
    vrxSetSampler(graphics->samplers[0], 0);
    graphics->profiler->mark(L"CUBEMAP");
    graphics->cubeMapPass = false;
    if (facesPerFrame > 0) afterRenderListeners.trigger(0);
}

void CubeMapRenderer::renderFace(CubeMap* cube, Node* node, Camera* mainCamera) {
    cube->bindFace(currentFace);
    // Binding a face moves only the current depth view; the camera's colour clear must reach the
    // face too, not the target bound before.
    if (cube->target) vrxSetCurrentColorView(cube->target->faceViews[currentFace]);
    camera.matrix = faceTransforms[currentFace];
    if (mainCamera) {
        camera.matrix.setTranslation(mainCamera->matrix.getTranslation());
        camera.skyBox = mainCamera->skyBox;
    }
    camera.render(node, 0);
    currentFace = (currentFace + 1) % kFaces;
}
