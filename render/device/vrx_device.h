#pragma once
// The device layer: one process-wide device, immediate context and swap chain. Start-up, the swap
// chain, presentation and shut-down; the rest of the layer is in the other vrx_ headers.
#include <cstdint>
#include <map>
#include <string>

#include "platform/gpu/gpu.h"
#include "platform/window/window_handle.h"
#include "render/device/vrx_records.h"

// The start-up parameters (all 32-bit; integers signed).
struct vrxInitParams {
    int32_t samples = 1;         // multisample count asked for; on return the count used
    int32_t width = 0;
    int32_t height = 0;
    int32_t fullscreen = 0;
    int32_t vsync = 0;
    int32_t anisotropy = 0;      // carried unchanged
    int32_t reserved = 0;        // carried unchanged
    int32_t shadowMapSize = 0;   // carried unchanged
    int32_t postProcess = 0;     // swap chain and main depth buffer single-sampled when set
    int32_t frameCapMs = 0;      // carried unchanged
    int32_t index = 0;           // carried unchanged (the first adapter is always used)
    WindowHandle window = nullptr;
    int32_t tripleBuffer = 0;
    float refreshRate = 0;       // preferred refresh rate in Hz; 0: the highest available
};

// The process-wide device state (one instance, main thread only).
struct vrxDeviceState {
    vrxInitParams params;
    gpu::Device* device = nullptr;
    gpu::Context* context = nullptr;
    gpu::SwapChain* swapChain = nullptr;
    vrxRenderTarget* backBuffer = nullptr;
    vrxRenderTarget* depthBuffer = nullptr;
    // The views last bound by the device layer (held with a reference of their own).
    gpu::RenderTargetView* currentColorView = nullptr;
    gpu::DepthStencilView* currentDepthView = nullptr;
    // The input layout last bound; null after vrxResetPipeline. Not owned (the cache owns it).
    gpu::InputLayout* currentInputLayout = nullptr;
    gpu::DepthStencilState* depthStates[4] = {};
    gpu::BlendState* blendStates[4] = {};
    gpu::RasterizerState* rasterizerStates[6] = {};
    std::wstring adapterDescription;   // at most 254 characters
    int32_t videoMemoryMB = 0;
    gpu::Query* timestampDisjoint = nullptr;
    gpu::QueryDataTimestampDisjoint timestampData;
    // Layout number to input layout, created once each (shaders), released by vrxShutdown.
    std::map<int32_t, gpu::InputLayout*> inputLayouts;
};
vrxDeviceState& vrxState();

// 0 on success, -1 on failure; params receives the state's copy (the samples actually used).
int32_t vrxInit(vrxInitParams& params);
void vrxShutdown();
void vrxResizeBuffers(int32_t width, int32_t height);
void vrxPresent();
// 1 on success, 0 on failure.
int32_t vrxSetFrameLatency(int32_t frames);
void vrxPrintSwapChainDesc();

// The display-mode choice of start-up: fills the description's buffer mode from the first
// output's list; false (after its message) when full screen is asked for and no mode has the
// requested size. Also reads the adapter description and video memory into the state.
bool vrxChooseDisplayMode(gpu::SwapChainDesc& desc, bool fullscreen);
