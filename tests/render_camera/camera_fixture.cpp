/*
 * Builds the pieces the camera tests share: squareVertices and squareIndices make a quad with
 * normal +z that draws from either side, squareTree puts one such mesh under a root, compiles it
 * and updates world matrices, and frontCamera aims a camera at the origin from z = 2.
 * CameraTest::SetUp runs the scene fixture's setup and then begins a frame, so each test draws
 * into a started frame. isClearBlue checks a back-buffer pixel for exactly the blue that
 * frontCamera clears to.
 */
#include "tests/render_camera/camera_fixture.h"

#include "render/scene/material.h"

namespace cameratest {

std::vector<MeshVertex> squareVertices(float x0, float y0, float x1, float y1, float z) {
    const vec3f n{0, 0, 1}, t{1, 0, 0};
    return {{{x0, y0, z}, n, {0, 1}, t}, {{x1, y0, z}, n, {1, 1}, t}, {{x1, y1, z}, n, {1, 0}, t},
            {{x0, y1, z}, n, {0, 0}, t}};
}

const std::vector<uint16_t>& squareIndices() {
    // Triangles (0, 1, 2) and (0, 2, 3), then the same two reversed, so whichever winding is
    // culled the square is still drawn.
    static const std::vector<uint16_t> indices = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
    return indices;
}

bool isClearBlue(int x, int y) {
    const gpu::test::Pixel p = scenetest::backBufferPixel(x, y);
    return p.b == 255 && p.r == 0 && p.g == 0;
}

void colourCodedLighting(GraphicsManager* graphics) {
    LightingParams& l = graphics->lighting;
    l.horizonLow = l.horizonHigh = {1, 0, 0};
    l.skyLow = l.skyHigh = {0, 1, 0};
    l.ambientLow = l.ambientHigh = {0, 0, 1};
    l.sunLow = l.sunHigh = {0, 0, 0};
    graphics->updateLighting();
}

void CameraTest::SetUp() {
    SceneTest::SetUp();
    graphics->beginFrame();
}

std::unique_ptr<Node> CameraTest::squareTree(float x0, float y0, float x1, float y1, float z, Mesh** meshOut) {
    auto root = std::make_unique<Node>(L"root");
    auto* mesh = new Mesh(L"square");
    mesh->vertices = squareVertices(x0, y0, x1, y1, z);
    mesh->indices = squareIndices();
    mesh->material = std::make_shared<Material>(L"dark", graphics);
    mesh->material->setShader(L"tzPerPixel");
    root->addChild(mesh);
    graphics->compile(root.get());
    Node::updateWorldMatrices(root.get());
    if (meshOut) *meshOut = mesh;
    return root;
}

std::unique_ptr<Camera> CameraTest::frontCamera() {
    auto camera = std::make_unique<Camera>(L"front", graphics);
    camera->fov = 90;
    camera->matrix.setTranslation({0, 0, 2});
    camera->clearColor = {0, 0, 1, 1};
    return camera;
}

}  // namespace cameratest
