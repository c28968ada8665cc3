#pragma once
// A headless 64 x 64 window with a graphics manager working in the build's run folder (compiled
// shaders), a temporary folder for model files, and output capture.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/gpu_test.h"
#include "render/graphics_manager.h"
#include "render/scene/node.h"
#include "tools/dw5/dw5_model.h"

namespace scenetest {

constexpr int kSize = 64;

// Standard output of the body.
std::string captured(const std::function<void()>& body);
std::wstring wide(const std::filesystem::path& path);
gpu::test::Pixel backBufferPixel(int x, int y);
// What the buffer holds for its next upload.
std::vector<uint8_t> constantBufferBytes(const ConstantBuffer* buffer);

// A triangle mesh record over the given positions, normal +Z, uv from x and y.
dw5::Node meshRecord(const std::string& name, const std::vector<vec3f>& positions, std::vector<uint16_t> indices);
// One material of shader "tzPerPixel" with a diffuse mapping.
dw5::Material perPixelMaterial(const std::string& name, const std::string& texture);

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes the model into the temporary folder and returns its path.
    std::wstring writeModel(const std::string& file, const dw5::Model& model, int version);
    std::wstring writeBytes(const std::string& file, const std::vector<uint8_t>& bytes);
    // Writes the model (version 6), reads it back with DW5IO and compiles its mesh buffers.
    std::unique_ptr<Node> loadCompiled(const std::string& file, const dw5::Model& model);

    GraphicsManager* graphics = nullptr;
    std::filesystem::path folder;
};

}  // namespace scenetest
