#pragma once
// A headless 64 x 64 window and a graphics manager started on it, working in the build's run
// folder (compiled shaders and settings files), with read-back and output capture.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/gpu/gpu_test.h"
#include "render/graphics_manager.h"
#include "render/shader.h"

namespace gfxtest {

constexpr int kSize = 64;
// The file the fixture's settings say they were read from: warnings about them name it.
constexpr const wchar_t* kVideoFile = L"elsewhere/cfg/video.ini";
constexpr const char* kVideoFileText = "elsewhere/cfg/video.ini";

WindowHandle window();
GraphicsSettings settings();
gpu::test::Pixel backBufferPixel(int x, int y);
float floatAt(const ConstantBuffer* cb, int offset);
// Standard output of the code between begin and end.
void beginCapture();
std::string endCapture();

class GraphicsTest : public ::testing::Test {
protected:
    // Works in `folder` (default: the run folder).
    void start(const std::string& folder = SHOWROOM_RUN_DIR);
    void TearDown() override;
    GraphicsManager* graphics = nullptr;
};

}  // namespace gfxtest
