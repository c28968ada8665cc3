#pragma once
// Test hooks of the gpu layer: failure injection per call, call counters (creations and binds),
// a forced feature level, a live-object count, an overwrite watch and pixel read-back helpers.
#include <cstdint>
#include <vector>

#include "platform/gpu/gpu.h"

namespace gpu::test {

enum class Call : int {
    // Calls that can be made to fail (their counters count successful calls).
    CreateFactory,
    EnumAdapters,
    EnumOutputs,
    GetDisplayModeList,
    GetAdapterDesc,
    CreateDevice,
    CreateDeviceAndSwapChain,
    CreateTexture2D,
    CreateBuffer,
    CreateRenderTargetView,
    CreateDepthStencilView,
    CreateShaderResourceView,
    CreateSamplerState,
    CreateBlendState,
    CreateDepthStencilState,
    CreateRasterizerState,
    CreateInputLayout,
    CreateVertexShader,
    CreatePixelShader,
    CreateQuery,
    CheckMultisampleQualityLevels,
    SetMaximumFrameLatency,
    SwapChainGetDesc,
    SwapChainGetBuffer,
    SwapChainResizeBuffers,
    SwapChainResizeTarget,
    SwapChainSetFullscreenState,
    SwapChainGetFullscreenState,
    SwapChainPresent,
    Map,
    GetData,
    // Calls that are only counted (every call).
    SetInputLayout,
    SetVertexBuffers,
    SetIndexBuffer,
    SetPrimitiveTopology,
    SetVertexShader,
    SetPixelShader,
    SetVertexConstantBuffers,
    SetPixelConstantBuffers,
    SetVertexShaderResources,
    SetPixelShaderResources,
    SetVertexSamplers,
    SetPixelSamplers,
    SetViewports,
    SetRasterizerState,
    SetBlendState,
    SetDepthStencilState,
    SetRenderTargets,
    Draw,
    DrawIndexed,
    ClearRenderTargetView,
    ClearDepthStencilView,
    UpdateSubresource,
    GenerateMips,
    ResolveSubresource,
    CopyResource,
    ClearState,
    Count
};
const char* callName(Call call);

// The next `count` calls of `call` fail, after `skip` calls that succeed (count 0 cancels).
void failNext(Call call, uint32_t count = 1, uint32_t skip = 0);
// Calls made (for the failing kind: successful calls) since the last reset.
uint64_t calls(Call call);
// Injected failures that have fired since the last reset.
uint64_t injectedFailures(Call call);
void resetCounters();
// Devices created from now on report this feature level (GL 4.5 stays underneath).
void forceFeatureLevel(FeatureLevel level);
void clearForcedFeatureLevel();
// The device reports itself as a software rasterizer (true) or a GPU (false) from now on.
void forceSoftwareRasterizer(bool software);
void clearForcedRasterizer();
// Devices report at most this widest texture side from now on (0: the driver's), so a test of a
// size past it needs no driver-sized allocation.
void limitTextureSize(uint32_t side);
// Injections, counters, the forced level and rasterizer and the size limit back to none.
void reset();

// The overwrite watch: while on, the context notes the buffer bytes its draws read (draw: the
// vertices; drawIndexed: the indices and every vertex from each buffer's offset on) until a
// WriteDiscard map of that buffer. A WriteNoOverwrite map that changes noted bytes, which a GPU may
// still be reading for a queued draw, counts as an overwrite. Turning it on starts afresh.
void watchOverwrites(Context* context, bool on);
uint64_t overwrites(Context* context);

// gpu objects alive in the process (Object constructed and not yet destroyed).
uint32_t liveObjects();

// One pixel of mip 0, slice 0 of a texture as R, G, B, A bytes (8-bit RGBA or BGRA formats), or
// as the float value of depth and single-float formats in `value`. False when it cannot be read.
struct Pixel {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    float value = 0;
};
bool readPixel(Context* context, Texture2D* texture, uint32_t x, uint32_t y, Pixel& out);

}  // namespace gpu::test
