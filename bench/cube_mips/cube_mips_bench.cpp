// Mip-mapping the reflection cube (512 x 512 half-float faces, 7 levels) after some of its faces
// were drawn: the shipped settings draw 2 faces a frame; 6 costs what mip-mapping every face each
// frame costs. The faces are cleared, not drawn, so the time is the mips' own (a hidden window
// on the offscreen driver when there is no display).
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/gpu/gpu.h"
#include "platform/window/native_window.h"
#include "render/device/vrx.h"
#include "render/device/vrx_records.h"
#include "render/device/vrx_render_target.h"

namespace {

constexpr int32_t kSide = 512, kLevels = 7, kHalfFloatFaces = 1;

void BM_CubeMips(benchmark::State& state) {
    const auto facesDrawn = static_cast<int32_t>(state.range(0));
    wnd::WindowDesc desc;
    desc.title = L"cube mips bench";
    desc.width = 64;
    desc.height = 64;
    desc.visible = false;
    vrxInitParams params;
    params.width = desc.width;
    params.height = desc.height;
    params.window = wnd::createWindow(desc);
    if (vrxInit(params) != 0) {
        state.SkipWithError("no device");
        return;
    }
    vrxCubeTarget* cube = vrxCreateCubeTarget(kSide, kHalfFloatFaces, kLevels);
    vrxGenerateCubeMips(cube, -1);
    int32_t next = 0;
    std::vector<uint8_t> bytes;
    uint32_t pitch = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int32_t i = 0; i < facesDrawn; ++i, next = (next + 1) % 6) {
            vrxBindCubeFace(cube, next);
            const float colour[4] = {0.25f * static_cast<float>(next % 4), 0.5f, 1.0f, 1.0f};
            vrxState().context->clearRenderTargetView(cube->faceViews[next], colour);
        }
        // Reading the smallest level of the last face drawn waits for what was asked before it:
        // the clears before the clock runs, then the mips.
        const uint32_t smallest = static_cast<uint32_t>((next + 5) % 6 * kLevels + kLevels - 1);
        vrxState().context->readSubresource(cube->cubeTexture, smallest, bytes, pitch);
        state.ResumeTiming();
        vrxGenerateCubeMips(cube, -1);
        vrxState().context->readSubresource(cube->cubeTexture, smallest, bytes, pitch);
    }
    vrxSetRenderTargets(vrxGetBackBuffer(), vrxGetDepthBuffer());
    vrxFreeCubeTarget(cube);
    vrxShutdown();
}

}  // namespace

BENCHMARK(BM_CubeMips)->ArgName("faces")->Arg(2)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
