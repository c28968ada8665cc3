#pragma once
// One hidden 64 x 64 window with a device and swap chain per test process, and small helpers.
#include <gtest/gtest.h>

#include <string>

#include "platform/gpu/gpu.h"
#include "platform/gpu/gpu_test.h"
#include "platform/window/native_window.h"

namespace gputest {

constexpr uint32_t kSize = 64;

struct Env {
    WindowHandle window = nullptr;
    gpu::Device* device = nullptr;
    gpu::Context* context = nullptr;
    gpu::SwapChain* swapChain = nullptr;
};

// Created on first use, kept for the process.
Env& env();

// A colour target of size x size (RGBA8) with its view, and a depth target (D32F).
struct Target {
    gpu::Texture2D* color = nullptr;
    gpu::RenderTargetView* rtv = nullptr;
    gpu::Texture2D* depth = nullptr;
    gpu::DepthStencilView* dsv = nullptr;
    ~Target();
};
void makeTarget(Target& t, uint32_t samples = 1, gpu::Format format = gpu::format::R8G8B8A8_UNORM,
                uint32_t size = kSize);

// A pass-through pipeline: POSITION (xyz) and COLOR0 (rgba) at stride 28; the pixel shader writes
// the colour.
struct ColorPipeline {
    gpu::VertexShader* vs = nullptr;
    gpu::PixelShader* ps = nullptr;
    gpu::InputLayout* layout = nullptr;
    ~ColorPipeline();
};
void makeColorPipeline(ColorPipeline& p);

gpu::VertexShader* compileVS(const std::string& source);
gpu::PixelShader* compilePS(const std::string& source);

struct Vertex {
    float x, y, z;
    float r, g, b, a;
};
// Draws triangles from vertices through a fresh dynamic buffer.
void drawVertices(const Vertex* vertices, uint32_t count);

gpu::test::Pixel pixel(gpu::Texture2D* texture, uint32_t x, uint32_t y);

void bindTarget(Target& t, bool withDepth = true);

}  // namespace gputest
