// Start-up, the sample count, the display-mode choice, the 10.0 branch, resizing, presenting,
// frame latency and shut-down.
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/window/display_modes.h"
#include "tests/render_device/device_fixture.h"

using namespace vrxtest;

namespace {

class Startup : public DeviceTest {};

// Reads the sample count off the depth texture's own description, not off the record's samples
// field, which the first test shows stays -1.
uint32_t depthSamples() { return vrxGetDepthBuffer()->texture->desc().sampleDesc.count; }
// Asks the swap chain for its description, so tests see the count the chain was actually built
// with; this can differ from params.samples, as it does when post-processing is on.
uint32_t swapChainSamples() {
    gpu::SwapChainDesc d;
    vrxState().swapChain->getDesc(d);
    return d.sampleDesc.count;
}

// Start must keep the caller's own fields, such as reserved and frameCapMs, fill in samples, and
// print the swap chain and adapter descriptions.
TEST_F(Startup, StartsAndReturnsTheParameters) {
    vrxInitParams p = defaultParams();
    p.reserved = 77;
    p.frameCapMs = 16;
    // captured runs the lambda and returns what it printed; an ASSERT inside the lambda ends only
    // the lambda, not the test.
    std::string out = captured([&] { ASSERT_EQ(start(p), 0); });
    EXPECT_EQ(params.reserved, 77);
    EXPECT_EQ(params.frameCapMs, 16);
    EXPECT_EQ(params.samples, 1);
    // Buffer count 1 is the non-triple-buffer case; height 64 is the fixture's window size, kSize.
    EXPECT_NE(out.find("\nSWAP CHAIN DESC\nBufferCount: 1\nBufferDesc.Format: 28\nBufferDesc.Height: 64\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("BufferDesc.RefreshRate: 60.000000\n"), std::string::npos);
    EXPECT_NE(out.find("BufferUsage: 32\nFlags: 2\n"), std::string::npos);
    EXPECT_NE(out.find("SampleDesc.Count: 1\nSampleDesc.Quality: 0\nSwapEffect: 0\nWindowed: 1\nIsFullscreen: 0\n"),
              std::string::npos);
    EXPECT_NE(out.find("ADAPTER DESCRIPTION\nDESCRIPTION: "), std::string::npos);
    EXPECT_NE(out.find("VIDEO MEM: "), std::string::npos);
    EXPECT_FALSE(vrxState().adapterDescription.empty());
    // The back-buffer record holds only the view; the depth record the depth texture and views.
    vrxRenderTarget* bb = vrxGetBackBuffer();
    ASSERT_NE(bb, nullptr);
    // Only colorView is filled on the back-buffer record; its width stays 0 and its samples -1.
    EXPECT_EQ(bb->texture, nullptr);
    EXPECT_NE(bb->colorView, nullptr);
    EXPECT_EQ(bb->shaderView, nullptr);
    EXPECT_EQ(bb->width, 0);
    EXPECT_EQ(bb->samples, -1);
    vrxRenderTarget* db = vrxGetDepthBuffer();
    EXPECT_NE(db->texture, nullptr);
    EXPECT_NE(db->depthView, nullptr);
    EXPECT_NE(db->shaderView, nullptr);
    EXPECT_EQ(db->colorView, nullptr);
    EXPECT_EQ(db->format, 39);
    EXPECT_EQ(db->width, kSize);
    EXPECT_EQ(db->height, kSize);
    // The depth record also keeps samples at -1 while its texture is multisampled, which is why
    // depthSamples reads the texture description.
    EXPECT_EQ(db->samples, -1);
    // After start, the current views are the back buffer and the depth buffer, so drawing goes to
    // the screen targets.
    EXPECT_EQ(vrxState().currentColorView, bb->colorView);
    EXPECT_EQ(vrxState().currentDepthView, db->depthView);
    // Every slot of the three state arrays must be filled, and the first rasterizer state must be
    // the one bound to the context.
    for (auto* s : vrxState().depthStates) EXPECT_NE(s, nullptr);
    for (auto* s : vrxState().blendStates) EXPECT_NE(s, nullptr);
    for (auto* s : vrxState().rasterizerStates) EXPECT_NE(s, nullptr);
    EXPECT_EQ(vrxState().context->rasterizerState(), vrxState().rasterizerStates[0]);
}

// A count of 0 becomes 1 with no warning, and multisampling stays off in the first rasterizer
// state.
TEST_F(Startup, MissingSampleCountIsOne) {
    vrxInitParams p = defaultParams();
    p.samples = 0;
    std::string out = captured([&] { ASSERT_EQ(start(p), 0); });
    EXPECT_EQ(params.samples, 1);
    EXPECT_EQ(out.find("WARNING: 0 samples"), std::string::npos);
    EXPECT_EQ(swapChainSamples(), 1u);
    EXPECT_FALSE(vrxState().rasterizerStates[0]->desc().multisampleEnable);
}

struct SampleCase {
    // asked is the requested count, used is the count start settles on, and warns says whether the
    // "not supported" line is expected.
    int asked, used;
    bool warns;
};
class SampleCounts : public DeviceTest, public ::testing::WithParamInterface<SampleCase> {};

// Each case checks that params, the swap chain and the depth texture all carry the used count, and
// that multisample enable is on exactly when used is not 1. For example, asking for 8 gives 4 with
// a warning, asking for 2 gives 1 with a warning, and -3 gives 1 silently, as 0 does.
TEST_P(SampleCounts, FallBackToTheLargestTheDeviceCanDo) {
    vrxInitParams p = defaultParams();
    p.samples = GetParam().asked;
    std::string out = captured([&] { ASSERT_EQ(start(p), 0); });
    EXPECT_EQ(params.samples, GetParam().used);
    // Matches the whole line with both numbers, e.g. "WARNING: 8 samples not supported, using 4"
    // followed by a newline.
    EXPECT_EQ(out.find("WARNING: " + std::to_string(GetParam().asked) + " samples not supported, using " +
                       std::to_string(GetParam().used) + "\n") != std::string::npos,
              GetParam().warns)
        << out;
    EXPECT_EQ(swapChainSamples(), static_cast<uint32_t>(GetParam().used));
    EXPECT_EQ(depthSamples(), static_cast<uint32_t>(GetParam().used));
    EXPECT_EQ(vrxState().rasterizerStates[0]->desc().multisampleEnable, GetParam().used != 1);
}

// llvmpipe offers 4 samples only.
INSTANTIATE_TEST_SUITE_P(Llvmpipe, SampleCounts,
                         ::testing::Values(SampleCase{1, 1, false}, SampleCase{4, 4, false}, SampleCase{8, 4, true},
                                           SampleCase{2, 1, true}, SampleCase{-3, 1, false}));

// With post-processing on, params and the rasterizer state keep 4 samples, while the swap chain
// and the depth texture are single-sampled.
TEST_F(Startup, PostProcessingKeepsTheCountButSingleSamplesTheBuffers) {
    vrxInitParams p = defaultParams();
    p.samples = 4;
    p.postProcess = 1;
    ASSERT_EQ(start(p), 0);
    EXPECT_EQ(params.samples, 4);
    EXPECT_EQ(swapChainSamples(), 1u);
    EXPECT_EQ(depthSamples(), 1u);
    EXPECT_TRUE(vrxState().rasterizerStates[0]->desc().multisampleEnable);
}

// tripleBuffer=1 prints a notice, and the printed description shows a buffer count of 2 instead of
// 1.
TEST_F(Startup, TripleBufferAsksForTwoBuffers) {
    vrxInitParams p = defaultParams();
    p.tripleBuffer = 1;
    std::string out = captured([&] { ASSERT_EQ(start(p), 0); });
    EXPECT_NE(out.find("TRIPLE BUFFER ENABLED\n"), std::string::npos);
    EXPECT_NE(out.find("BufferCount: 2\n"), std::string::npos);
}

// ---- Display modes ------------------------------------------------------------------------------

struct ModeCase {
    // Also serves as the gtest name of the case, through the name generator in the instantiation.
    const char* name;
    std::vector<wnd::DisplayMode> modes;
    float refreshRate;
    bool fullscreen;
    bool ok;
    unsigned numerator, denominator;   // of the chosen mode (60/1 when none was found)
    int found;                         // "DISPLAY MODE FOUND" lines
};
class DisplayModeChoice : public DeviceTest, public ::testing::WithParamInterface<ModeCase> {};

// Calls vrxChooseDisplayMode directly on an 800x600 description whose rate starts at 60/1. The
// chosen mode's rate is written back into desc, and the number of "DISPLAY MODE FOUND" lines is
// counted against the table.
TEST_P(DisplayModeChoice, PicksTheModeByRefreshRate) {
    const ModeCase& c = GetParam();
    wnd::injectDisplayModes(c.modes);
    // The target rate is read from the global state rather than passed as an argument, so it is
    // set there.
    vrxState().params.refreshRate = c.refreshRate;
    gpu::SwapChainDesc desc;
    desc.bufferDesc.width = 800;
    desc.bufferDesc.height = 600;
    desc.bufferDesc.refreshRate = {60, 1};
    bool ok = false;
    std::string out = captured([&] { ok = vrxChooseDisplayMode(desc, c.fullscreen); });
    EXPECT_EQ(ok, c.ok) << out;
    if (ok) {
        EXPECT_EQ(desc.bufferDesc.refreshRate.numerator, c.numerator) << out;
        EXPECT_EQ(desc.bufferDesc.refreshRate.denominator, c.denominator) << out;
    }
    // The search restarts one past each hit, so every occurrence is counted once.
    size_t found = 0;
    for (size_t at = out.find("DISPLAY MODE FOUND\n"); at != std::string::npos;
         at = out.find("DISPLAY MODE FOUND\n", at + 1))
        ++found;
    EXPECT_EQ(found, static_cast<size_t>(c.found));
    // The available modes are printed even when none matches, so "Display mode 0" always appears.
    EXPECT_NE(out.find("Display mode 0: "), std::string::npos);
    bool warned = out.find("WARNING: Suitable video mode not found, but windowed mode requested.. continuing\n") !=
                  std::string::npos;
    // A windowed request with no match gives the warning and success; a fullscreen request with no
    // match gives the error line and false.
    EXPECT_EQ(warned, c.found == 0 && !c.fullscreen);
    EXPECT_EQ(out.find("Could not find a suitable video mode\n") != std::string::npos, c.found == 0 && c.fullscreen);
}

// Three 800x600 entries near 60 Hz, in this order: 59940/1000, 60000/1000, 60/1. The 640x480 and
// 1024x768 entries never match the 800x600 request.
const std::vector<wnd::DisplayMode> kModes = {
    {640, 480, 60, 1}, {800, 600, 59940, 1000}, {800, 600, 60000, 1000}, {800, 600, 60, 1}, {1024, 768, 75, 1}};

// From the table: with rate 0, all three 800x600 modes are reported and the last, 60/1, is kept. A
// target of 59 reports only 59940/1000. A target of 61 reports two and keeps 60000/1000, so the
// equal-valued 60/1 after it does not count. In HigherRateWins, 75/1 is listed first and the 60/1
// after it is not reported.
INSTANTIATE_TEST_SUITE_P(
    Table, DisplayModeChoice,
    ::testing::Values(
        ModeCase{"HighestLastWins", kModes, 0, false, true, 60, 1, 3},
        ModeCase{"ClosestTo59", kModes, 59, false, true, 59940, 1000, 1},
        ModeCase{"ClosestTo61", kModes, 61, false, true, 60000, 1000, 2},
        ModeCase{"FullscreenFound", kModes, 0, true, true, 60, 1, 3},
        ModeCase{"WindowedNotListed", {{640, 480, 60, 1}}, 0, false, true, 60, 1, 0},
        ModeCase{"FullscreenNotListed", {{640, 480, 60, 1}}, 0, true, false, 0, 0, 0},
        ModeCase{"HigherRateWins", {{800, 600, 75, 1}, {800, 600, 60, 1}}, 0, false, true, 75, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Expects -1 with no device call of either kind made, so the mode check comes before any device
// creation.
TEST_F(Startup, FullscreenWithAnUnlistedSizeFailsBeforeAnyDevice) {
    wnd::injectDisplayModes({{640, 480, 60, 1}});
    vrxInitParams p = defaultParams();
    p.fullscreen = 1;
    std::string out = captured([&] { EXPECT_EQ(start(p), -1); });
    EXPECT_NE(out.find("Could not find a suitable video mode\n"), std::string::npos);
    // gpu::test::calls counts the calls made so far into the test GPU layer, by kind.
    EXPECT_EQ(gpu::test::calls(gpu::test::Call::CreateDevice), 0u);
    EXPECT_EQ(gpu::test::calls(gpu::test::Call::CreateDeviceAndSwapChain), 0u);
}

// The list holds only 640x480, so the 64x64 window is unmatched. A windowed start then warns,
// keeps the 60/1 rate and keeps width 64.
TEST_F(Startup, WindowedWithAnUnlistedSizeRunsAt60) {
    wnd::injectDisplayModes({{640, 480, 75, 1}});
    std::string out = captured([&] { ASSERT_EQ(start(defaultParams()), 0); });
    EXPECT_NE(out.find("WARNING: Suitable video mode not found"), std::string::npos);
    gpu::SwapChainDesc d;
    vrxState().swapChain->getDesc(d);
    EXPECT_EQ(d.bufferDesc.refreshRate.numerator, 60u);
    EXPECT_EQ(d.bufferDesc.refreshRate.denominator, 1u);
    EXPECT_EQ(d.bufferDesc.width, 64u);
}

// Checks the order: first the fullscreen notice, then a 64x64 resize, then the swap chain
// description. ResizeTarget must be called exactly once.
TEST_F(Startup, FullscreenStartGoesFullscreen) {
    wnd::injectDisplayModes({{kSize, kSize, 60, 1}});
    vrxInitParams p = defaultParams();
    p.fullscreen = 1;
    std::string out = captured([&] { ASSERT_EQ(start(p), 0); });
    size_t going = out.find("\n***** GOING FULLSCREEN ***\n");
    size_t resized = out.find("vrxResizeBuffers : 64 x 64\n");
    size_t desc = out.find("\nSWAP CHAIN DESC\n");
    ASSERT_NE(going, std::string::npos) << out;
    EXPECT_LT(going, resized);
    EXPECT_LT(resized, desc);
    EXPECT_EQ(gpu::test::calls(gpu::test::Call::SwapChainResizeTarget), 1u);
}

// ---- Feature level 10.0 -------------------------------------------------------------------------

struct LevelCase {
    const char* name;
    const char* graphicsIni;   // null: no file
    // exits means vrxInit is expected to end the process with code 0; unsupportedMessage means the
    // unsupported-mode banner is expected.
    bool exits;
    bool unsupportedMessage;
};
// Each case gets its own temporary folder holding system/cfg/graphics.ini, made the current
// directory so that the relative path resolves. The device is forced to level 10.0 after the base
// SetUp and before the test body starts it.
class FeatureLevel10 : public DeviceTest, public ::testing::WithParamInterface<LevelCase> {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // The process id and the case name keep folders apart between concurrent runs and between
        // cases.
        folder = std::filesystem::temp_directory_path() /
                 ("vrx_level10_" + std::to_string(::getpid()) + "_" + GetParam().name);
        std::filesystem::create_directories(folder / "system" / "cfg");
        if (GetParam().graphicsIni) std::ofstream(folder / "system" / "cfg" / "graphics.ini") << GetParam().graphicsIni;
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        gpu::test::forceFeatureLevel(gpu::FeatureLevel::Level10_0);
    }
    void TearDown() override {
        DeviceTest::TearDown();
        // The working directory is restored before the folder is removed, so the process is not
        // left inside a deleted directory.
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder, previous;
};

// Asks for 4 samples at level 10.0. In the cases that do not exit, start must drop to 1 sample and
// print the MSAA notice.
TEST_P(FeatureLevel10, DisablesMultisamplingAndAsksGraphicsIni) {
    vrxInitParams p = defaultParams();
    p.samples = 4;
    if (GetParam().exits) {
        // A fresh process: the settings cache of this one may hold another graphics.ini.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // The block runs in a child process. Exit code 0 has to come from vrxInit itself, since
        // falling through would exit with 3.
        EXPECT_EXIT(
            {
                vrxInitParams q = p;
                vrxInit(q);
                std::exit(3);   // not reached
            },
            ::testing::ExitedWithCode(0), "");
        // The exiting cases end here, because the work ran in the child and there is no started
        // device to check.
        return;
    }
    std::string out = captured([&] { ASSERT_EQ(start(p), 0); });
    EXPECT_NE(out.find("FEATURE LEVEL D3D_FEATURE_LEVEL_10_0, DISABLE MSAA\n"), std::string::npos);
    EXPECT_EQ(out.find("****************** UNSUPPORTED DX 10 MODE ENTERED *************\n") != std::string::npos,
              GetParam().unsupportedMessage);
    EXPECT_EQ(params.samples, 1);
    EXPECT_EQ(swapChainSamples(), 1u);
    EXPECT_FALSE(vrxState().rasterizerStates[0]->desc().multisampleEnable);
    EXPECT_EQ(vrxState().device->featureLevel(), gpu::FeatureLevel::Level10_0);
}

// NoFile runs without the banner and Allowed runs with it. Refused and KeyMissing both exit, so a
// missing ALLOW_UNSUPPORTED_DX10 key acts like 0.
INSTANTIATE_TEST_SUITE_P(
    Table, FeatureLevel10,
    ::testing::Values(LevelCase{"NoFile", nullptr, false, false},
                      LevelCase{"Allowed", "[DX11]\nALLOW_UNSUPPORTED_DX10=1\n", false, true},
                      LevelCase{"Refused", "[DX11]\nALLOW_UNSUPPORTED_DX10=0\n", true, false},
                      LevelCase{"KeyMissing", "[DX11]\nMAXIMUM_FRAME_LATENCY=1\n", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Failures and the safe-mode retry -------------------------------------------------------------

TEST_F(Startup, NoDeviceFailsAndASecondStartSucceeds) {
    // failNext makes the next call of the given kind in the test GPU layer fail.
    gpu::test::failNext(gpu::test::Call::CreateDevice);
    std::string out = captured([&] { EXPECT_EQ(start(defaultParams()), -1); });
    // Both error lines are expected, adjacent and in this order.
    EXPECT_NE(out.find("ERROR: TEMPORARY DX11 Device D3D11CreateDevice failed\nERROR: DX11 Device creation FAILED\n"),
              std::string::npos);
    // The safe-mode retry: everything is created anew.
    EXPECT_EQ(start(defaultParams()), 0);
    EXPECT_NE(vrxState().swapChain, nullptr);
}

// After the combined creation fails, the device is left null, and a second start succeeds from
// scratch.
TEST_F(Startup, DeviceAndSwapChainFailureFails) {
    gpu::test::failNext(gpu::test::Call::CreateDeviceAndSwapChain);
    EXPECT_EQ(start(defaultParams()), -1);
    EXPECT_EQ(vrxState().device, nullptr);
    EXPECT_EQ(start(defaultParams()), 0);
}

TEST_F(Startup, DepthStateOneFailureStopsBeforeFullscreen) {
    wnd::injectDisplayModes({{kSize, kSize, 60, 1}});
    vrxInitParams p = defaultParams();
    p.fullscreen = 1;
    gpu::test::failNext(gpu::test::Call::CreateDepthStencilState, 1, 2);   // order 0, 3, 1, 2
    std::string out = captured([&] { EXPECT_EQ(start(p), -1); });
    // Given the creation order 0, 3, 1, 2, slots 0 and 3 exist and slot 2 is never reached. The -1
    // comes back before the fullscreen switch.
    EXPECT_NE(out.find("ERROR: FAILED TO CREATE depthStencilStateZWriteOFF\n"), std::string::npos);
    EXPECT_EQ(out.find("GOING FULLSCREEN"), std::string::npos);
    EXPECT_NE(vrxState().depthStates[0], nullptr);
    EXPECT_NE(vrxState().depthStates[3], nullptr);
    EXPECT_EQ(vrxState().depthStates[2], nullptr);
    EXPECT_EQ(start(defaultParams()), 0);
}

// A failed depth texture is only printed: start still returns 0, with a null depth texture.
TEST_F(Startup, DepthBufferFailuresArePrintedAndStartUpGoesOn) {
    gpu::test::failNext(gpu::test::Call::CreateTexture2D);
    std::string out = captured([&] { EXPECT_EQ(start(defaultParams()), 0); });
    EXPECT_NE(out.find("ERROR: CreateTexture2D depthStencilTexture failed\n"), std::string::npos);
    EXPECT_EQ(vrxGetDepthBuffer()->texture, nullptr);
}

// ---- Resize, present, latency, shut-down ------------------------------------------------------------

TEST_F(Startup, ResizeStoresTheSizeAndRebuildsTheTargets) {
    ASSERT_EQ(start(defaultParams()), 0);
    // Resizing to 32x48 stores that size in params, even though the window stays 64x64.
    std::string out = captured([] { vrxResizeBuffers(32, 48); });
    EXPECT_NE(out.find("vrxResizeBuffers : 32 x 48\n"), std::string::npos);
    EXPECT_EQ(out.find("ResizeBuffers FAILED"), std::string::npos);
    EXPECT_EQ(vrxState().params.width, 32);
    EXPECT_EQ(vrxState().params.height, 48);
    // The swap chain takes the window's client size; the depth buffer the stored one.
    gpu::Texture2D* buffer = nullptr;
    vrxState().swapChain->getBuffer(0, &buffer);
    EXPECT_EQ(buffer->desc().width, 64u);
    buffer->release();
    EXPECT_EQ(vrxGetDepthBuffer()->width, 32);
    EXPECT_EQ(vrxGetDepthBuffer()->texture->desc().height, 48u);
    // The rebuilt views must be bound on the context, and the current depth view must follow the
    // new depth view.
    EXPECT_EQ(vrxState().context->renderTarget(0), vrxGetBackBuffer()->colorView);
    EXPECT_EQ(vrxState().context->depthTarget(), vrxGetDepthBuffer()->depthView);
    EXPECT_EQ(vrxState().currentDepthView, vrxGetDepthBuffer()->depthView);
}

// When ResizeBuffers fails, an error is printed and the back buffer still has a colour view
// afterwards.
TEST_F(Startup, ResizeFailureIsPrintedAndGoesOn) {
    ASSERT_EQ(start(defaultParams()), 0);
    gpu::test::failNext(gpu::test::Call::SwapChainResizeBuffers);
    std::string out = captured([] { vrxResizeBuffers(64, 64); });
    EXPECT_NE(out.find("ERROR: swapChain->ResizeBuffers FAILED\n"), std::string::npos);
    EXPECT_NE(vrxGetBackBuffer()->colorView, nullptr);
}

// A successful present prints nothing. A failed one prints a single line and calls
// SetFullscreenState once.
TEST_F(Startup, PresentFailureLeavesFullscreen) {
    ASSERT_EQ(start(defaultParams()), 0);
    std::string ok = captured([] { vrxPresent(); });
    EXPECT_EQ(ok, "");
    gpu::test::failNext(gpu::test::Call::SwapChainPresent);
    uint64_t before = gpu::test::calls(gpu::test::Call::SwapChainSetFullscreenState);
    std::string out = captured([] { vrxPresent(); });
    EXPECT_EQ(out, "swapChain->Present failed\n");
    EXPECT_EQ(gpu::test::calls(gpu::test::Call::SwapChainSetFullscreenState), before + 1);
    // No expectation here; after the failure, presenting only has to run again.
    vrxPresent();   // the next frame presents again
}

// vrxSetFrameLatency returns 1 and sets the device's maximum latency on success. On failure it
// returns 0 and prints the requested value.
TEST_F(Startup, FrameLatency) {
    ASSERT_EQ(start(defaultParams()), 0);
    EXPECT_EQ(vrxSetFrameLatency(1), 1);
    EXPECT_EQ(vrxState().device->maximumFrameLatency(), 1u);
    gpu::test::failNext(gpu::test::Call::SetMaximumFrameLatency);
    std::string out = captured([] { EXPECT_EQ(vrxSetFrameLatency(2), 0); });
    EXPECT_EQ(out, "ERROR: vrxSetFrameLatency (2) FAILED\n");
}

// liveObjects is taken before start. After shutdown and freeing the two records made while
// running, the count must be back at that value.
TEST_F(Startup, ShutdownReleasesEverythingAndLaterReleasesAreSafe) {
    uint32_t before = gpu::test::liveObjects();
    ASSERT_EQ(start(defaultParams()), 0);
    vrxRenderTarget* rt = vrxCreateRenderTarget(16, 16, 0, 1, 1);
    vrxConstantBuffer* cb = vrxCreateConstantBuffer(16);
    vrxShutdown();
    // Cleared because vrxShutdown already ran in the test body.
    started = false;
    EXPECT_EQ(vrxState().device, nullptr);
    // After shutdown, the back-buffer getter returns null.
    EXPECT_EQ(vrxGetBackBuffer(), nullptr);
    // Records freed after the device went only free memory.
    vrxFreeRenderTarget(rt);
    vrxFreeConstantBuffer(cb);
    EXPECT_EQ(gpu::test::liveObjects(), before);
}

}  // namespace
