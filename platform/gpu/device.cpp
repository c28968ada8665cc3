// Devices and the resources, views, states and layouts they create.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/gpu/internal.h"
#include "platform/os/utf8.h"
#include "platform/window/native_window.h"

namespace gpu {

void forgetCurrent(DeviceCore* core);

namespace {

// Process-wide cache of adapter facts. readAdapterInfo fills it once and sets known; from then on,
// both adapterInfo and readAdapterInfo return at once without touching GL.
AdapterInfo g_adapter;

// GL debug callback that createGLContext installs only when the debug environment variable asks
// for it. It prints one line per message to stderr, labelled error for GL_DEBUG_TYPE_ERROR and
// message for every other type.
void GLAPIENTRY debugMessage(GLenum, GLenum type, GLuint, GLenum severity, GLsizei, const GLchar* message,
                             const void*) {
    // Notification-severity messages are dropped, and every other severity prints, so routine
    // driver chatter does not flood stderr.
    if (severity == GL_DEBUG_SEVERITY_NOTIFICATION) return;
    std::fprintf(stderr, "GL %s: %s\n", type == GL_DEBUG_TYPE_ERROR ? "error" : "message", message);
}

// Hands a newly created object to the caller through out, passing the creation reference over
// unchanged. With a null out, the object is released at once and the call still reports Ok, so
// every create method finishes its checks before calling this.
template <class T>
Result finish(T* object, T** out) {
    if (!out) {
        object->release();
        return Result::Ok;   // Direct3D's "validate only" form
    }
    *out = object;
    return Result::Ok;
}

// Accepts only the raw enum values 1 through 11, 14 and 15. Zero and every other value are
// rejected, so an uninitialized field fails validation.
bool validBlend(Blend b) {
    uint32_t v = static_cast<uint32_t>(b);
    return (v >= 1 && v <= 11) || v == 14 || v == 15;
}
// Accepts only raw values 1 through 5; zero is rejected.
bool validBlendOp(BlendOp o) {
    uint32_t v = static_cast<uint32_t>(o);
    return v >= 1 && v <= 5;
}
// Accepts raw values 1 through 8, the same eight that glCompare maps; zero is rejected.
bool validCompare(ComparisonFunc f) {
    uint32_t v = static_cast<uint32_t>(f);
    return v >= 1 && v <= 8;
}
// Callers run validCompare first, so the GL_ALWAYS fallback after the switch is reached only for
// values outside the enum.
GLenum glCompare(ComparisonFunc f) {
    switch (f) {
        case ComparisonFunc::Never: return GL_NEVER;
        case ComparisonFunc::Less: return GL_LESS;
        case ComparisonFunc::Equal: return GL_EQUAL;
        case ComparisonFunc::LessEqual: return GL_LEQUAL;
        case ComparisonFunc::Greater: return GL_GREATER;
        case ComparisonFunc::NotEqual: return GL_NOTEQUAL;
        case ComparisonFunc::GreaterEqual: return GL_GEQUAL;
        case ComparisonFunc::Always: return GL_ALWAYS;
    }
    return GL_ALWAYS;
}
// Returns 0 for a value outside the enum. createSamplerInternal relies on that 0 as its rejection
// test, so this doubles as the address-mode validator.
GLenum glAddress(AddressMode m) {
    switch (m) {
        case AddressMode::Wrap: return GL_REPEAT;
        case AddressMode::Mirror: return GL_MIRRORED_REPEAT;
        case AddressMode::Clamp: return GL_CLAMP_TO_EDGE;
        case AddressMode::Border: return GL_CLAMP_TO_BORDER;
        case AddressMode::MirrorOnce: return GL_MIRROR_CLAMP_TO_EDGE;
    }
    return 0;
}

// Multisampling is tested first, so a multisampled texture never gets a cube target even with the
// cube flag. For a cube texture, arraySize 6 gives one cube map and 12 gives a cube-map array; a
// plain texture with arraySize 1 gets GL_TEXTURE_2D.
GLenum textureTarget(const Texture2DDesc& d) {
    if (d.sampleDesc.count > 1) return d.arraySize > 1 ? GL_TEXTURE_2D_MULTISAMPLE_ARRAY : GL_TEXTURE_2D_MULTISAMPLE;
    if (d.miscFlags & misc::TextureCube) return d.arraySize == 6 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_CUBE_MAP_ARRAY;
    return d.arraySize > 1 ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D;
}

// A count of 1 is always supported. Other counts must appear in the adapter's list, which holds
// only counts above 1. Reading that list may create a probe context the first time, if no context
// has filled adapterInfo yet.
bool sampleCountSupported(uint32_t count, bool depth) {
    if (count == 1) return true;
    const auto& list = depth ? adapterInfo().depthSamples : adapterInfo().colorSamples;
    return std::find(list.begin(), list.end(), count) != list.end();
}

// Pixel transfer format of a texture (depth textures move their depth as floats).
void transferFormat(const TextureImpl* t, GLenum& pf, GLenum& pt, uint32_t& bytes) {
    if (t->depth) {
        if (t->internal == GL_DEPTH24_STENCIL8) {
            pf = GL_DEPTH_STENCIL;
            pt = GL_UNSIGNED_INT_24_8;
            bytes = 4;
        } else if (t->internal == GL_DEPTH32F_STENCIL8) {
            pf = GL_DEPTH_STENCIL;
            pt = GL_FLOAT_32_UNSIGNED_INT_24_8_REV;
            bytes = 8;
        } else if (t->internal == GL_DEPTH_COMPONENT16) {
            pf = GL_DEPTH_COMPONENT;
            pt = GL_UNSIGNED_SHORT;
            bytes = 2;
        } else {
            pf = GL_DEPTH_COMPONENT;
            pt = GL_FLOAT;
            bytes = 4;
        }
        return;
    }
    pf = t->info->pixelFormat;
    pt = t->info->pixelType;
    bytes = t->info->bytes;
}

}  // namespace

// Uploads one subresource (rows top first, rowPitch bytes apart; 0: tightly packed).
void uploadSubresource(TextureImpl* t, uint32_t mip, uint32_t slice, const void* data, uint32_t rowPitch) {
    const Texture2DDesc& d = t->desc();
    // Extents of the requested mip, taken from the full-size description.
    uint32_t w = mipExtent(d.width, mip), h = mipExtent(d.height, mip);
    GLenum target = t->glTarget();
    // Every target other than plain 2D is addressed by layer, including cube maps, whose faces the
    // DSA calls treat as layers. slice therefore picks the array layer or cube face.
    bool layered = target != GL_TEXTURE_2D;
    if (t->info->compressed) {
        // Compressed data is counted in 4x4 blocks, rounded up. With 16 bytes per block, a
        // 10-texel-wide mip has 3 blocks per row and a tight row of 48 bytes.
        uint32_t bw = (w + 3) / 4, bh = (h + 3) / 4, tight = bw * t->info->bytes;
        std::vector<uint8_t> packed;
        const uint8_t* src = static_cast<const uint8_t*>(data);
        // When the caller's pitch includes padding, rows are copied into a contiguous buffer, so
        // the upload receives exactly tight times bh bytes of block data.
        if (rowPitch && rowPitch != tight) {
            packed.resize(size_t(tight) * bh);
            for (uint32_t r = 0; r < bh; ++r) std::memcpy(&packed[size_t(r) * tight], src + size_t(r) * rowPitch, tight);
            src = packed.data();
        }
        GLsizei size = static_cast<GLsizei>(size_t(tight) * bh);
        if (layered)
            glCompressedTextureSubImage3D(t->glName(), mip, 0, 0, slice, w, h, 1, t->internal, size, src);
        else
            glCompressedTextureSubImage2D(t->glName(), mip, 0, 0, w, h, t->internal, size, src);
        return;
    }
    GLenum pf, pt;
    uint32_t bytes;
    transferFormat(t, pf, pt, bytes);
    // Uncompressed rows are measured in texels for GL. For example, rowPitch 256 with 4-byte
    // texels and w 50 gives tight 200, so the row length is set to 64 texels.
    uint32_t tight = w * bytes;
    // Alignment 1 keeps GL from padding tight rows of odd byte widths up to 4 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The row length is set only when the pitch differs from tight and divides evenly by the texel
    // size. Otherwise it stays 0, and GL reads the rows as tightly packed.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowPitch && rowPitch != tight && rowPitch % bytes == 0 ? rowPitch / bytes : 0);
    if (layered)
        glTextureSubImage3D(t->glName(), mip, 0, 0, slice, w, h, 1, pf, pt, data);
    else
        glTextureSubImage2D(t->glName(), mip, 0, 0, w, h, pf, pt, data);
    // Resetting the row length keeps later uploads on this context from inheriting this call's
    // pitch.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

// Reads one mip of one slice into bytes as tightly packed rows and reports their pitch. The
// texture's context must be current.
void readSubresourceGL(TextureImpl* t, uint32_t mip, uint32_t slice, std::vector<uint8_t>& bytes, uint32_t& rowPitch) {
    const Texture2DDesc& d = t->desc();
    uint32_t w = mipExtent(d.width, mip), h = mipExtent(d.height, mip);
    if (t->info->compressed) {
        // Compressed data is read as whole 4x4 block rows, so the pitch covers one row of blocks
        // and h is rounded up to block rows.
        uint32_t bw = (w + 3) / 4, bh = (h + 3) / 4;
        rowPitch = bw * t->info->bytes;
        bytes.resize(size_t(rowPitch) * bh);
        glGetCompressedTextureSubImage(t->glName(), mip, 0, 0, slice, w, h, 1, static_cast<GLsizei>(bytes.size()),
                                       bytes.data());
        return;
    }
    GLenum pf, pt;
    uint32_t b;
    transferFormat(t, pf, pt, b);
    // Depth textures always come back as one float per texel, even packed depth-stencil ones, so
    // any stencil part is not returned.
    if (t->depth) {   // depth only, as floats
        pf = GL_DEPTH_COMPONENT;
        pt = GL_FLOAT;
        b = 4;
    }
    rowPitch = w * b;
    bytes.resize(size_t(rowPitch) * h);
    // Pack state is set on every call, so the output is packed with no row padding whatever
    // earlier calls left behind.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glGetTextureSubImage(t->glName(), mip, 0, 0, slice, w, h, 1, pf, pt, static_cast<GLsizei>(bytes.size()),
                         bytes.data());
}

// ---- Adapter information ------------------------------------------------------------------------

const AdapterInfo& adapterInfo() {
    // Facts are read on first use. When no context has read them yet, a hidden 16x16 window gets a
    // temporary context for the queries. If context creation fails, known stays false and the next
    // call tries again.
    if (!g_adapter.known) {
        // No context yet: probe one on a hidden window.
        WindowHandle w = wnd::createWindow(wnd::WindowDesc{L"gpu probe", 0, 0, 16, 16, false, false, false});
        if (SDL_Window* sdl = wnd::sdlWindow(w)) {
            // SDL_GL_CreateContext makes the new context current, so the previous context and
            // window are saved to be restored before the temporary one is deleted.
            SDL_GLContext previous = SDL_GL_GetCurrentContext();
            SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
            if (SDL_GLContext c = SDL_GL_CreateContext(sdl)) {
                readAdapterInfo();
                SDL_GL_MakeCurrent(previousWindow, previous);
                SDL_GL_DeleteContext(c);
            }
            // SDL has changed the current context outside the device cores, so forgetCurrent is
            // told.
            forgetCurrent(nullptr);
        }
        // The probe window is destroyed on every path, including when no SDL window or context
        // could be made.
        wnd::destroyWindow(w);
    }
    return g_adapter;
}

// A case-sensitive substring test on the GL_RENDERER string for two renderer names.
bool isSoftwareRasterizer(const std::string& glRenderer) {
    return glRenderer.find("llvmpipe") != std::string::npos || glRenderer.find("softpipe") != std::string::npos;
}

// Needs a current context. When GL_RENDERER comes back null, the function returns without setting
// known, so a later call with a context can still fill the cache.
void readAdapterInfo() {
    if (g_adapter.known) return;
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!renderer) return;
    // The renderer string goes through os::fromUtf8, while vendor and version are stored as raw
    // strings, with null read as empty.
    g_adapter.renderer = os::fromUtf8(renderer);
    g_adapter.vendor = vendor ? vendor : "";
    g_adapter.softwareRasterizer = isSoftwareRasterizer(renderer);
    g_adapter.version = version ? version : "";
    // Asks the driver how many sample counts a format supports, then fetches them. Only counts
    // above 1 are kept, sorted ascending. RGBA8 and 32-bit float depth stand in for all color and
    // depth formats in sampleCountSupported.
    auto counts = [](GLenum internal) {
        std::vector<uint32_t> out;
        GLint n = 0;
        glGetInternalformativ(GL_TEXTURE_2D_MULTISAMPLE, internal, GL_NUM_SAMPLE_COUNTS, 1, &n);
        if (n > 0) {
            std::vector<GLint> s(n);
            glGetInternalformativ(GL_TEXTURE_2D_MULTISAMPLE, internal, GL_SAMPLES, n, s.data());
            for (GLint v : s)
                if (v > 1) out.push_back(static_cast<uint32_t>(v));
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    g_adapter.colorSamples = counts(GL_RGBA8);
    g_adapter.depthSamples = counts(GL_DEPTH_COMPONENT32F);
    // When neither anisotropy extension is present, maxAnisotropy keeps whatever value it had
    // before.
    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
        epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic")) {
        GLfloat a = 1;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &a);
        g_adapter.maxAnisotropy = a;
    }
    GLint side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    // The driver's limit is capped at kMaxTextureDimension. A zero or negative answer leaves the
    // previous value.
    if (side > 0) g_adapter.maxTextureSize = std::min(static_cast<uint32_t>(side), kMaxTextureDimension);
    if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info")) {
        GLint kb = 0;
        glGetIntegerv(0x9047 /* GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX */, &kb);
        // The extension reports kilobytes; multiplying by 1024 stores bytes.
        g_adapter.videoMemory = uint64_t(kb) * 1024;
    }
    // Errors raised by queries the driver rejected are drained here, so the next glGetError check
    // elsewhere does not see them.
    while (glGetError() != GL_NO_ERROR) {
    }
    g_adapter.known = true;
}

// Creates a context on window, which SDL leaves current. It returns null when the window is null,
// creation fails or GL is older than 4.5, and the rest of the module uses 4.5 direct-state-access
// calls.
void* createGLContext(SDL_Window* window) {
    if (!window) return nullptr;
    SDL_GLContext c = SDL_GL_CreateContext(window);
    forgetCurrent(nullptr);
    if (!c) return nullptr;
    // libepoxy reports the version times ten, so 4.5 reads as 45. A context below that is deleted
    // at once.
    if (epoxy_gl_version() < 45) {
        SDL_GL_DeleteContext(c);
        return nullptr;
    }
    readAdapterInfo();
    // Any value that is non-empty and does not start with '0' turns on synchronous debug output:
    // "1" or "yes" enable it, while "" or "0" do not.
    const char* debug = std::getenv("SHOWROOM_GL_DEBUG");
    if (debug && *debug && *debug != '0') {
        glEnable(GL_DEBUG_OUTPUT);
        glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
        glDebugMessageCallback(debugMessage, nullptr);
    }
    // The fixed conventions: Direct3D's clip space and window origin.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    // Clockwise winding counts as front-facing, and rasterizer cull modes are judged against that.
    glFrontFace(GL_CW);
    // Writes to sRGB render targets are encoded, and color in other formats is left as written.
    glEnable(GL_FRAMEBUFFER_SRGB);
    // Cube-map filtering blends across face edges instead of clamping at each face.
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    glEnable(GL_MULTISAMPLE);
    // Both alignments are 1 from the start, so tight rows of any width transfer without padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    return c;
}

// ---- Device lifetime ------------------------------------------------------------------------------

Device::Device() : impl_(new Impl) {}

void destroyContextState(ContextState& s);

// Teardown order matters. The context state is destroyed and the GPU drained while the context can
// still be made current; only then is the Context released and the GL context deleted. The core is
// copied into a local shared_ptr, so it outlives impl_ to the end of this function.
Device::~Device() {
    std::shared_ptr<DeviceCore> core = impl_->core;
    if (core && core->makeCurrent()) {
        if (impl_->context) destroyContextState(*impl_->context->impl());
        // glFinish waits for queued GPU work before the context it runs on is deleted.
        glFinish();
    }
    if (impl_->context) impl_->context->release();
    if (core) {
        // Objects that still share this core after the device dies see alive false, a null
        // glContext and null back pointers.
        core->alive = false;
        forgetCurrent(core.get());
        if (core->glContext) {
            // The context is unbound from the window before it is deleted.
            SDL_GL_MakeCurrent(core->window, nullptr);
            SDL_GL_DeleteContext(static_cast<SDL_GLContext>(core->glContext));
            core->glContext = nullptr;
        }
        if (core->ownedWindow) wnd::destroyWindow(core->ownedWindow);
        core->ownedWindow = nullptr;
        core->device = nullptr;
        core->state = nullptr;
    }
    delete impl_;
}

void initContextState(ContextState& s, Device* device);

// A device on a window whose GL context is already created (and current).
Device* makeDevice(SDL_Window* window, void* glContext, WindowHandle ownedWindow, FeatureLevel level) {
    Device* d = new Device;
    auto core = std::make_shared<DeviceCore>();
    core->window = window;
    core->glContext = glContext;
    core->ownedWindow = ownedWindow;
    core->device = d;
    d->impl()->core = core;
    d->impl()->level = level;
    core->makeCurrent();
    Context* c = new Context(d);
    d->impl()->context = c;
    core->state = c->impl();
    initContextState(*c->impl(), d);
    return d;
}

// Picks the first requested level, in the caller's order, that is not above the device's maximum,
// comparing raw enum values. With the default list and a 10_1 maximum, 11_0 is skipped and 10_1 is
// chosen. It returns false when none fits.
bool chooseLevel(const FeatureLevel* levels, uint32_t count, FeatureLevel& chosen) {
    static const FeatureLevel defaults[] = {FeatureLevel::Level11_0, FeatureLevel::Level10_1, FeatureLevel::Level10_0};
    if (!levels || count == 0) {
        levels = defaults;
        count = 3;
    }
    FeatureLevel max = deviceFeatureLevel();
    for (uint32_t i = 0; i < count; ++i) {
        if (static_cast<uint32_t>(levels[i]) <= static_cast<uint32_t>(max)) {
            chosen = levels[i];
            return true;
        }
    }
    return false;
}

// Outputs are cleared first, so every failure leaves them null. Each device gets its own hidden
// 16x16 window, which it owns and destroys in its destructor.
Result createDevice(Adapter*, uint32_t, const FeatureLevel* levels, uint32_t levelCount, Device** device,
                    FeatureLevel* obtained, Context** context) {
    if (device) *device = nullptr;
    if (context) *context = nullptr;
    if (injectFailure(test::Call::CreateDevice)) return Result::Fail;
    FeatureLevel level;
    if (!chooseLevel(levels, levelCount, level)) return Result::Unsupported;
    WindowHandle w = wnd::createWindow(wnd::WindowDesc{L"gpu device", 0, 0, 16, 16, false, false, false});
    void* gl = createGLContext(wnd::sdlWindow(w));
    if (!gl) {
        wnd::destroyWindow(w);
        return Result::Fail;
    }
    Device* d = makeDevice(wnd::sdlWindow(w), gl, w, level);
    countCall(test::Call::CreateDevice);
    if (obtained) *obtained = level;
    // getImmediateContext adds a reference, so the caller releases the returned context separately
    // from the device.
    if (context) d->getImmediateContext(context);
    // The reference from makeDevice passes to *device. Without a device out, it is released here.
    if (device)
        *device = d;
    else
        d->release();
    return Result::Ok;
}

FeatureLevel Device::featureLevel() const { return impl_->level; }

uint32_t Device::affordableAnisotropy() const {
    // A software rasterizer runs the elliptical anisotropic filter per pixel on the CPU: one
    // steep texture can hold a frame for seconds.
    if (deviceIsSoftwareRasterizer()) return 1;
    // The adapter maximum is clamped to 1..16: 8 gives 8 and 32 gives 16.
    return static_cast<uint32_t>(std::clamp(adapterInfo().maxAnisotropy, 1.0f, 16.0f));
}

uint32_t Device::maxTextureSize() const { return deviceMaxTextureSize(); }

// Answers whether a texture with this description could be created, without creating one. It
// returns false when the context cannot be made current, a size or array count is out of range, or
// the format has no internal format for these bind flags.
bool Device::textureFits(const Texture2DDesc& d) {
    if (!impl_->core->makeCurrent()) return false;
    const uint32_t side = maxTextureSize();
    if (d.width == 0 || d.height == 0 || d.width > side || d.height > side || d.arraySize == 0) return false;
    const GLenum internal = textureInternalFormat(d.format, d.bindFlags);
    if (!internal) return false;
    // Mesa refuses multisampled proxies; their size limits are all there is to ask.
    if (d.sampleDesc.count > 1) return true;
    // mipLevels 0 asks for the full chain, as it does at creation.
    const GLsizei levels = static_cast<GLsizei>(d.mipLevels ? d.mipLevels : fullMipCount(d.width, d.height));
    const auto w = static_cast<GLsizei>(d.width), h = static_cast<GLsizei>(d.height);
    const auto layers = static_cast<GLsizei>(d.arraySize);
    // A proxy texture runs the driver's size check; it fails without an error, as a width of 0.
    GLenum proxy = 0;
    switch (textureTarget(d)) {
        case GL_TEXTURE_2D: glTexStorage2D(proxy = GL_PROXY_TEXTURE_2D, levels, internal, w, h); break;
        case GL_TEXTURE_CUBE_MAP: glTexStorage2D(proxy = GL_PROXY_TEXTURE_CUBE_MAP, levels, internal, w, h); break;
        case GL_TEXTURE_2D_ARRAY:
            glTexStorage3D(proxy = GL_PROXY_TEXTURE_2D_ARRAY, levels, internal, w, h, layers);
            break;
        case GL_TEXTURE_CUBE_MAP_ARRAY:
            glTexStorage3D(proxy = GL_PROXY_TEXTURE_CUBE_MAP_ARRAY, levels, internal, w, h, layers);
            break;
    }
    GLint width = 0;
    if (proxy) glGetTexLevelParameteriv(proxy, 0, GL_TEXTURE_WIDTH, &width);
    // A rejected proxy call can raise GL errors, so they are drained before the next glGetError
    // check elsewhere.
    while (glGetError() != GL_NO_ERROR) {
    }
    return width > 0;
}

// Adds a reference on every call, so each returned context must be released by its caller.
void Device::getImmediateContext(Context** context) {
    if (!context) return;
    *context = impl_->context;
    if (*context) (*context)->addRef();
}

const std::string& Device::lastShaderLog() const { return impl_->shaderLog; }

// Reports one quality level for a supported count and zero otherwise. A count of 1 always reports
// one. A format with a depth internal format and no color internal format is checked against the
// depth sample list; every other format is checked against the color list.
Result Device::checkMultisampleQualityLevels(Format f, uint32_t count, uint32_t* levels) {
    if (!levels) return Result::InvalidArg;
    *levels = 0;
    if (injectFailure(test::Call::CheckMultisampleQualityLevels)) return Result::Fail;
    countCall(test::Call::CheckMultisampleQualityLevels);
    const FormatInfo* i = formatInfo(f);
    if (!i || i->compressed || count == 0) return Result::InvalidArg;
    bool depth = i->depthInternal && !i->colorInternal;
    *levels = sampleCountSupported(count, depth) ? 1 : 0;
    return Result::Ok;
}

// 0 selects the default of 3 frames, and values up to 16 are stored as given, for example 2 stays
// 2. Above 16 is rejected, leaving the stored value unchanged.
Result Device::setMaximumFrameLatency(uint32_t frames) {
    if (injectFailure(test::Call::SetMaximumFrameLatency)) return Result::Fail;
    if (frames > 16) return Result::InvalidArg;
    countCall(test::Call::SetMaximumFrameLatency);
    impl_->context->impl()->maxFrameLatency = frames == 0 ? 3 : frames;
    return Result::Ok;
}

uint32_t Device::maximumFrameLatency() const { return impl_->context->impl()->maxFrameLatency; }

// ---- Textures -------------------------------------------------------------------------------------

TextureImpl::~TextureImpl() {
    // Bound views hold references to their texture, so no slot can still point here.
    if (gl_ && core_ && core_->makeCurrent()) glDeleteTextures(1, &gl_);
}

// Validates the description, creates the GL texture and uploads any initial data. desc is copied,
// so a mipLevels of 0 is resolved to the full chain in the copy that the texture keeps.
Result createTextureInternal(Device* device, const Texture2DDesc& in, const SubresourceData* initial,
                             TextureImpl** out) {
    *out = nullptr;
    if (!device || !device->impl()->core->makeCurrent()) return Result::Fail;
    Texture2DDesc d = in;
    const FormatInfo* info = formatInfo(d.format);
    const uint32_t side = device->maxTextureSize();
    // Beyond the device's side limit, a texture may hold at most 2048 array slices.
    if (!info || d.width == 0 || d.height == 0 || d.width > side || d.height > side || d.arraySize == 0 ||
        d.arraySize > 2048)
        return Result::InvalidArg;
    GLenum internal = textureInternalFormat(d.format, d.bindFlags);
    if (!internal) return Result::InvalidArg;
    // Whether the texture is depth comes from the resolved internal format, not from the bind
    // flags.
    bool depth = isDepthInternal(internal);
    if (depth && (d.bindFlags & bind::RenderTarget)) return Result::InvalidArg;
    if (info->compressed && (d.bindFlags & (bind::RenderTarget | bind::DepthStencil))) return Result::InvalidArg;
    uint32_t full = fullMipCount(d.width, d.height);
    if (d.mipLevels == 0) d.mipLevels = full;
    if (d.mipLevels > full) return Result::InvalidArg;
    // Only quality level 0 exists, matching the single level checkMultisampleQualityLevels
    // reports.
    if (d.sampleDesc.count == 0 || d.sampleDesc.quality != 0) return Result::InvalidArg;
    if (d.sampleDesc.count > 1) {
        // A multisampled texture must have one mip, a sample count the adapter lists and an
        // uncompressed format.
        if (d.mipLevels != 1 || !sampleCountSupported(d.sampleDesc.count, depth) || info->compressed)
            return Result::InvalidArg;
    }
    // A cube texture needs square faces and a slice count in whole cubes: 12 slices are two cubes,
    // while 8 is rejected.
    if ((d.miscFlags & misc::TextureCube) && (d.arraySize % 6 != 0 || d.width != d.height)) return Result::InvalidArg;
    // Mip generation requires the texture to be both a render target and a shader resource.
    if ((d.miscFlags & misc::GenerateMips) &&
        (!(d.bindFlags & bind::RenderTarget) || !(d.bindFlags & bind::ShaderResource)))
        return Result::InvalidArg;
    // Immutable textures cannot be written after creation, so their data must come at creation.
    if (d.usage == Usage::Immutable && (!initial || !initial->data)) return Result::InvalidArg;
    GLenum target = textureTarget(d);
    GLuint name = 0;
    // Earlier errors are drained, so the check after allocation sees only errors from creating
    // this texture.
    while (glGetError() != GL_NO_ERROR) {
    }
    glCreateTextures(target, 1, &name);
    switch (target) {
        case GL_TEXTURE_2D:
        case GL_TEXTURE_CUBE_MAP: glTextureStorage2D(name, d.mipLevels, internal, d.width, d.height); break;
        case GL_TEXTURE_2D_ARRAY:
        case GL_TEXTURE_CUBE_MAP_ARRAY:
            glTextureStorage3D(name, d.mipLevels, internal, d.width, d.height, d.arraySize);
            break;
        case GL_TEXTURE_2D_MULTISAMPLE:
            // Sample locations are fixed (GL_TRUE) for both multisample targets.
            glTextureStorage2DMultisample(name, d.sampleDesc.count, internal, d.width, d.height, GL_TRUE);
            break;
        case GL_TEXTURE_2D_MULTISAMPLE_ARRAY:
            glTextureStorage3DMultisample(name, d.sampleDesc.count, internal, d.width, d.height, d.arraySize, GL_TRUE);
            break;
    }
    // Any error from allocation is reported as out of memory, and the half-made texture is
    // deleted.
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        return Result::OutOfMemory;
    }
    // Swizzle and max level are set only on single-sample textures.
    if (d.sampleDesc.count == 1) {
        static const GLint identity[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
        // The swizzle is set only when the format's differs from identity, and never on depth
        // textures.
        if (!depth && std::memcmp(info->swizzle, identity, sizeof(identity)) != 0)
            glTextureParameteriv(name, GL_TEXTURE_SWIZZLE_RGBA, info->swizzle);
        // Capping the max level at the last allocated mip lets sampling use the chain whenever
        // fewer levels than the full chain exist.
        glTextureParameteri(name, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(d.mipLevels - 1));
    }
    auto* t = new TextureImpl(device, d);
    t->setGL(name, target);
    t->internal = internal;
    t->info = info;
    t->depth = depth;
    // Initial data is indexed mip plus slice times mipLevels: with 3 mips, slice 1 mip 2 is entry
    // 5. The caller must supply arraySize times mipLevels entries, and entries with null data are
    // skipped.
    if (initial) {
        for (uint32_t slice = 0; slice < d.arraySize; ++slice)
            for (uint32_t mip = 0; mip < d.mipLevels; ++mip) {
                const SubresourceData& s = initial[mip + slice * d.mipLevels];
                if (s.data) uploadSubresource(t, mip, slice, s.data, s.rowPitch);
            }
    }
    *out = t;
    return Result::Ok;
}

// Adds the test failure hook and call counter around createTextureInternal. On failure, *out stays
// null.
Result Device::createTexture2D(const Texture2DDesc& desc, const SubresourceData* initial, Texture2D** out) {
    if (out) *out = nullptr;
    if (injectFailure(test::Call::CreateTexture2D)) return Result::Fail;
    TextureImpl* t = nullptr;
    Result r = createTextureInternal(this, desc, initial, &t);
    if (failed(r)) return r;
    countCall(test::Call::CreateTexture2D);
    return finish<Texture2D>(t, out);
}

// ---- Views ----------------------------------------------------------------------------------------

namespace {

// Only shader views see a cube texture as a cube. Target views treat it as a 2D array of its
// faces, since its arraySize is at least 6.
ViewDimension defaultDimension(const Texture2DDesc& d, bool shaderView) {
    bool ms = d.sampleDesc.count > 1;
    if (ms) return d.arraySize > 1 ? ViewDimension::Texture2DMSArray : ViewDimension::Texture2DMS;
    if (shaderView && (d.miscFlags & misc::TextureCube))
        return d.arraySize == 6 ? ViewDimension::TextureCube : ViewDimension::TextureCubeArray;
    return d.arraySize > 1 ? ViewDimension::Texture2DArray : ViewDimension::Texture2D;
}

// Mip and slice checks of a target view; false when the view does not fit the texture.
bool checkTargetView(const Texture2DDesc& d, ViewDimension dim, uint32_t mip, uint32_t first, uint32_t& count,
                     bool& layered) {
    bool ms = d.sampleDesc.count > 1;
    layered = false;
    switch (dim) {
        case ViewDimension::Texture2D:
            if (ms) return false;
            count = 1;
            first = 0;
            break;
        case ViewDimension::Texture2DMS:
            if (!ms) return false;
            count = 1;
            first = 0;
            mip = 0;
            break;
        case ViewDimension::Texture2DArray:
        case ViewDimension::Texture2DMSArray:
            if ((dim == ViewDimension::Texture2DMSArray) != ms) return false;
            if (count == uint32_t(-1)) count = d.arraySize - first;
            if (count == 0 || first + count > d.arraySize) return false;
            layered = !(count == 1);
            if (layered && (first != 0 || count != d.arraySize)) return false;   // whole array or one slice
            break;
        default: return false;
    }
    // The mip must exist in the texture; for multisample views it was reset to 0 above.
    return mip < d.mipLevels;
}

}  // namespace

// Builds a render-target view over a 2D color texture created with the render-target flag; depth
// textures are rejected. Without a description, it takes the texture's format and a whole-texture
// dimension. This function makes no GL call; the view keeps the description, with its resolved
// array count, and the layered flag.
Result Device::createRenderTargetView(Resource* resource, const RenderTargetViewDesc* desc, RenderTargetView** out) {
    if (out) *out = nullptr;
    if (injectFailure(test::Call::CreateRenderTargetView)) return Result::Fail;
    if (!resource || resource->kind() != ResourceKind::Texture2D) return Result::InvalidArg;
    auto* t = static_cast<TextureImpl*>(resource);
    const Texture2DDesc& td = t->desc();
    if (!(td.bindFlags & bind::RenderTarget) || t->depth) return Result::InvalidArg;
    RenderTargetViewDesc d;
    if (desc) {
        d = *desc;
    } else {
        d.format = td.format;
        d.dimension = defaultDimension(td, false);
        d.arraySize = td.arraySize;
    }
    // An Unknown format means the texture's own format, with or without a description.
    if (d.format == format::Unknown) d.format = td.format;
    bool layered = false;
    if (!checkTargetView(td, d.dimension, d.mipSlice, d.firstArraySlice, d.arraySize, layered))
        return Result::InvalidArg;
    auto* v = new RenderTargetViewImpl(this, t, d);
    v->layered = layered;
    countCall(test::Call::CreateRenderTargetView);
    return finish<RenderTargetView>(v, out);
}

// Same flow as the render-target view, but the texture must be a depth texture with the
// depth-stencil flag, and the view format must have a depth internal format.
Result Device::createDepthStencilView(Resource* resource, const DepthStencilViewDesc* desc, DepthStencilView** out) {
    if (out) *out = nullptr;
    if (injectFailure(test::Call::CreateDepthStencilView)) return Result::Fail;
    if (!resource || resource->kind() != ResourceKind::Texture2D) return Result::InvalidArg;
    auto* t = static_cast<TextureImpl*>(resource);
    const Texture2DDesc& td = t->desc();
    if (!(td.bindFlags & bind::DepthStencil) || !t->depth) return Result::InvalidArg;
    DepthStencilViewDesc d;
    if (desc) {
        d = *desc;
    } else {
        d.format = td.format;
        d.dimension = defaultDimension(td, false);
        d.arraySize = td.arraySize;
    }
    if (d.format == format::Unknown) d.format = td.format;
    const FormatInfo* fi = formatInfo(d.format);
    if (!fi || !fi->depthInternal) return Result::InvalidArg;
    bool layered = false;
    if (!checkTargetView(td, d.dimension, d.mipSlice, d.firstArraySlice, d.arraySize, layered))
        return Result::InvalidArg;
    auto* v = new DepthStencilViewImpl(this, t, d);
    v->layered = layered;
    countCall(test::Call::CreateDepthStencilView);
    return finish<DepthStencilView>(v, out);
}

// Only a GL texture-view name the view created itself is deleted. A whole-texture view reuses the
// texture's own name, which the texture deletes.
ShaderResourceViewImpl::~ShaderResourceViewImpl() {
    if (core_ && core_->makeCurrent()) {
        // Views bound on slots are held by references, so nothing can still point here.
        if (ownsName && gl_) glDeleteTextures(1, &gl_);
    }
}

// Builds a shader view. When the view covers the texture exactly, in the same format and swizzle,
// it reuses the texture's GL name. Otherwise it makes a GL texture view over the chosen mips and
// layers.
Result Device::createShaderResourceView(Resource* resource, const ShaderResourceViewDesc* desc,
                                        ShaderResourceView** out) {
    if (out) *out = nullptr;
    if (injectFailure(test::Call::CreateShaderResourceView)) return Result::Fail;
    if (!resource || resource->kind() != ResourceKind::Texture2D) return Result::InvalidArg;
    if (!impl_->core->makeCurrent()) return Result::Fail;
    auto* t = static_cast<TextureImpl*>(resource);
    const Texture2DDesc& td = t->desc();
    if (!(td.bindFlags & bind::ShaderResource)) return Result::InvalidArg;
    ShaderResourceViewDesc d;
    if (desc) {
        d = *desc;
    } else {
        d.format = td.format;
        d.dimension = defaultDimension(td, true);
    }
    if (d.format == format::Unknown) d.format = td.format;
    const FormatInfo* vf = formatInfo(d.format);
    if (!vf) return Result::InvalidArg;
    bool ms = td.sampleDesc.count > 1;
    GLenum target = 0;
    uint32_t firstMip = d.mostDetailedMip, mips = d.mipLevels, first = d.firstArraySlice, count = d.arraySize;
    switch (d.dimension) {
        // A Texture2D view keeps firstArraySlice, so it can pick one slice of an array texture;
        // that view is then not whole and becomes a GL texture view.
        case ViewDimension::Texture2D: target = GL_TEXTURE_2D; count = 1; break;
        case ViewDimension::Texture2DArray: target = GL_TEXTURE_2D_ARRAY; break;
        case ViewDimension::Texture2DMS: target = GL_TEXTURE_2D_MULTISAMPLE; count = 1; first = 0; break;
        case ViewDimension::Texture2DMSArray: target = GL_TEXTURE_2D_MULTISAMPLE_ARRAY; break;
        case ViewDimension::TextureCube:
            target = GL_TEXTURE_CUBE_MAP;
            // A cube view covers six layers starting at firstArraySlice.
            count = 6;
            break;
        case ViewDimension::TextureCubeArray:
            target = GL_TEXTURE_CUBE_MAP_ARRAY;
            // Cube-array counts arrive in cubes and become layers: 2 cubes give 12 layers.
            // uint32_t(-1) is kept, meaning the rest.
            if (count != uint32_t(-1)) count *= 6;
            break;
        default: return Result::InvalidArg;
    }
    bool msView = target == GL_TEXTURE_2D_MULTISAMPLE || target == GL_TEXTURE_2D_MULTISAMPLE_ARRAY;
    if (msView != ms) return Result::InvalidArg;
    if ((target == GL_TEXTURE_CUBE_MAP || target == GL_TEXTURE_CUBE_MAP_ARRAY) && !(td.miscFlags & misc::TextureCube))
        return Result::InvalidArg;
    // Multisample views always cover the single mip.
    if (ms) {
        firstMip = 0;
        mips = 1;
    }
    // uint32_t(-1) means the rest: with 5 mips and mostDetailedMip 2, the view gets 3 mips. A
    // start past the end resolves to 0 and is rejected just below.
    if (mips == uint32_t(-1)) mips = td.mipLevels > firstMip ? td.mipLevels - firstMip : 0;
    if (count == uint32_t(-1)) count = td.arraySize > first ? td.arraySize - first : 0;
    if (mips == 0 || firstMip + mips > td.mipLevels || count == 0 || first + count > td.arraySize)
        return Result::InvalidArg;
    // The texture itself when the view covers it as it is; a GL texture view otherwise.
    GLenum viewInternal = t->depth ? t->internal : (vf->colorInternal ? vf->colorInternal : t->internal);
    const FormatInfo* tf = t->info;
    bool sameSwizzle = t->depth || std::memcmp(vf->swizzle, tf->swizzle, sizeof(vf->swizzle)) == 0;
    // Whole requires the same target, every mip and layer, the same internal format and a matching
    // swizzle.
    bool whole = target == t->glTarget() && firstMip == 0 && mips == td.mipLevels && first == 0 &&
                 count == td.arraySize && viewInternal == t->internal && sameSwizzle;
    auto* v = new ShaderResourceViewImpl(this, t, d);
    if (whole) {
        v->setGL(t->glName(), target, false);
    } else {
        while (glGetError() != GL_NO_ERROR) {
        }
        GLuint name = 0;
        // glTextureView needs a name that was generated but never bound or created, so
        // glGenTextures is used here rather than glCreateTextures.
        glGenTextures(1, &name);
        glTextureView(name, target, t->glName(), viewInternal, firstMip, mips, first, count);
        if (glGetError() != GL_NO_ERROR) {
            // A format the view class does not allow: view it in the texture's own format.
            glDeleteTextures(1, &name);
            glGenTextures(1, &name);
            glTextureView(name, target, t->glName(), t->internal, firstMip, mips, first, count);
            if (glGetError() != GL_NO_ERROR) {
                glDeleteTextures(1, &name);
                v->release();
                return Result::InvalidArg;
            }
        }
        // The view format's swizzle is applied to single-sample color views.
        if (!ms && !t->depth) glTextureParameteriv(name, GL_TEXTURE_SWIZZLE_RGBA, vf->swizzle);
        // true marks the name as owned, so the view's destructor deletes it.
        v->setGL(name, target, true);
    }
    countCall(test::Call::CreateShaderResourceView);
    return finish<ShaderResourceView>(v, out);
}

// ---- Samplers and states --------------------------------------------------------------------------

SamplerImpl::~SamplerImpl() {
    // The sampler is deleted only while its core can be made current.
    if (gl_ && core_ && core_->makeCurrent()) glDeleteSamplers(1, &gl_);
}

// Validates the description, creates a GL sampler object and maps the filter bits, address modes,
// LOD range, border color, anisotropy and comparison onto it.
Result createSamplerInternal(Device* device, const SamplerDesc& d, SamplerState** out) {
    // glAddress returning 0 marks an unknown address mode. The comparison function is checked only
    // when the comparison bit 0x80 is set, and minLod may equal maxLod but not exceed it.
    if (!glAddress(d.addressU) || !glAddress(d.addressV) || !glAddress(d.addressW) || d.maxAnisotropy > 16 ||
        (d.filter & 0x80 && !validCompare(d.comparisonFunc)) || d.minLod > d.maxLod)
        return Result::InvalidArg;
    if (!device->impl()->core->makeCurrent()) return Result::Fail;
    GLuint s = 0;
    glCreateSamplers(1, &s);
    bool mipLinear = d.filter & 0x1, magLinear = d.filter & 0x4, minLinear = d.filter & 0x10;
    bool aniso = (d.filter & 0x40) != 0;
    // An anisotropic filter forces linear filtering for minification, magnification and mips.
    if (aniso) mipLinear = magLinear = minLinear = true;
    // The minification filter always samples mipmaps. Linear min with point mips, for example,
    // gives GL_LINEAR_MIPMAP_NEAREST.
    GLenum minFilter = minLinear ? (mipLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                                 : (mipLinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, static_cast<GLint>(glAddress(d.addressU)));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, static_cast<GLint>(glAddress(d.addressV)));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_R, static_cast<GLint>(glAddress(d.addressW)));
    glSamplerParameterf(s, GL_TEXTURE_LOD_BIAS, d.mipLodBias);
    glSamplerParameterf(s, GL_TEXTURE_MIN_LOD, d.minLod);
    glSamplerParameterf(s, GL_TEXTURE_MAX_LOD, d.maxLod);
    glSamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, d.borderColor);
    // The description keeps what was asked; the filter never goes past what the device affords.
    const float affordable = std::min(adapterInfo().maxAnisotropy, static_cast<float>(device->affordableAnisotropy()));
    if (aniso && affordable > 1) {
        // The requested anisotropy is raised to at least 1 and capped by what is affordable. A
        // request of 8 on a 16x adapter gives 8, and on a software rasterizer affordable is 1, so
        // the parameter is not set at all.
        float a = std::clamp(static_cast<float>(std::max<uint32_t>(d.maxAnisotropy, 1)), 1.0f, affordable);
        glSamplerParameterf(s, GL_TEXTURE_MAX_ANISOTROPY_EXT, a);
    }
    // Bit 0x80 turns on depth comparison with the described function.
    if (d.filter & 0x80) {
        glSamplerParameteri(s, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glSamplerParameteri(s, GL_TEXTURE_COMPARE_FUNC, static_cast<GLint>(glCompare(d.comparisonFunc)));
    }
    auto* sampler = new SamplerImpl(device, d);
    sampler->setGL(s);
    *out = sampler;
    return Result::Ok;
}

// Wraps createSamplerInternal with the test hook and call counter. finish deduces SamplerState
// from the pointer type.
Result Device::createSamplerState(const SamplerDesc& desc, SamplerState** out) {
    if (out) *out = nullptr;
    if (injectFailure(test::Call::CreateSamplerState)) return Result::Fail;
    SamplerState* s = nullptr;
    Result r = createSamplerInternal(this, desc, &s);
    if (failed(r)) return r;
    countCall(test::Call::CreateSamplerState);
    return finish(s, out);
}

// Only render targets with blending enabled are checked, so disabled entries may hold any values.
// The state makes no GL object here and keeps the description.
Result Device::createBlendState(const BlendDesc& desc, BlendState** out) {
    if (out) *out = nullptr;
    if (injectFailure(test::Call::CreateBlendState)) return Result::Fail;
    for (const auto& rt : desc.renderTarget) {
        if (!rt.blendEnable) continue;
        if (!validBlend(rt.srcBlend) || !validBlend(rt.destBlend) || !validBlend(rt.srcBlendAlpha) ||
            !validBlend(rt.destBlendAlpha) || !validBlendOp(rt.blendOp) || !validBlendOp(rt.blendOpAlpha))
            return Result::InvalidArg;
    }
    countCall(test::Call::CreateBlendState);
    return finish<BlendState>(new BlendStateImpl(this, desc), out);
}

// depthFunc is the only field checked here.
Result Device::createDepthStencilState(const DepthStencilDesc& desc, DepthStencilState** out) {
    if (out) *out = nullptr;
    if (injectFailure(test::Call::CreateDepthStencilState)) return Result::Fail;
    if (!validCompare(desc.depthFunc)) return Result::InvalidArg;
    countCall(test::Call::CreateDepthStencilState);
    return finish<DepthStencilState>(new DepthStencilStateImpl(this, desc), out);
}

// Fill mode must be solid or wireframe, and the cull mode's raw value must be 1 to 3.
Result Device::createRasterizerState(const RasterizerDesc& desc, RasterizerState** out) {
    if (out) *out = nullptr;
    if (injectFailure(test::Call::CreateRasterizerState)) return Result::Fail;
    if ((desc.fillMode != FillMode::Solid && desc.fillMode != FillMode::Wireframe) ||
        static_cast<uint32_t>(desc.cullMode) < 1 || static_cast<uint32_t>(desc.cullMode) > 3)
        return Result::InvalidArg;
    countCall(test::Call::CreateRasterizerState);
    return finish<RasterizerState>(new RasterizerStateImpl(this, desc), out);
}

// ---- Buffers --------------------------------------------------------------------------------------

BufferImpl::~BufferImpl() {
    // The buffer is deleted only while its core can be made current.
    if (gl_ && core_ && core_->makeCurrent()) glDeleteBuffers(1, &gl_);
}

// Validates the description and allocates immutable GL storage with flags chosen by usage. Initial
// data, when given, fills the buffer at creation; otherwise the contents are not set here.
Result Device::createBuffer(const BufferDesc& desc, const SubresourceData* initial, Buffer** out) {
    if (out) *out = nullptr;
    if (injectFailure(test::Call::CreateBuffer)) return Result::Fail;
    if (desc.byteWidth == 0) return Result::InvalidArg;
    // Constant buffers must be a multiple of 16 bytes, up to 65536: 48 passes and 40 fails.
    if ((desc.bindFlags & bind::ConstantBuffer) && (desc.byteWidth % 16 != 0 || desc.byteWidth > 65536))
        return Result::InvalidArg;
    if (desc.usage == Usage::Immutable && (!initial || !initial->data)) return Result::InvalidArg;
    // A dynamic buffer must allow CPU writes, because its storage is made mappable for writing.
    if (desc.usage == Usage::Dynamic && !(desc.cpuAccessFlags & cpu::Write)) return Result::InvalidArg;
    if (!impl_->core->makeCurrent()) return Result::Fail;
    GLbitfield flags = 0;
    // Immutable storage gets no flags, so it cannot be changed after creation. Default allows
    // updates through GL calls, Dynamic adds write mapping, and Staging adds both read and write
    // mapping.
    switch (desc.usage) {
        case Usage::Immutable: flags = 0; break;
        case Usage::Default: flags = GL_DYNAMIC_STORAGE_BIT; break;
        case Usage::Dynamic: flags = GL_DYNAMIC_STORAGE_BIT | GL_MAP_WRITE_BIT; break;
        case Usage::Staging: flags = GL_DYNAMIC_STORAGE_BIT | GL_MAP_WRITE_BIT | GL_MAP_READ_BIT; break;
    }
    // Earlier errors are drained, so the check after glNamedBufferStorage sees only errors from
    // this allocation.
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint b = 0;
    glCreateBuffers(1, &b);
    glNamedBufferStorage(b, desc.byteWidth, initial ? initial->data : nullptr, flags);
    // Any error from allocation is reported as out of memory, and the buffer name is deleted.
    if (glGetError() != GL_NO_ERROR) {
        glDeleteBuffers(1, &b);
        return Result::OutOfMemory;
    }
    auto* buffer = new BufferImpl(this, desc);
    buffer->setGL(b);
    countCall(test::Call::CreateBuffer);
    return finish<Buffer>(buffer, out);
}

// ---- Input layouts --------------------------------------------------------------------------------

InputLayoutImpl::~InputLayoutImpl() {
    // The vertex array is deleted only while its core can be made current.
    if (vao && core_ && core_->makeCurrent()) glDeleteVertexArrays(1, &vao);
}

// Keeps a copy of the element descriptions together with its own copies of their semantic names,
// so the caller's strings need not outlive the call. Null names become empty strings.
void InputLayoutImpl::setElements(const InputElementDesc* elements, uint32_t count) {
    names_.clear();
    elements_.assign(elements, elements + count);
    names_.reserve(count);
    for (auto& e : elements_) {
        names_.emplace_back(e.semanticName ? e.semanticName : "");
    }
    // Pointers are taken only after every string is in names_, so no later insertion can move a
    // string out from under its pointer.
    for (size_t i = 0; i < elements_.size(); ++i) elements_[i].semanticName = names_[i].c_str();
}

// Validates up to 16 elements and resolves their offsets per input slot. It then builds a GL
// vertex array that maps each semantic's attribute location to its format, offset and slot.
Result Device::createInputLayout(const InputElementDesc* elements, uint32_t count, InputLayout** out) {
    if (out) *out = nullptr;
    if (injectFailure(test::Call::CreateInputLayout)) return Result::Fail;
    if (!elements || count == 0 || count > 16) return Result::InvalidArg;
    if (!impl_->core->makeCurrent()) return Result::Fail;
    uint32_t next[kVertexBufferSlots] = {};
    std::vector<uint32_t> offsets(count);
    for (uint32_t i = 0; i < count; ++i) {
        const auto& e = elements[i];
        const FormatInfo* f = formatInfo(e.format);
        if (!f || !f->attribSize || e.inputSlot >= kVertexBufferSlots ||
            semanticLocation(e.semanticName, e.semanticIndex) < 0)
            return Result::InvalidArg;
        // 0xffffffff places the element right after the previous element in the same slot. In slot
        // 0, an auto float3 lands at 0 and a following auto float2 at 12, leaving the next free
        // offset at 20.
        offsets[i] = e.alignedByteOffset == 0xffffffffu ? next[e.inputSlot] : e.alignedByteOffset;
        next[e.inputSlot] = offsets[i] + f->bytes;
    }
    GLuint vao = 0;
    // The vertex array is created only after every element has passed validation, so a rejected
    // layout creates no GL object.
    glCreateVertexArrays(1, &vao);
    auto* layout = new InputLayoutImpl(this);
    for (uint32_t i = 0; i < count; ++i) {
        const auto& e = elements[i];
        const FormatInfo* f = formatInfo(e.format);
        GLuint loc = static_cast<GLuint>(semanticLocation(e.semanticName, e.semanticIndex));
        glEnableVertexArrayAttrib(vao, loc);
        if (f->attribInteger)
            glVertexArrayAttribIFormat(vao, loc, f->attribSize, f->attribType, offsets[i]);
        else
            glVertexArrayAttribFormat(vao, loc, f->attribSize, f->attribType, f->attribNormalized, offsets[i]);
        glVertexArrayAttribBinding(vao, loc, e.inputSlot);
        // The divisor belongs to the slot, so the last element in a slot sets it. A per-instance
        // step rate of 0 counts as 1.
        glVertexArrayBindingDivisor(vao, e.inputSlot, e.perInstance ? std::max<uint32_t>(e.instanceDataStepRate, 1) : 0);
        // Each bit marks an input slot that some element uses.
        layout->slotMask |= 1u << e.inputSlot;
    }
    layout->vao = vao;
    layout->setElements(elements, count);
    countCall(test::Call::CreateInputLayout);
    return finish<InputLayout>(layout, out);
}

// ---- Queries --------------------------------------------------------------------------------------

QueryImpl::~QueryImpl() {
    // Both the fence and the query are deleted only while the core can be made current.
    if (core_ && core_->makeCurrent()) {
        if (fence) glDeleteSync(fence);
        if (gl) glDeleteQueries(1, &gl);
    }
}

// Only timestamp queries are accepted. A Timestamp query gets a GL timestamp query object, while a
// TimestampDisjoint query gets no GL object here.
Result Device::createQuery(QueryType type, Query** out) {
    if (out) *out = nullptr;
    if (injectFailure(test::Call::CreateQuery)) return Result::Fail;
    if (type != QueryType::Timestamp && type != QueryType::TimestampDisjoint) return Result::InvalidArg;
    if (!impl_->core->makeCurrent()) return Result::Fail;
    auto* q = new QueryImpl(this, type);
    if (type == QueryType::Timestamp) glCreateQueries(GL_TIMESTAMP, 1, &q->gl);
    countCall(test::Call::CreateQuery);
    return finish<Query>(q, out);
}

}  // namespace gpu
