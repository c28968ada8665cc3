// The DXGI side: factory, adapter, output (display modes) and the swap chain on a window.
#include <SDL.h>

#include <algorithm>

#include "platform/gpu/internal.h"
#include "platform/window/display_modes.h"
#include "platform/window/native_window.h"

namespace gpu {

Device* makeDevice(SDL_Window* window, void* glContext, WindowHandle ownedWindow, FeatureLevel level);
bool chooseLevel(const FeatureLevel* levels, uint32_t count, FeatureLevel& chosen);

// ---- Factory, adapter, output ---------------------------------------------------------------

Result createFactory(Factory** factory) {
    // A null out pointer is InvalidArg; otherwise it is cleared before any later failure.
    if (!factory) return Result::InvalidArg;
    *factory = nullptr;
    // As in the other calls here, an injected failure returns before anything is counted;
    // countCall is reached only after every failure return.
    if (injectFailure(test::Call::CreateFactory)) return Result::Fail;
    countCall(test::Call::CreateFactory);
    *factory = new Factory;
    return Result::Ok;
}

Result Factory::enumAdapters(uint32_t index, Adapter** adapter) {
    if (!adapter) return Result::InvalidArg;
    *adapter = nullptr;
    if (injectFailure(test::Call::EnumAdapters)) return Result::Fail;
    if (index > 0) return Result::NotFound;   // one adapter: the GL implementation
    countCall(test::Call::EnumAdapters);
    *adapter = new Adapter;
    return Result::Ok;
}

Result Adapter::getDesc(AdapterDesc& desc) {
    desc = AdapterDesc{};
    if (injectFailure(test::Call::GetAdapterDesc)) return Result::Fail;
    const AdapterInfo& info = adapterInfo();
    // Unknown adapter info fails the call with desc left zeroed.
    if (!info.known) return Result::Fail;
    countCall(test::Call::GetAdapterDesc);
    desc.description = info.renderer;
    desc.dedicatedVideoMemory = info.videoMemory;
    return Result::Ok;
}

uint32_t Adapter::maxTextureSize() { return deviceMaxTextureSize(); }

Result Adapter::enumOutputs(uint32_t index, Output** output) {
    if (!output) return Result::InvalidArg;
    *output = nullptr;
    if (injectFailure(test::Call::EnumOutputs)) return Result::Fail;
    if (index > 0) return Result::NotFound;
    countCall(test::Call::EnumOutputs);
    *output = new Output;
    return Result::Ok;
}

// Neither the format nor the unnamed argument filters the list: every listed mode is reported with
// the requested format.
Result Output::getDisplayModeList(Format format, uint32_t, std::vector<ModeDesc>& modes) {
    modes.clear();
    if (injectFailure(test::Call::GetDisplayModeList)) return Result::Fail;
    countCall(test::Call::GetDisplayModeList);
    for (const wnd::DisplayMode& m : wnd::displayModes()) {
        // Modes with a non-positive width or height are skipped.
        if (m.width <= 0 || m.height <= 0) continue;
        ModeDesc d;
        d.width = static_cast<uint32_t>(m.width);
        d.height = static_cast<uint32_t>(m.height);
        // A zero denominator becomes 1, so 60/0 reports as 60/1.
        d.refreshRate = Rational{m.refreshNumerator, m.refreshDenominator ? m.refreshDenominator : 1};
        d.format = format;
        modes.push_back(d);
    }
    return Result::Ok;
}

// ---- Swap chain -----------------------------------------------------------------------------------

struct SwapChain::Impl {
    // The description as last applied; width and height are filled from the window when given as
    // 0, so they are at least 1.
    SwapChainDesc desc;
    Ref<Device> device;
    TextureImpl* buffer = nullptr;     // the back buffer (multisampled when the description says so)
    TextureImpl* resolved = nullptr;   // single-sampled copy for presenting a multisampled buffer
    bool fullscreen = false;
    // Mode from the last resizeTarget; used by setFullscreenState only while hasTargetMode is set.
    ModeDesc targetMode;
    bool hasTargetMode = false;
    // Swap interval last given to SDL; -1 makes the first present set it.
    int swapInterval = -1;
};

// The device is held in the Impl's Ref as well as by DeviceChild; the destructor resets that Ref
// before freeing the Impl.
SwapChain::SwapChain(Device* device) : DeviceChild(device), sc_(new Impl) { sc_->device.reset(device); }

SwapChain::~SwapChain() {
    if (sc_->buffer) sc_->buffer->release();
    if (sc_->resolved) sc_->resolved->release();
    sc_->device.reset(nullptr);
    delete sc_;
}

namespace {

// New buffers are made before the old ones are touched: on failure sc keeps its previous buffers
// and any partly made ones are released.
Result makeBuffers(SwapChain::Impl& sc) {
    Texture2DDesc d;
    d.width = sc.desc.bufferDesc.width;
    d.height = sc.desc.bufferDesc.height;
    d.format = sc.desc.bufferDesc.format;
    d.sampleDesc = sc.desc.sampleDesc;
    d.bindFlags = bind::RenderTarget | bind::ShaderResource;
    TextureImpl* buffer = nullptr;
    Result r = createTextureInternal(sc.device.get(), d, nullptr, &buffer);
    if (failed(r)) return r;
    // Marks the texture as this swap chain's back buffer.
    buffer->backBuffer = true;
    TextureImpl* resolved = nullptr;
    // A multisampled back buffer also gets a single-sample texture of the same size and format for
    // present to resolve into; sample count 1 makes only one texture.
    if (d.sampleDesc.count > 1) {
        d.sampleDesc = SampleDesc{};
        r = createTextureInternal(sc.device.get(), d, nullptr, &resolved);
        if (failed(r)) {
            buffer->release();
            return r;
        }
    }
    if (sc.buffer) sc.buffer->release();
    if (sc.resolved) sc.resolved->release();
    sc.buffer = buffer;
    sc.resolved = resolved;
    return Result::Ok;
}

}  // namespace

Result createDeviceAndSwapChain(Adapter*, uint32_t, const FeatureLevel* levels, uint32_t levelCount,
                                const SwapChainDesc& desc, SwapChain** swapChain, Device** device,
                                FeatureLevel* obtained, Context** context) {
    if (swapChain) *swapChain = nullptr;
    if (device) *device = nullptr;
    if (context) *context = nullptr;
    if (injectFailure(test::Call::CreateDeviceAndSwapChain)) return Result::Fail;
    FeatureLevel level;
    if (!chooseLevel(levels, levelCount, level)) return Result::Unsupported;
    SDL_Window* window = wnd::sdlWindow(desc.outputWindow);
    if (!window) return Result::InvalidArg;
    SwapChainDesc d = desc;
    // A zero width or height takes the window's client size, at least 1, so a 0 x 0 client area
    // gives a 1 x 1 buffer.
    if (d.bufferDesc.width == 0 || d.bufferDesc.height == 0) {
        int w = 0, h = 0;
        wnd::getClientSize(desc.outputWindow, w, h);
        if (d.bufferDesc.width == 0) d.bufferDesc.width = static_cast<uint32_t>(std::max(w, 1));
        if (d.bufferDesc.height == 0) d.bufferDesc.height = static_cast<uint32_t>(std::max(h, 1));
    }
    // Checked after the defaults are filled: the format must be known and the buffer count 1 to
    // 16.
    if (d.bufferDesc.format == format::Unknown || d.bufferCount == 0 || d.bufferCount > 16) return Result::InvalidArg;
    void* gl = createGLContext(window);
    if (!gl) return Result::Fail;
    // On a later failure both the swap chain and this device are released.
    Device* dev = makeDevice(window, gl, nullptr, level);
    auto* sc = new SwapChain(dev);
    sc->sc_->desc = d;
    Result r = makeBuffers(*sc->sc_);
    if (failed(r)) {
        sc->release();
        dev->release();
        return r;
    }
    countCall(test::Call::CreateDeviceAndSwapChain);
    if (obtained) *obtained = level;
    // The immediate context is handed out even when device is null.
    if (context) dev->getImmediateContext(context);
    // Objects the caller did not ask for are released, so with both pointers null everything is
    // freed before returning Ok.
    if (swapChain)
        *swapChain = sc;
    else
        sc->release();
    if (device)
        *device = dev;
    else
        dev->release();
    return Result::Ok;
}

Result SwapChain::getDesc(SwapChainDesc& desc) {
    if (injectFailure(test::Call::SwapChainGetDesc)) return Result::Fail;
    countCall(test::Call::SwapChainGetDesc);
    desc = sc_->desc;
    // windowed is derived from the current full-screen state, not taken from the stored
    // description.
    desc.windowed = !sc_->fullscreen;
    return Result::Ok;
}

Result SwapChain::getBuffer(uint32_t index, Texture2D** buffer) {
    if (!buffer) return Result::InvalidArg;
    *buffer = nullptr;
    if (injectFailure(test::Call::SwapChainGetBuffer)) return Result::Fail;
    if (index != 0 || !sc_->buffer) return Result::InvalidCall;   // DISCARD: only buffer 0 is reachable
    countCall(test::Call::SwapChainGetBuffer);
    // The caller gets its own reference and must release it; resizeBuffers refuses while it is
    // held.
    sc_->buffer->addRef();
    *buffer = sc_->buffer;
    return Result::Ok;
}

Result SwapChain::resizeBuffers(uint32_t count, uint32_t width, uint32_t height, Format format, uint32_t flags) {
    if (injectFailure(test::Call::SwapChainResizeBuffers)) return Result::Fail;
    if (!device()) return Result::Fail;
    // Direct3D refuses while the application still holds the buffer (views hold it too).
    if (sc_->buffer && sc_->buffer->refCount() > 1) return Result::InvalidCall;
    SwapChainDesc d = sc_->desc;
    // A zero count or Unknown format keeps the current value; zero width or height takes the
    // client size, at least 1.
    if (count) d.bufferCount = count;
    if (format != format::Unknown) d.bufferDesc.format = format;
    int w = 0, h = 0;
    wnd::getClientSize(d.outputWindow, w, h);
    d.bufferDesc.width = width ? width : static_cast<uint32_t>(std::max(w, 1));
    d.bufferDesc.height = height ? height : static_cast<uint32_t>(std::max(h, 1));
    d.flags = flags;
    // The description is switched first because makeBuffers reads sizes from it; on failure the
    // old description returns and the old buffers stay.
    SwapChainDesc old = sc_->desc;
    sc_->desc = d;
    Result r = makeBuffers(*sc_);
    if (failed(r)) {
        sc_->desc = old;
        return r;
    }
    countCall(test::Call::SwapChainResizeBuffers);
    return Result::Ok;
}

Result SwapChain::resizeTarget(const ModeDesc& mode) {
    if (injectFailure(test::Call::SwapChainResizeTarget)) return Result::Fail;
    // Only records the mode and resizes the window's client area; the buffers are left to
    // resizeBuffers.
    if (!wnd::isWindow(sc_->desc.outputWindow) || mode.width == 0 || mode.height == 0) return Result::InvalidArg;
    countCall(test::Call::SwapChainResizeTarget);
    sc_->targetMode = mode;
    sc_->hasTargetMode = true;
    wnd::setClientSize(sc_->desc.outputWindow, static_cast<int>(mode.width), static_cast<int>(mode.height));
    return Result::Ok;
}

Result SwapChain::setFullscreenState(bool fullscreen, Output*) {
    if (injectFailure(test::Call::SwapChainSetFullscreenState)) return Result::Fail;
    WindowHandle w = sc_->desc.outputWindow;
    if (!wnd::isWindow(w)) return Result::Fail;
    if (fullscreen != sc_->fullscreen) {
        // Full screen takes the mode of the last resizeTarget, else the desktop's.
        wnd::DisplayMode mode;
        if (sc_->hasTargetMode) {
            mode.width = static_cast<int>(sc_->targetMode.width);
            mode.height = static_cast<int>(sc_->targetMode.height);
            mode.refreshNumerator = sc_->targetMode.refreshRate.numerator;
            mode.refreshDenominator = sc_->targetMode.refreshRate.denominator;
        }
        // Leaving full screen, or having no target mode, passes null for the mode.
        if (!wnd::setFullscreen(w, fullscreen, fullscreen && sc_->hasTargetMode ? &mode : nullptr))
            return Result::Fail;
        // The state changes only after the window call succeeded.
        sc_->fullscreen = fullscreen;
    }
    countCall(test::Call::SwapChainSetFullscreenState);
    return Result::Ok;
}

Result SwapChain::getFullscreenState(bool* fullscreen, Output** target) {
    // No Output is returned; target is always null.
    if (target) *target = nullptr;
    if (injectFailure(test::Call::SwapChainGetFullscreenState)) return Result::Fail;
    countCall(test::Call::SwapChainGetFullscreenState);
    if (fullscreen) *fullscreen = sc_->fullscreen;
    return Result::Ok;
}

Result SwapChain::present(uint32_t syncInterval, uint32_t) {
    if (injectFailure(test::Call::SwapChainPresent)) return Result::Fail;
    Device* dev = device();
    if (!dev || !core_->makeCurrent() || !sc_->buffer) return Result::Fail;
    // Accepts 0 to 4; any nonzero value becomes swap interval 1 below.
    if (syncInterval > 4) return Result::InvalidArg;
    ContextState& s = *core_->state;
    TextureImpl* source = sc_->buffer;
    if (sc_->resolved) {
        // The multisampled buffer is resolved first, and the copy to the window reads from the
        // single-sample texture.
        blitColor(s, sc_->buffer, 0, 0, sc_->resolved, 0, 0);
        source = sc_->resolved;
    }
    // Row 0 of the back buffer is the top; the window's framebuffer counts from the bottom.
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(core_->window, &dw, &dh);
    GLint w = static_cast<GLint>(source->desc().width), h = static_cast<GLint>(source->desc().height);
    glNamedFramebufferTexture(s.readFbo, GL_COLOR_ATTACHMENT0, source->glName(), 0);
    glNamedFramebufferReadBuffer(s.readFbo, GL_COLOR_ATTACHMENT0);
    // The copy runs with scissor off, sRGB conversion off and all channels writable; sRGB is
    // enabled again right after it.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_FRAMEBUFFER_SRGB);
    glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Destination y runs from dh to 0, flipping rows; equal sizes copy with GL_NEAREST, any
    // scaling with GL_LINEAR, e.g. a 1280 x 720 buffer on a 1920 x 1080 drawable.
    glBlitNamedFramebuffer(s.readFbo, 0, 0, 0, w, h, 0, dh, dw, 0, GL_COLOR_BUFFER_BIT,
                           (w == dw && h == dh) ? GL_NEAREST : GL_LINEAR);
    glEnable(GL_FRAMEBUFFER_SRGB);
    glNamedFramebufferTexture(s.readFbo, GL_COLOR_ATTACHMENT0, 0, 0);
    s.invalidateGL();
    int interval = syncInterval > 0 ? 1 : 0;
    // SDL is called only when the interval changes.
    if (interval != sc_->swapInterval) {
        SDL_GL_SetSwapInterval(interval);
        sc_->swapInterval = interval;
    }
    SDL_GL_SwapWindow(core_->window);
    // Frame latency: at most that many frames queued before present waits.
    s.frames.push_back(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
    while (s.frames.size() > s.maxFrameLatency) {
        // Each wait times out after one second; the fence is deleted whether or not it signaled,
        // so with maxFrameLatency 3 the fourth queued frame waits on the oldest.
        glClientWaitSync(s.frames.front(), GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull);
        glDeleteSync(s.frames.front());
        s.frames.pop_front();
    }
    countCall(test::Call::SwapChainPresent);
    return Result::Ok;
}

}  // namespace gpu
