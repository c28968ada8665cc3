/*
 * Helpers for the scene tests: capturing standard output, reading back-buffer pixels, and building
 * dw5 mesh and material records. SceneTest::SetUp makes a fresh temporary folder, changes to the
 * run folder, resets the test device and creates a GraphicsManager on a headless window. TearDown
 * deletes the manager and the folder. writeModel serialises through writeBytes into that folder.
 * loadCompiled writes version 6, reads the file back, compiles it and discards the output.
 */
#include "tests/render_scene/scene_fixture.h"

#include <unistd.h>

#include "platform/os/print.h"
#include "platform/window/native_window.h"
#include "render/constant_buffer.h"
#include "render/device/vrx.h"
#include "render/scene/dw5_io.h"
#include "tools/dw5/write_dw5.h"
#include "tests/support/headless_window.h"

namespace scenetest {
namespace {

WindowHandle window() { return testing_support::headlessWindow(kSize, kSize, L"render scene test"); }

}  // namespace

std::string captured(const std::function<void()>& body) {
    // Flushing first keeps earlier buffered output out of the capture. Flushing again afterwards
    // makes sure the body's output is inside it.
    os::flushAll();
    ::testing::internal::CaptureStdout();
    body();
    os::flushAll();
    return ::testing::internal::GetCapturedStdout();
}

std::wstring wide(const std::filesystem::path& path) { return path.wstring(); }

std::vector<uint8_t> constantBufferBytes(const ConstantBuffer* buffer) {
    return {buffer->bytes, buffer->bytes + buffer->size};
}

gpu::test::Pixel backBufferPixel(int x, int y) {
    gpu::Texture2D* buffer = nullptr;
    // The buffer reference taken here is released after the pixel is read.
    EXPECT_EQ(vrxState().swapChain->getBuffer(0, &buffer), gpu::Result::Ok);
    gpu::test::Pixel p;
    EXPECT_TRUE(gpu::test::readPixel(vrxState().context, buffer, static_cast<uint32_t>(x), static_cast<uint32_t>(y), p));
    gpu::safeRelease(buffer);
    return p;
}

dw5::Node meshRecord(const std::string& name, const std::vector<vec3f>& positions, std::vector<uint16_t> indices) {
    dw5::Node node;
    node.nodeClass = dw5::NodeClass::Mesh;
    node.name = name;
    // Each vertex gets normal +Z and tangent +X, with uv taken from its x and y.
    for (const vec3f& p : positions) node.vertices.push_back({p, {0, 0, 1}, {p.x, p.y}, {1, 0, 0}});
    node.indices = std::move(indices);
    return node;
}

dw5::Material perPixelMaterial(const std::string& name, const std::string& texture) {
    dw5::Material m;
    m.name = name;
    m.shaderName = "tzPerPixel";
    m.mappings.push_back({"txDiffuse", 0, texture});
    return m;
}

void SceneTest::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "scene-test-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so the pattern must be a writable string. Each test
    // gets its own folder.
    folder = ::mkdtemp(pattern.data());
    // Relative lookups such as the packed shaders resolve against the run folder. Model files use
    // absolute paths into folder.
    ASSERT_EQ(chdir(SHOWROOM_RUN_DIR), 0);
    // Device counters and state are reset before the manager is created, so each test starts from
    // zero.
    gpu::test::reset();
    GraphicsSettings s;
    s.width = kSize;
    s.height = kSize;
    s.fullscreen = false;
    s.aaSamples = 1;
    s.windowHandle = window();
    graphics = new GraphicsManager(s);
}

void SceneTest::TearDown() {
    delete graphics;
    graphics = nullptr;
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing during teardown.
    std::filesystem::remove_all(folder, ignored);
}

std::wstring SceneTest::writeModel(const std::string& file, const dw5::Model& model, int version) {
    return writeBytes(file, dw5::writeDW5(model, version));
}

std::wstring SceneTest::writeBytes(const std::string& file, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path path = folder / file;
    EXPECT_TRUE(dw5::writeBytesToFile(path, bytes));
    return wide(path);
}

std::unique_ptr<Node> SceneTest::loadCompiled(const std::string& file, const dw5::Model& model) {
    Node* root = nullptr;
    // The output is captured and dropped, so callers must check the returned tree themselves.
    captured([&] {
        DW5IO reader(graphics);
        root = reader.load(writeModel(file, model, 6));
        graphics->compile(root);
    });
    return std::unique_ptr<Node>(root);
}

}  // namespace scenetest
