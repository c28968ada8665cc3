// Whole frames of the real showroom on the sample content, drawn as the main loop draws them:
// frames per second, median and worst frame time, the CPU time of all the renderer's threads and
// the GPU time of each pass, per window size and effect level; and the start-up: start to the
// first presented frame, picture mode start to exit.
//
// The program runs on a copy of the build's working folder (or of $SHOWROOM_RUN_DIR, to compare
// two of them with one program) with a fresh home folder; its own output goes to frame_bench.log
// there. Without DISPLAY the window is offscreen; under xvfb-run it is a real X window. One frame
// is one iteration: pass --benchmark_min_time=60 for a long run.
// BENCH_FRAME_KEEP=1 keeps the copy and its log, and names it on standard error.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/graphics_settings.h"
#include "core/render_window.h"
#include "platform/gpu/gpu_test.h"
#include "platform/os/print.h"
#include "render/gpu_profiler.h"
#include "render/graphics_manager.h"
#include "showroom/app/game.h"
#include "showroom/showroom_screen.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// CPU time of the whole process, the renderer's threads included, in ms: on a shared machine the
// work a frame takes varies less than its wall time.
double processCpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// What the settings files ask for, then lowered a step at a time.
enum class EffectLevel { Shipped, NoMultisampling, NoPostEffects };

const char* levelName(EffectLevel level) {
    switch (level) {
    case EffectLevel::Shipped: return "shipped";
    case EffectLevel::NoMultisampling: return "aa1";
    case EffectLevel::NoPostEffects: return "aa1_no_postfx";
    }
    return "?";
}

// The video settings of the working folder, at this size and level.
GraphicsSettings videoSettings(int width, int height, EffectLevel level) {
    GraphicsSettings s;
    s.load();
    s.width = width;
    s.height = height;
    s.fullscreen = false;
    if (level != EffectLevel::Shipped) s.aaSamples = 1;
    if (level == EffectLevel::NoPostEffects) s.postProcessEnabled = false;
    return s;
}

// The application object with the showroom screen on it, as the program entry builds them.
struct Showroom {
    Showroom(GraphicsSettings s, bool pictureMode) : settings(s) {
        windowClassName() = L"vqShowroomW";
        game = std::make_unique<Game>(L"Velquor", settings);
        game->root->addChild(new ShowroomScreen(game.get(), pictureMode));
    }
    // One pass of the main loop; false once the program would end.
    bool frame() {
        if (!game->window.pumpMessages()) return false;
        if (game->quitRequested) return false;
        game->onIdle();
        return true;
    }
    GraphicsSettings settings;
    std::unique_ptr<Game> game;
};

// The passes of a frame, as the profiler's markers close them. fxaa_ms runs from the post-effects
// kit to the GUI: the FXAA draw to the back buffer and any HUD drawn before the GUI.
const std::map<std::wstring, std::string> kPassOfMarker = {
    {L"SHADOW_MAP", "shadow_ms"}, {L"CUBEMAP", "cubemap_ms"}, {L"MAIN_PASS", "main_ms"},
    {L"TRANS_PASS", "transparent_ms"}, {L"YEBIS", "postfx_ms"}, {L"GUI_BEGIN", "fxaa_ms"},
    {L"GUI", "gui_ms"}, {L"PRESENT", "present_ms"}};

// The GPU time of each pass over the measured frames: a pass's time runs from the marker before
// it (in time order) to its own; a pass with several markers in a frame (the cube map's faces,
// then its mips) counts their sum.
class PassTimes {
public:
    void collect(const GpuProfiler& profiler) {
        std::vector<const GpuMarker*> ready;
        for (const GpuMarker& m : profiler.markers)
            if (m.time > 0) ready.push_back(&m);
        if (ready.size() < 2) return;
        std::sort(ready.begin(), ready.end(), [](auto* a, auto* b) { return a->time < b->time; });
        // The same results stay in the records until the next measured frame reads new ones.
        if (ready.front()->time == lastStart) return;
        lastStart = ready.front()->time;
        std::map<std::string, double> frame;
        for (std::size_t i = 1; i < ready.size(); ++i) {
            auto pass = kPassOfMarker.find(ready[i]->name);
            if (pass != kPassOfMarker.end()) frame[pass->second] += ready[i]->time - ready[i - 1]->time;
        }
        for (const auto& [name, ms] : frame) times[name].push_back(ms);
    }
    void report(benchmark::State& state) const {
        for (const auto& [name, values] : times) state.counters[name] = median(values);
    }

private:
    std::map<std::string, std::vector<double>> times;
    double lastStart = -1;
};

void BM_Frame(benchmark::State& state, int width, int height, EffectLevel level) {
    Showroom showroom(videoSettings(width, height, level), false);
    GpuProfiler* profiler = showroom.game->graphics->profiler;
    // Every second frame measured.
    profiler->enabled = true;
    profiler->interval = 0;
    // The first frames load and compile what the scene first draws.
    for (int i = 0; i < 5; ++i)
        if (!showroom.frame()) break;
    std::vector<double> frameMs;
    PassTimes passes;
    const double cpuStart = processCpuMs();
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (!showroom.frame()) {
            state.SkipWithError("the showroom ended");
            break;
        }
        frameMs.push_back(msSince(start));
        passes.collect(*profiler);
    }
    if (frameMs.empty()) return;
    double total = 0;
    for (double ms : frameMs) total += ms;
    state.counters["fps"] = 1000.0 * static_cast<double>(frameMs.size()) / total;
    state.counters["median_ms"] = median(frameMs);
    state.counters["worst_ms"] = *std::max_element(frameMs.begin(), frameMs.end());
    state.counters["cpu_ms"] = (processCpuMs() - cpuStart) / static_cast<double>(frameMs.size());
    passes.report(state);
}

// Each iteration starts the program as its entry does (settings read, window, device, scene) and
// runs `body` on it; the time counted ends when `body` returns, before the program is torn down.
template <typename Body>
void timeStarts(benchmark::State& state, bool pictureMode, Body body) {
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        GraphicsSettings settings;
        settings.load();
        Showroom showroom(settings, pictureMode);
        body(showroom);
        state.SetIterationTime(msSince(start) / 1000.0);
    }
}

// Start to the first presented frame.
void BM_FirstFrame(benchmark::State& state) {
    timeStarts(state, false, [](Showroom& showroom) {
        const uint64_t presents = gpu::test::calls(gpu::test::Call::SwapChainPresent);
        while (gpu::test::calls(gpu::test::Call::SwapChainPresent) == presents)
            if (!showroom.frame()) break;
    });
}

// Picture mode: start, the preview pictures, the end of the main loop.
void BM_PictureMode(benchmark::State& state) {
    timeStarts(state, true, [](Showroom& showroom) { showroom.game->run(); });
}

// A copy of the build's working folder with a fresh home folder beside it, made the working
// folder; the program's output goes to a log there. Returns the descriptor of the real standard
// output for the benchmark's report.
int enterWorkingCopy(const fs::path& root) {
    const char* source = std::getenv("SHOWROOM_RUN_DIR");
    fs::copy(source && *source ? source : SHOWROOM_RUN_DIR, root / "run", fs::copy_options::recursive);
    fs::create_directories(root / "home");
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::unsetenv("XDG_DOCUMENTS_DIR");
    ::setenv("SHOWROOM_NO_DIALOGS", "1", 1);
    fs::current_path(root / "run");
    os::flushAll();
    const int report = ::dup(STDOUT_FILENO);
    const int log = ::open("frame_bench.log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(log, STDOUT_FILENO);
    ::close(log);
    return report;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    bool minTimeGiven = false;
    for (char* a : args) minTimeGiven |= std::string(a).rfind("--benchmark_min_time", 0) == 0;
    static char defaultMinTime[] = "--benchmark_min_time=5";
    if (!minTimeGiven) args.push_back(defaultMinTime);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());

    const struct {
        int width, height;
    } sizes[] = {{640, 360}, {1280, 720}, {1920, 1080}};
    for (const auto& size : sizes)
        for (EffectLevel level : {EffectLevel::Shipped, EffectLevel::NoMultisampling, EffectLevel::NoPostEffects}) {
            const std::string name = "BM_Frame/" + std::to_string(size.width) + "x" + std::to_string(size.height) +
                                     "/" + levelName(level);
            benchmark::RegisterBenchmark(name.c_str(), BM_Frame, size.width, size.height, level)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    benchmark::RegisterBenchmark("BM_FirstFrame", BM_FirstFrame)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(5);
    benchmark::RegisterBenchmark("BM_PictureMode", BM_PictureMode)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(3);

    char pattern[] = "/tmp/bench-frame-XXXXXX";
    const fs::path root = ::mkdtemp(pattern);
    {
        // The report goes to the real standard output, bypassing the C streams the program
        // prints through.
        std::ofstream report("/proc/self/fd/" + std::to_string(enterWorkingCopy(root)));
        std::streambuf* const previous = std::cout.rdbuf(report.rdbuf());
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        std::cout.rdbuf(previous);
    }
    std::error_code ignored;
    fs::current_path(root.parent_path(), ignored);
    if (std::getenv("BENCH_FRAME_KEEP")) std::cerr << "kept " << root.string() << "\n";
    else fs::remove_all(root, ignored);
    return 0;
}
