// Device start-up, swap chain, presentation and shut-down.
#include "render/device/vrx_device.h"

#include <cmath>
#include <cstdlib>

#include "core/ini_reader.h"
#include "platform/os/print.h"
#include "render/device/vrx_fonts.h"
#include "render/device/vrx_render_target.h"
#include "render/device/vrx_states.h"

namespace {

// These are tried from the highest feature level down. Both device creations pass this list with a
// literal count of 3, so adding an entry means changing both counts.
const gpu::FeatureLevel kLevels[] = {gpu::FeatureLevel::Level11_0, gpu::FeatureLevel::Level10_1,
                                     gpu::FeatureLevel::Level10_0};

// Takes a reference on the new value before releasing the old one. Because of that order, storing
// the view that is already held cannot drop its count to zero in between. A null value just clears
// the slot.
template <class T>
void setHeld(T*& slot, T* value) {
    if (value) value->addRef();
    if (slot) slot->release();
    slot = value;
}

// The largest sample count at most `wanted` that both the back buffer and the depth buffer can
// have on this device.
int32_t supportedSamples(gpu::Device* device, int32_t wanted) {
    // Counts down from wanted and returns the first count for which both formats report quality
    // levels. For example, asking for 8 on a device that supports 4 tries 8, 7, 6 and 5, then
    // returns 4. A wanted value of 1 or less skips the loop and returns 1.
    for (int32_t n = wanted; n > 1; --n) {
        uint32_t color = 0, depth = 0;
        device->checkMultisampleQualityLevels(gpu::format::R8G8B8A8_UNORM, static_cast<uint32_t>(n), &color);
        device->checkMultisampleQualityLevels(gpu::format::D32_FLOAT, static_cast<uint32_t>(n), &depth);
        if (color > 0 && depth > 0) return n;
    }
    return 1;
}

// Step 2 of start-up: the device and the swap chain.
bool createDeviceAndSwapChain(vrxDeviceState& s) {
    gpu::SwapChainDesc desc;
    desc.bufferCount = 1;
    if (s.params.tripleBuffer) {
        desc.bufferCount = 2;
        os::print("TRIPLE BUFFER ENABLED\n");
    }
    desc.bufferDesc.width = static_cast<uint32_t>(s.params.width);
    desc.bufferDesc.height = static_cast<uint32_t>(s.params.height);
    // 60/1 is only a starting value, because vrxChooseDisplayMode replaces the whole buffer mode
    // when it finds a mode of matching size.
    desc.bufferDesc.refreshRate = gpu::Rational{60, 1};
    desc.bufferDesc.format = gpu::format::R8G8B8A8_UNORM;
    desc.sampleDesc.count = static_cast<uint32_t>(s.params.samples);
    desc.sampleDesc.quality = 0;
    desc.bufferUsage = gpu::usage::RenderTargetOutput;
    desc.outputWindow = s.params.window;
    desc.windowed = true;
    desc.swapEffect = gpu::SwapEffect::Discard;
    // Start-up stops here, before any device exists, when there is no output, or when full screen
    // is asked for and no mode matches.
    if (!vrxChooseDisplayMode(desc, s.params.fullscreen != 0)) return false;
    desc.flags |= gpu::swapChainFlag::AllowModeSwitch;

    // This throwaway device is made only to learn the feature level and to query multisample
    // support. It is released before the real device and swap chain are created with the final
    // sample count.
    gpu::Device* temporary = nullptr;
    gpu::Context* temporaryContext = nullptr;
    gpu::FeatureLevel level = gpu::FeatureLevel::Level11_0;
    gpu::Result r = gpu::createDevice(nullptr, gpu::createFlag::SingleThreaded, kLevels, 3, &temporary, &level,
                                      &temporaryContext);
    // A failed result is only printed; start-up ends only when no device came back.
    if (gpu::failed(r)) os::print("ERROR: TEMPORARY DX11 Device D3D11CreateDevice failed\n");
    if (!temporary) {
        os::print("ERROR: DX11 Device creation FAILED\n");
        return false;
    }
    // At level 10_0 multisampling is turned off. If graphics.ini reads and its
    // ALLOW_UNSUPPORTED_DX10 value is 0, the process releases the temporary device, flushes output
    // and exits with code 0. An unreadable ini lets start-up continue.
    if (level == gpu::FeatureLevel::Level10_0) {
        s.params.samples = 1;
        desc.sampleDesc.count = 1;
        os::print("FEATURE LEVEL D3D_FEATURE_LEVEL_10_0, DISABLE MSAA\n");
        INIReader ini(L"system/cfg/graphics.ini");
        if (ini.ready) {
            if (ini.getInt(L"DX11", L"ALLOW_UNSUPPORTED_DX10") == 0) {
                gpu::safeRelease(temporaryContext);
                gpu::safeRelease(temporary);
                os::flushAll();
                std::exit(0);
            }
            os::print("****************** UNSUPPORTED DX 10 MODE ENTERED *************\n");
        }
    }
    // A count the device cannot do falls back to the largest one below it that it can.
    int32_t usable = supportedSamples(temporary, s.params.samples);
    if (usable != s.params.samples) {
        os::print("WARNING: %d samples not supported, using %d\n", s.params.samples, usable);
        s.params.samples = usable;
        desc.sampleDesc.count = static_cast<uint32_t>(usable);
    }
    // postProcess makes only the swap chain single-sampled. params.samples keeps the usable count,
    // which still reaches the rasterizer states and the caller.
    if (s.params.postProcess) desc.sampleDesc.count = 1;
    gpu::safeRelease(temporaryContext);
    gpu::safeRelease(temporary);
    // The result code alone decides success. level is overwritten with the real device's level.
    r = gpu::createDeviceAndSwapChain(nullptr, gpu::createFlag::SingleThreaded, kLevels, 3, desc, &s.swapChain,
                                      &s.device, &level, &s.context);
    if (gpu::failed(r))
        os::print("ERROR: DX11 Device and swap chain creation FAILED (%s) for a %d x %d back buffer with %d samples\n",
                  gpu::resultName(r), static_cast<int>(desc.bufferDesc.width),
                  static_cast<int>(desc.bufferDesc.height), static_cast<int>(desc.sampleDesc.count));
    return gpu::succeeded(r);
}

void createMainDepthBuffer(vrxDeviceState& s) {
    // The depth buffer's sample count must match the swap chain's: 1 with postProcess, otherwise
    // params.samples.
    uint32_t n = s.params.postProcess ? 1u : static_cast<uint32_t>(s.params.samples);
    auto* rt = new vrxRenderTarget;
    // A typeless format lets vrxCreateDepthViews view the same texture both as depth and as a
    // shader resource.
    rt->format = gpu::format::R32_TYPELESS;
    rt->width = s.params.width;
    rt->height = s.params.height;
    rt->samples = -1;
    vrxCreateDepthViews(s.device, rt, n,
                        {"ERROR: CreateTexture2D depthStencilTexture failed\n",
                         "ERROR: CreateDepthStencilView depthStencilView failed\n",
                         "ERROR: Depth buffer CreateShaderResourceView failed\n"});
    s.depthBuffer = rt;
}

// Buffer 0 of the swap chain wrapped in a back-buffer record.
void createBackBufferTarget(vrxDeviceState& s, gpu::Texture2D* buffer) {
    auto* rt = new vrxRenderTarget;
    // A null buffer leaves the record with a null colour view; later users read that null and do
    // not fail on the record.
    if (buffer) s.device->createRenderTargetView(buffer, nullptr, &rt->colorView);
    rt->samples = -1;
    s.backBuffer = rt;
}

// Everything the state holds, released; shared by shut-down and by a start-up that follows a
// failed one.
void releaseDevice(vrxDeviceState& s) {
    // Clearing and flushing the context first unbinds every object before its release. Input
    // layouts are released here while currentInputLayout is only nulled, because the cache owns
    // them.
    gpu::safeRelease(s.timestampDisjoint);
    if (s.context) {
        s.context->clearState();
        s.context->flush();
    }
    for (auto& entry : s.inputLayouts) gpu::safeRelease(entry.second);
    s.inputLayouts.clear();
    s.currentInputLayout = nullptr;
    for (auto*& state : s.depthStates) gpu::safeRelease(state);
    for (auto*& state : s.blendStates) gpu::safeRelease(state);
    for (auto*& state : s.rasterizerStates) gpu::safeRelease(state);
    // Records are freed and their pointers nulled, so a second call finds nothing left to free.
    vrxFreeRenderTarget(s.backBuffer);
    s.backBuffer = nullptr;
    vrxFreeRenderTarget(s.depthBuffer);
    s.depthBuffer = nullptr;
    gpu::safeRelease(s.currentColorView);
    gpu::safeRelease(s.currentDepthView);
    gpu::safeRelease(s.swapChain);
    gpu::safeRelease(s.context);
    gpu::safeRelease(s.device);
}

}  // namespace

// A function-local static, built on the first call and kept until process exit; every vrx function
// shares this one instance.
vrxDeviceState& vrxState() {
    static vrxDeviceState state;
    return state;
}

void vrxSetCurrentViews(gpu::RenderTargetView* color, gpu::DepthStencilView* depth) {
    vrxDeviceState& s = vrxState();
    setHeld(s.currentColorView, color);
    setHeld(s.currentDepthView, depth);
}

void vrxSetCurrentColorView(gpu::RenderTargetView* color) { setHeld(vrxState().currentColorView, color); }
void vrxSetCurrentDepthView(gpu::DepthStencilView* depth) { setHeld(vrxState().currentDepthView, depth); }

// Uses the first adapter and its first output. releaseAll runs on every return path, so none of
// the three references outlives the call.
bool vrxChooseDisplayMode(gpu::SwapChainDesc& desc, bool fullscreen) {
    vrxDeviceState& s = vrxState();
    gpu::Factory* factory = nullptr;
    gpu::Adapter* adapter = nullptr;
    gpu::Output* output = nullptr;
    auto releaseAll = [&] {
        gpu::safeRelease(output);
        gpu::safeRelease(adapter);
        gpu::safeRelease(factory);
    };
    if (gpu::failed(gpu::createFactory(&factory)) || gpu::failed(factory->enumAdapters(0, &adapter)) ||
        gpu::failed(adapter->enumOutputs(0, &output))) {
        os::print("ERROR: no display output to choose a video mode from\n");
        releaseAll();
        return false;
    }
    std::vector<gpu::ModeDesc> modes;
    output->getDisplayModeList(gpu::format::R8G8B8A8_UNORM, 0, modes);
    float best = 0;
    bool found = false;
    for (size_t i = 0; i < modes.size(); ++i) {
        const gpu::ModeDesc& m = modes[i];
        float rate = static_cast<float>(m.refreshRate.numerator) / static_cast<float>(m.refreshRate.denominator);
        os::print("Display mode %d: %dx%d @ %.2f [%d/%d] %d\n", static_cast<int>(i), static_cast<int>(m.width),
                  static_cast<int>(m.height), rate, static_cast<int>(m.refreshRate.numerator),
                  static_cast<int>(m.refreshRate.denominator), static_cast<int>(m.scanlineOrdering));
        if (m.width != desc.bufferDesc.width || m.height != desc.bufferDesc.height) continue;
        float wanted = s.params.refreshRate;
        // With a preferred rate, a mode wins only when it is strictly closer to that rate, so ties
        // keep the earlier mode. Without one, the last mode of the highest rate wins. Example with
        // wanted 60 and modes 59.94, 60 and 144: 59.94 wins (0.06 is under 60), 60 wins (0 is
        // under 0.06), and 144 loses. With no preference, 144 wins.
        bool wins = wanted > 0 ? std::fabs(wanted - best) > std::fabs(wanted - rate) : rate >= best;
        if (wins) {
            desc.bufferDesc = m;
            os::print("DISPLAY MODE FOUND\n");
            best = rate;
            found = true;
        }
    }
    if (!found) {
        if (fullscreen) {
            os::print("Could not find a suitable video mode\n");
            releaseAll();
            return false;
        }
        os::print("WARNING: Suitable video mode not found, but windowed mode requested.. continuing\n");
    }
    gpu::AdapterDesc ad;
    adapter->getDesc(ad);
    os::print("ADAPTER DESCRIPTION\n");
    s.adapterDescription = ad.description.substr(0, 254);
    os::print("DESCRIPTION: %S\n", s.adapterDescription.c_str());
    // Bytes are shifted down by 20 to get whole MiB, truncating; 4294967296 bytes gives 4096.
    s.videoMemoryMB = static_cast<int32_t>(ad.dedicatedVideoMemory >> 20);
    os::print("VIDEO MEM: %d\n", s.videoMemoryMB);
    os::print("REVISION: %d\n", static_cast<int>(ad.revision));
    releaseAll();
    return true;
}

// Steps run in this order: device and swap chain, depth buffer, back buffer, current views, depth
// states, the optional full-screen switch, blend and rasterizer states, then fonts. On a -1
// return, params is left unchanged.
int32_t vrxInit(vrxInitParams& params) {
    vrxDeviceState& s = vrxState();
    // A start-up after a failed one creates everything anew.
    releaseDevice(s);
    s.params = params;
    // A missing sample count (0) or a negative one means no multisampling.
    if (s.params.samples < 1) s.params.samples = 1;
    if (!createDeviceAndSwapChain(s)) return -1;
    createMainDepthBuffer(s);
    gpu::Texture2D* buffer = nullptr;
    // The texture reference from getBuffer is released once the view is made; the record keeps
    // only the view.
    s.swapChain->getBuffer(0, &buffer);
    createBackBufferTarget(s, buffer);
    gpu::safeRelease(buffer);
    vrxSetCurrentViews(s.backBuffer->colorView, s.depthBuffer->depthView);
    // Only a failure of depth state 1 ends start-up; a null from any other index just leaves that
    // slot null.
    s.depthStates[0] = vrxCreateDepthState(0);
    s.depthStates[3] = vrxCreateDepthState(3);
    s.depthStates[1] = vrxCreateDepthState(1);
    if (!s.depthStates[1]) {
        os::print("ERROR: FAILED TO CREATE depthStencilStateZWriteOFF\n");
        return -1;
    }
    s.depthStates[2] = vrxCreateDepthState(2);
    // Resizes the output to the swap chain's mode, switches to full screen, then rebuilds the back
    // and depth buffers at that size. vrxResizeBuffers also writes the size into params.width and
    // params.height.
    if (s.params.fullscreen && s.swapChain) {
        os::print("\n***** GOING FULLSCREEN ***\n");
        gpu::SwapChainDesc desc;
        s.swapChain->getDesc(desc);
        s.swapChain->resizeTarget(desc.bufferDesc);
        s.swapChain->setFullscreenState(true, nullptr);
        vrxResizeBuffers(static_cast<int32_t>(desc.bufferDesc.width), static_cast<int32_t>(desc.bufferDesc.height));
    }
    vrxPrintSwapChainDesc();
    for (int i = 0; i < 4; ++i) s.blendStates[i] = vrxCreateBlendState(i);
    // Rasterizer states are built with the final sample count, and state 0 is bound as the
    // starting one.
    for (int i = 0; i < 6; ++i) s.rasterizerStates[i] = vrxCreateRasterizerState(i, s.params.samples);
    s.context->setRasterizerState(s.rasterizerStates[0]);
    vrxInitFonts();
    // Copies the state back so the caller sees the samples actually used and any size set by the
    // full-screen switch.
    params = s.params;
    return 0;
}

// Leaves full screen before releaseDevice drops the swap chain. Only the font factory is released
// here; the loader and collection stay.
void vrxShutdown() {
    vrxDeviceState& s = vrxState();
    vrxReleaseFontFactory();
    gpu::safeRelease(s.timestampDisjoint);
    if (s.swapChain) s.swapChain->setFullscreenState(false, nullptr);
    releaseDevice(s);
}

// The size is stored before the device check, so it is recorded even when there is no device to
// rebuild.
void vrxResizeBuffers(int32_t width, int32_t height) {
    vrxDeviceState& s = vrxState();
    s.params.width = width;
    s.params.height = height;
    os::print("vrxResizeBuffers : %d x %d\n", width, height);
    if (!s.device) return;
    // Every reference to the old back buffer goes before resizeBuffers: targets are unbound, the
    // held views are dropped, and the record is freed.
    s.context->setRenderTargets(0, nullptr, nullptr);
    vrxSetCurrentViews(nullptr, nullptr);
    vrxFreeRenderTarget(s.backBuffer);
    s.backBuffer = nullptr;
    gpu::Texture2D* buffer = nullptr;
    if (s.swapChain) {
        if (gpu::failed(s.swapChain->resizeBuffers(0, 0, 0, gpu::format::R8G8B8A8_UNORM,
                                                   gpu::swapChainFlag::AllowModeSwitch)))
            os::print("ERROR: swapChain->ResizeBuffers FAILED\n");
        s.swapChain->getBuffer(0, &buffer);
    }
    createBackBufferTarget(s, buffer);
    gpu::safeRelease(buffer);
    vrxFreeRenderTarget(s.depthBuffer);
    s.depthBuffer = nullptr;
    createMainDepthBuffer(s);
    gpu::RenderTargetView* color = s.backBuffer->colorView;
    // Binds the new back buffer and depth buffer, and records them as the current views.
    s.context->setRenderTargets(1, &color, s.depthBuffer->depthView);
    vrxSetCurrentViews(color, s.depthBuffer->depthView);
}

void vrxPresent() {
    vrxDeviceState& s = vrxState();
    if (!s.swapChain) return;
    // With vsync, present waits for one vertical blank; otherwise it presents at once. A failure
    // drops out of full screen.
    if (gpu::failed(s.swapChain->present(s.params.vsync ? 1 : 0, 0))) {
        os::print("swapChain->Present failed\n");
        s.swapChain->setFullscreenState(false, nullptr);
    }
}

int32_t vrxSetFrameLatency(int32_t frames) {
    vrxDeviceState& s = vrxState();
    // A missing device or a negative count fails without calling the device; every failure prints
    // the same message and returns 0.
    if (!s.device || frames < 0 || gpu::failed(s.device->setMaximumFrameLatency(static_cast<uint32_t>(frames)))) {
        os::print("ERROR: vrxSetFrameLatency (%d) FAILED\n", frames);
        return 0;
    }
    return 1;
}

void vrxPrintSwapChainDesc() {
    vrxDeviceState& s = vrxState();
    gpu::SwapChainDesc d;
    if (!s.swapChain || gpu::failed(s.swapChain->getDesc(d))) return;
    float rate = static_cast<float>(d.bufferDesc.refreshRate.numerator) /
                 static_cast<float>(d.bufferDesc.refreshRate.denominator);
    os::print("\nSWAP CHAIN DESC\n");
    os::print("BufferCount: %d\n", static_cast<int>(d.bufferCount));
    os::print("BufferDesc.Format: %d\n", static_cast<int>(d.bufferDesc.format));
    os::print("BufferDesc.Height: %d\n", static_cast<int>(d.bufferDesc.height));
    os::print("BufferDesc.RefreshRate: %f\n", rate);
    os::print("BufferDesc.ScanlineOrdering: %d\n", static_cast<int>(d.bufferDesc.scanlineOrdering));
    os::print("BufferDesc.Width: %d\n", static_cast<int>(d.bufferDesc.width));
    os::print("BufferUsage: %d\n", static_cast<int>(d.bufferUsage));
    os::print("Flags: %d\n", static_cast<int>(d.flags));
    os::print("OutputWindow: %d\n", static_cast<int>(reinterpret_cast<intptr_t>(d.outputWindow)));
    os::print("SampleDesc.Count: %d\n", static_cast<int>(d.sampleDesc.count));
    os::print("SampleDesc.Quality: %d\n", static_cast<int>(d.sampleDesc.quality));
    os::print("SwapEffect: %d\n", static_cast<int>(d.swapEffect));
    os::print("Windowed: %d\n", d.windowed ? 1 : 0);
    bool fullscreen = false;
    if (gpu::succeeded(s.swapChain->getFullscreenState(&fullscreen, nullptr)))
        os::print("IsFullscreen: %d\n", fullscreen ? 1 : 0);
}
