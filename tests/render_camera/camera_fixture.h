#pragma once
// A headless device with helpers to build small compiled mesh trees and to read the 64 x 64
// back buffer.
#include <memory>
#include <vector>

#include "render/camera/camera.h"
#include "render/scene/mesh.h"
#include "render/scene/node.h"
#include "tests/render_scene/scene_fixture.h"

namespace cameratest {

using scenetest::kSize;

// A square in the plane z = `z` from (x0, y0) to (x1, y1), both windings.
std::vector<MeshVertex> squareVertices(float x0, float y0, float x1, float y1, float z);
const std::vector<uint16_t>& squareIndices();

// True where the clear colour (blue) was left.
bool isClearBlue(int x, int y);

// Test lighting where the horizon is red, the sky green, the ambient light blue and the sun dark,
// so every part of a picture with a sky says where it came from.
void colourCodedLighting(GraphicsManager* graphics);

class CameraTest : public scenetest::SceneTest {
protected:
    // Starts a frame, so the back buffer is the bound target.
    void SetUp() override;
    // A root with one child mesh (untextured "tzPerPixel": it draws dark), compiled.
    std::unique_ptr<Node> squareTree(float x0, float y0, float x1, float y1, float z, Mesh** meshOut = nullptr);
    // Camera at (0, 0, 2) looking down -z, fov 90, square aspect, clearing to blue.
    std::unique_ptr<Camera> frontCamera();
};

}  // namespace cameratest
