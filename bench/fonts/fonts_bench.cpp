// Frames per second of 1,000 strings per frame into a 1280 x 720 offscreen target (the fonts of
// the built working folder, a hidden window on the offscreen driver when there is no display).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/gpu/gpu_test.h"
#include "platform/window/native_window.h"
#include "render/device/vrx.h"
#include "render/font.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kStrings = 1000;

void BM_ThousandStringsPerFrame(benchmark::State& state) {
    // Without the working folder the benchmark is skipped before any window or device exists.
    if (::chdir(SHOWROOM_RUN_DIR) != 0) {
        state.SkipWithError("no working folder");
        return;
    }
    wnd::WindowDesc desc;
    desc.title = L"fonts bench";
    desc.width = kWidth;
    desc.height = kHeight;
    desc.visible = false;
    vrxInitParams params;
    params.width = kWidth;
    params.height = kHeight;
    params.window = wnd::createWindow(desc);
    if (vrxInit(params) != 0) {
        state.SkipWithError("no device");
        return;
    }
    vrxRenderTarget* target = vrxCreateRenderTarget(kWidth, kHeight, 0, 1, 1);
    {
        // The fonts live in this block so they are destroyed before releaseFonts and vrxShutdown
        // run.
        Font label(false, 16.0f, false, false), value(true, 13.0f, false, true);
        label.shadow = true;
        std::vector<std::wstring> texts;
        // Built before the loop so string building is not timed; i = 50 gives 350 % 300 = 50,
        // "Speed 50 km/h".
        for (int i = 0; i < kStrings; ++i) texts.push_back(L"Speed " + std::to_wstring(i * 7 % 300) + L" km/h");
        const float clear[4] = {0, 0, 0, 1};
        for (auto _ : state) {
            vrxSetRenderTarget(target);
            vrxSetViewport(0, 0, kWidth, kHeight);
            vrxClearColor(clear);
            for (int i = 0; i < kStrings; ++i) {
                const Font& font = i % 2 ? value : label;
                // Ten columns 128 px apart and 45 rows 16 px apart: i = 123 draws at x 384, y 192;
                // rows wrap after 450 strings, so later strings overlap earlier ones.
                font.draw(static_cast<float>(i % 10 * 128), static_cast<float>(i / 10 % 45 * 16), texts[i], 1.0f,
                          i % 3);
            }
            gpu::test::Pixel pixel;  // waits for the frame
            gpu::test::readPixel(vrxState().context, target->texture, 0, 0, pixel);
        }
    }
    // kIsRate divides the iteration count by the elapsed time, which gives frames per second.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    vrxFreeRenderTarget(target);
    releaseFonts();
    vrxShutdown();
}
BENCHMARK(BM_ThousandStringsPerFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
