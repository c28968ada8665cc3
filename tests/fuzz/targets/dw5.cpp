// DW5 models, read with their embedded textures on a headless device, then freed with them.
// A material that names a shader the program lacks ends the program by design; here that ends
// only the input.
#include <memory>

#include "render/graphics_manager.h"
#include "render/resource_store.h"
#include "render/scene/dw5_io.h"
#include "render/scene/node.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/support/headless_window.h"

namespace {

GraphicsManager* graphics = nullptr;

struct MissingShader {};
[[noreturn]] void throwMissingShader(int) { throw MissingShader{}; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enterRunFolder();  // the shaders the materials bind
    GraphicsSettings s;
    s.width = s.height = 64;
    s.fullscreen = false;
    s.windowHandle = testing_support::headlessWindow(64, 64, L"dw5 fuzz");
    graphics = new GraphicsManager(s);
    GraphicsManager::missingShaderExit = throwMissingShader;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GraphicsManager* g = graphics;
    const std::wstring path = fuzz::writeInput(data, size, "model/model.dw5");
    {
        DW5IO reader(g);
        try {
            std::unique_ptr<Node> root(reader.load(path));
        } catch (const MissingShader&) {
            delete reader.root;  // the tree read so far
        }
    }
    // Textures are cached by name; each input starts without the last one's.
    delete g->textures;
    g->textures = new ResourceStore(g);
    return 0;
}
