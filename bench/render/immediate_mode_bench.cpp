// Immediate-mode drawing of 10,000 textured quads per frame into a 1280 x 720 offscreen target.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "platform/gpu/gpu_test.h"
#include "platform/window/native_window.h"
#include "render/device/vrx.h"
#include "render/gl_renderer.h"
#include "render/graphics_manager.h"
#include "render/render_target.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720, kQuads = 10000;

void TexturedQuads(benchmark::State& state) {
    // Relative paths the graphics manager opens resolve against the run folder. If changing to it
    // fails, the benchmark skips.
    if (chdir(SHOWROOM_RUN_DIR) != 0) {
        state.SkipWithError("no run folder");
        return;
    }
    wnd::WindowDesc desc;
    desc.title = L"immediate-mode bench";
    desc.width = kWidth;
    desc.height = kHeight;
    desc.visible = false;
    GraphicsSettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.fullscreen = false;
    settings.windowHandle = wnd::createWindow(desc);

    auto* graphics = new GraphicsManager(settings);
    auto* target = new RenderTarget(graphics, 0, kWidth, kHeight, true, true);
    // A 16 x 16 target cleared to mid grey serves as the quads' texture.
    auto* texture = new RenderTarget(graphics, 0, 16, 16, true, false);
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
    vrxClearTarget(texture->color, grey, 1);
    // The renderer is sized at six per quad, 60,000 for 10,000 quads.
    GLRenderer* renderer = graphics->createRenderer(kQuads * 6);

    for (auto _ : state) {
        graphics->beginFrame();
        graphics->setRenderTarget(target);
        target->clear();
        graphics->set2D();
        graphics->setDepthMode(2);
        graphics->setTextureFromTarget(0, texture);
        renderer->begin(GLRenderer::Quads);
        for (int i = 0; i < kQuads; ++i) {
            // The moduli keep each 16-pixel quad inside the target. For example, i = 100 gives x =
            // 3700 % 1264 = 1172 and y = 5300 % 704 = 372, and the largest x, 1263, still ends at
            // 1279.
            const float x = static_cast<float>((i * 37) % (kWidth - 16));
            const float y = static_cast<float>((i * 53) % (kHeight - 16));
            // The green channel cycles through 255 steps as i rises, so neighbouring quads differ
            // in colour.
            renderer->color4f(1, static_cast<float>(i % 255) / 255, 0.5f, 1);
            // Corners go top-left, bottom-left, bottom-right, top-right, each with the matching
            // texture corner.
            renderer->texCoord2f(0, 0), renderer->vertex3f(x, y, 0);
            renderer->texCoord2f(0, 1), renderer->vertex3f(x, y + 16, 0);
            renderer->texCoord2f(1, 1), renderer->vertex3f(x + 16, y + 16, 0);
            renderer->texCoord2f(1, 0), renderer->vertex3f(x + 16, y, 0);
        }
        renderer->end();
        // Reading a pixel waits for the GPU, so a frame is measured whole.
        gpu::test::Pixel pixel;
        gpu::test::readPixel(vrxState().context, target->color->texture, 0, 0, pixel);
        benchmark::DoNotOptimize(pixel);
    }
    // kIsRate divides the iteration count by elapsed time, so the counter reads frames per second.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);

    // The render targets are deleted before the graphics manager they were made with.
    delete texture;
    delete target;
    delete graphics;
}
// Real time is used because the frame's cost lies mostly in the wait for the GPU rather than in
// CPU time.
BENCHMARK(TexturedQuads)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
