#pragma once
// Keeps the environment reflection cube map up to date: each call renders a number of the six
// faces from the main camera's position, cycling through them, then mip-maps the cube and binds it
// for the scene materials.
#include <cstdint>

#include "core/event.h"
#include "core/mat44f.h"
#include "render/camera/camera.h"

class CubeMap;
class GraphicsManager;
class Node;

class CubeMapRenderer {
public:
    static constexpr int32_t kFaces = 6;
    static constexpr int32_t kCubeMapSlot = 10;

    explicit CubeMapRenderer(GraphicsManager* graphics);
    virtual ~CubeMapRenderer() = default;
    CubeMapRenderer(const CubeMapRenderer&) = delete;
    CubeMapRenderer& operator=(const CubeMapRenderer&) = delete;

    // Draws `facesPerFrame` faces of `cube` from the main camera's position (its sky box too);
    // the cube is mip-mapped and bound on slot 10 as the manager's reflection cube map even when
    // no face is drawn.
    void render(CubeMap* cube, Node* node, Camera* mainCamera);
    void setClipPlanes(float nearPlane, float farPlane);

    int32_t facesPerFrame = 6;  // 0 draws none; render brings it into 0 .. 6
    Event<int> beforeRenderListeners;
    Event<int> afterRenderListeners;
    GraphicsManager* graphics = nullptr;
    mat44f faceTransforms[kFaces];  // camera rows right, up, back per face; row 3 set at render time
    Camera camera;
    int32_t currentFace = 0;  // the next face to draw

private:
    void renderFace(CubeMap* cube, Node* node, Camera* mainCamera);
};
