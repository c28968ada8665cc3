#pragma once
// A headless 64 x 64 window (made once per process) with the device layer started on it for each
// test, pass-through shaders for the immediate-mode vertex layout, and read-back helpers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/gpu/gpu.h"
#include "platform/gpu/gpu_test.h"
#include "render/device/vrx.h"

namespace vrxtest {

constexpr int kSize = 64;

WindowHandle window();
vrxInitParams defaultParams();

// The vertex of the immediate-mode layout: POSITION, COLOR, TEXCOORD (36 bytes).
struct Vertex {
    float x, y, z;
    float r, g, b, a;
    float u, v;
};

// Shaders and the input layout bound straight through the gpu device.
enum class Shading { Color, Texture, ConstantColor };
void bindShaders(Shading shading);
void releaseShaders();

// A quad over the rectangle (clip coordinates, x0 < x1, y0 > y1) at depth z, two clockwise
// triangles; ccw winds them the other way.
std::vector<Vertex> quad(float x0, float y0, float x1, float y1, float z, const float color[4], bool ccw = false);
// Draws the vertices through a fresh immutable vrx vertex buffer.
void draw(const std::vector<Vertex>& vertices);

gpu::test::Pixel backBufferPixel(int x, int y);
gpu::test::Pixel targetPixel(gpu::Texture2D* texture, int x, int y);
float depthAt(gpu::Texture2D* depthTexture, int x, int y);

// Prepares the back buffer with the main depth buffer, clears both, full viewport.
void beginFrame(const float clear[4]);

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Starts the device; 0 on success.
    int start(vrxInitParams params);
    vrxInitParams params;
    bool started = false;
};

// The test output of a block of code (standard output).
std::string captured(const std::function<void()>& body);

}  // namespace vrxtest
