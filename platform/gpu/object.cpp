// Reference counting, device liveness and the test hooks' bookkeeping.
#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/gpu/internal.h"

namespace gpu {
namespace {

// Counts Objects constructed and not yet destroyed; test::liveObjects reports it.
uint32_t g_live = 0;

// skip is the number of successes still to let through; count is the number of failures still to
// inject. A count of 0 means nothing is armed.
struct Injection {
    uint32_t skip = 0;
    uint32_t count = 0;
};
Injection g_injections[static_cast<int>(test::Call::Count)];
// g_calls and g_fired are cleared only by resetCounters (and so by reset), never by failNext.
uint64_t g_calls[static_cast<int>(test::Call::Count)];
uint64_t g_fired[static_cast<int>(test::Call::Count)];
bool g_forced = false;
FeatureLevel g_forcedLevel = FeatureLevel::Level11_0;
bool g_rasterizerForced = false;
bool g_forcedSoftware = false;
uint32_t g_textureSizeLimit = 0;   // 0: the driver's

// The core whose GL context this module last made current, so that makeCurrent can skip SDL when
// that core is already current.
DeviceCore* g_current = nullptr;

}  // namespace

// Maps each Result to the Direct3D or DXGI code name it mirrors, and gives "?" for any value
// outside the enumeration.
const char* resultName(Result r) {
    switch (r) {
        case Result::Ok: return "S_OK";
        case Result::NotReady: return "S_FALSE";
        case Result::Fail: return "E_FAIL";
        case Result::InvalidArg: return "E_INVALIDARG";
        case Result::InvalidCall: return "DXGI_ERROR_INVALID_CALL";
        case Result::OutOfMemory: return "E_OUTOFMEMORY";
        case Result::Unsupported: return "E_NOINTERFACE";
        case Result::NotFound: return "DXGI_ERROR_NOT_FOUND";
    }
    return "?";
}

// ---- Objects ------------------------------------------------------------------------------

Object::Object() { ++g_live; }
Object::~Object() { --g_live; }

uint32_t Object::addRef() { return ++refs_; }

// The object is deleted in the same call in which its count drops to zero. The caller must not
// touch it afterwards; only the returned count is still valid.
uint32_t Object::release() {
    uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
}

// Each child shares ownership of the device's core, so the core outlives the device. device() then
// returns null once alive is false, rather than a pointer to a deleted device.
DeviceChild::DeviceChild(Device* device) {
    if (device && device->impl()) core_ = device->impl()->core;
}
DeviceChild::~DeviceChild() = default;

Device* DeviceChild::device() const { return core_ && core_->alive ? core_->device : nullptr; }

// A view holds a reference on its texture for its whole life and drops it in the destructor.
View::View(Device* device, Texture2D* texture) : DeviceChild(device), texture_(texture) {
    if (texture_) texture_->addRef();
}
View::~View() {
    if (texture_) texture_->release();
}

// Returns false once the device is gone, without calling SDL. SDL is called only when the current
// core changes, and g_current is updated only if that call succeeds.
bool DeviceCore::makeCurrent() {
    if (!alive) return false;
    if (g_current != this) {
        if (SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(glContext)) != 0) return false;
        g_current = this;
    }
    return true;
}

// Called when a device's context goes away, or (null) when SDL changed the current context.
void forgetCurrent(DeviceCore* core) {
    // With null, the record is forgotten whatever it holds. With a core, it is forgotten only if
    // that core is the one recorded.
    if (!core || g_current == core) g_current = nullptr;
}

// Each semantic gets a fixed attribute location, matched case-insensitively: POSITION 0, NORMAL 1,
// TEXCOORD0 2, TANGENT 3, TEXCOORD1 4, TEXCOORD2 5, COLOR0/1 6/7, and TEXCOORD3 to TEXCOORD11 at 8
// to 16. Any other name or index gives -1.
int semanticLocation(const char* name, uint32_t index) {
    if (!name) return -1;
    auto is = [&](const char* s) { return SDL_strcasecmp(name, s) == 0; };
    if (is("POSITION") || is("SV_POSITION")) return index == 0 ? 0 : -1;
    if (is("NORMAL")) return index == 0 ? 1 : -1;
    if (is("TANGENT")) return index == 0 ? 3 : -1;
    if (is("COLOR")) return index <= 1 ? 6 + static_cast<int>(index) : -1;
    if (is("TEXCOORD")) {
        if (index == 0) return 2;
        if (index == 1) return 4;
        if (index == 2) return 5;
        if (index < 12) return 5 + static_cast<int>(index);   // TEXCOORD3.. at 8..
    }
    return -1;
}

// ---- Test hooks -----------------------------------------------------------------------------

bool injectFailure(test::Call call) {
    Injection& i = g_injections[static_cast<int>(call)];
    if (i.count == 0) return false;
    // Skips are used up before failures. For example, failNext(c, 2, 1) lets the next call
    // succeed, fails the two after it, and then returns false again.
    if (i.skip > 0) {
        --i.skip;
        return false;
    }
    --i.count;
    ++g_fired[static_cast<int>(call)];
    return true;
}

void countCall(test::Call call) { ++g_calls[static_cast<int>(call)]; }

FeatureLevel deviceFeatureLevel() { return g_forced ? g_forcedLevel : FeatureLevel::Level11_0; }

bool deviceIsSoftwareRasterizer() {
    return g_rasterizerForced ? g_forcedSoftware : adapterInfo().softwareRasterizer;
}

uint32_t deviceMaxTextureSize() {
    const uint32_t side = adapterInfo().maxTextureSize;
    // A limit of 0 keeps the driver's size; otherwise the smaller value wins. A driver size of
    // 16384 with a limit of 4096 gives 4096.
    return g_textureSizeLimit ? std::min(side, g_textureSizeLimit) : side;
}

namespace test {

const char* callName(Call call) {
    static const char* names[] = {
        "CreateFactory", "EnumAdapters", "EnumOutputs", "GetDisplayModeList", "GetAdapterDesc", "CreateDevice",
        "CreateDeviceAndSwapChain", "CreateTexture2D", "CreateBuffer", "CreateRenderTargetView",
        "CreateDepthStencilView", "CreateShaderResourceView", "CreateSamplerState", "CreateBlendState",
        "CreateDepthStencilState", "CreateRasterizerState", "CreateInputLayout", "CreateVertexShader",
        "CreatePixelShader", "CreateQuery", "CheckMultisampleQualityLevels", "SetMaximumFrameLatency",
        "SwapChainGetDesc", "SwapChainGetBuffer", "SwapChainResizeBuffers", "SwapChainResizeTarget",
        "SwapChainSetFullscreenState", "SwapChainGetFullscreenState", "SwapChainPresent", "Map", "GetData",
        "SetInputLayout", "SetVertexBuffers", "SetIndexBuffer", "SetPrimitiveTopology", "SetVertexShader",
        "SetPixelShader", "SetVertexConstantBuffers", "SetPixelConstantBuffers", "SetVertexShaderResources",
        "SetPixelShaderResources", "SetVertexSamplers", "SetPixelSamplers", "SetViewports", "SetRasterizerState",
        "SetBlendState", "SetDepthStencilState", "SetRenderTargets", "Draw", "DrawIndexed",
        "ClearRenderTargetView", "ClearDepthStencilView", "UpdateSubresource", "GenerateMips",
        "ResolveSubresource", "CopyResource", "ClearState"};
    // Names follow the enum order. The assert checks only the count, not the order.
    static_assert(sizeof(names) / sizeof(names[0]) == static_cast<int>(Call::Count));
    int i = static_cast<int>(call);
    return i >= 0 && i < static_cast<int>(Call::Count) ? names[i] : "?";
}

void failNext(Call call, uint32_t count, uint32_t skip) {
    // Replaces any pending injection for the call, including its remaining skips.
    g_injections[static_cast<int>(call)] = Injection{skip, count};
}

uint64_t calls(Call call) { return g_calls[static_cast<int>(call)]; }
uint64_t injectedFailures(Call call) { return g_fired[static_cast<int>(call)]; }

void resetCounters() {
    std::memset(g_calls, 0, sizeof(g_calls));
    std::memset(g_fired, 0, sizeof(g_fired));
}

void forceFeatureLevel(FeatureLevel level) {
    g_forced = true;
    g_forcedLevel = level;
}
void clearForcedFeatureLevel() { g_forced = false; }

void forceSoftwareRasterizer(bool software) {
    g_rasterizerForced = true;
    g_forcedSoftware = software;
}
void clearForcedRasterizer() { g_rasterizerForced = false; }

void limitTextureSize(uint32_t side) { g_textureSizeLimit = side; }

void reset() {
    // Unlike resetCounters, this also disarms every pending injection.
    for (auto& i : g_injections) i = Injection{};
    resetCounters();
    clearForcedFeatureLevel();
    clearForcedRasterizer();
    limitTextureSize(0);
}

uint32_t liveObjects() { return g_live; }

}  // namespace test
}  // namespace gpu
