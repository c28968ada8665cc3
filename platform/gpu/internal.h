#pragma once
// Inside the gpu layer: the GL side of every object, the format table, the hooks' bookkeeping.
#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/gpu.h"
#include "platform/gpu/gpu_test.h"
#include "platform/gpu/overwrite_watch.h"

struct SDL_Window;

namespace gpu {

// ---- References -----------------------------------------------------------------------------

// A counted reference to a gpu object (addRef on copy, release on reset).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* p) : p_(p) { if (p_) p_->addRef(); }   // NOLINT: implicit on purpose
    Ref(const Ref& o) : Ref(o.p_) {}
    Ref& operator=(const Ref& o) { reset(o.p_); return *this; }
    ~Ref() { reset(nullptr); }
    void reset(T* p) {
        if (p == p_) return;
        if (p) p->addRef();
        T* old = p_;
        p_ = p;
        if (old) old->release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

// ---- Formats --------------------------------------------------------------------------------

struct FormatInfo {
    Format dxgi = 0;
    GLenum colorInternal = 0;   // as a colour texture (0: none)
    GLenum depthInternal = 0;   // as a depth texture (0: none)
    GLenum pixelFormat = 0, pixelType = 0;   // uploads and read-back of the colour form
    uint32_t bytes = 0;          // per pixel, or per 4x4 block when compressed
    bool compressed = false;
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    // As a vertex attribute.
    GLint attribSize = 0;
    GLenum attribType = 0;
    bool attribNormalized = false;
    bool attribInteger = false;
    Format readBackFormat = 0;   // the number a read-back image carries
};
// Null for a format the table does not know.
const FormatInfo* formatInfo(Format format);
// The GL internal format of a texture of this DXGI format and bind flags (0: cannot).
GLenum textureInternalFormat(Format format, uint32_t bindFlags);
bool isDepthInternal(GLenum internal);
bool hasStencil(GLenum internal);
uint32_t mipExtent(uint32_t size, uint32_t mip);
uint32_t fullMipCount(uint32_t width, uint32_t height);

// ---- Test hooks bookkeeping -----------------------------------------------------------------

// True when an injected failure fires for this call now.
bool injectFailure(test::Call call);
void countCall(test::Call call);
// The feature level a new device reports at most (the forced one, else 11_0).
FeatureLevel deviceFeatureLevel();
// The software-rasterizer flag of the adapter, or the one a test forced.
bool deviceIsSoftwareRasterizer();
// The widest texture side, within a test's limit.
uint32_t deviceMaxTextureSize();

// ---- Device core ----------------------------------------------------------------------------

struct ContextState;

// Shared by a device and every object it created: the GL context and whether it still lives.
struct DeviceCore {
    bool alive = true;
    SDL_Window* window = nullptr;      // the window the context is made current on
    void* glContext = nullptr;         // SDL_GLContext
    WindowHandle ownedWindow = nullptr;   // the hidden window of a device without swap chain
    Device* device = nullptr;
    ContextState* state = nullptr;     // the immediate context's state
    // Makes the context current; false when the device is gone.
    bool makeCurrent();
};

// Capabilities read once from the first GL context.
struct AdapterInfo {
    bool known = false;
    std::wstring renderer;
    std::string vendor, version;
    uint64_t videoMemory = 0;
    std::vector<uint32_t> colorSamples;   // supported multisample counts (RGBA8)
    std::vector<uint32_t> depthSamples;   // (DEPTH_COMPONENT32F)
    float maxAnisotropy = 1;              // what the sampler parameter accepts
    uint32_t maxTextureSize = kMaxTextureDimension;   // GL_MAX_TEXTURE_SIZE, at most the dimension limit
    bool softwareRasterizer = false;      // Mesa's llvmpipe or softpipe
};
const AdapterInfo& adapterInfo();
// Creates the GL 4.5 core context on a window, sets the fixed conventions; null on failure.
void* createGLContext(SDL_Window* window);
void readAdapterInfo();   // from the current context, once

// ---- Object implementations -----------------------------------------------------------------

class TextureImpl final : public Texture2D {
public:
    TextureImpl(Device* d, const Texture2DDesc& desc) : Texture2D(d, desc) {}
    ~TextureImpl() override;
    GLenum internal = 0;
    const FormatInfo* info = nullptr;
    bool depth = false;
    void setGL(GLuint name, GLenum target) { gl_ = name; target_ = target; }
    // Set while the swap chain owns it as its back buffer.
    bool backBuffer = false;
};

class BufferImpl final : public Buffer {
public:
    BufferImpl(Device* d, const BufferDesc& desc) : Buffer(d, desc) {}
    ~BufferImpl() override;
    void setGL(GLuint name) { gl_ = name; }
    bool mapped = false;
    DrawnBytes drawn;   // the overwrite watch's notes
};

class RenderTargetViewImpl final : public RenderTargetView {
public:
    RenderTargetViewImpl(Device* d, Texture2D* t, const RenderTargetViewDesc& desc) : RenderTargetView(d, t, desc) {}
    bool layered = false;   // attach every slice
};

class DepthStencilViewImpl final : public DepthStencilView {
public:
    DepthStencilViewImpl(Device* d, Texture2D* t, const DepthStencilViewDesc& desc) : DepthStencilView(d, t, desc) {}
    bool layered = false;
};

class ShaderResourceViewImpl final : public ShaderResourceView {
public:
    ShaderResourceViewImpl(Device* d, Texture2D* t, const ShaderResourceViewDesc& desc)
        : ShaderResourceView(d, t, desc) {}
    ~ShaderResourceViewImpl() override;
    void setGL(GLuint name, GLenum target, bool owned) { gl_ = name; target_ = target; ownsName = owned; }
    bool ownsName = false;
};

class SamplerImpl final : public SamplerState {
public:
    SamplerImpl(Device* d, const SamplerDesc& desc) : SamplerState(d, desc) {}
    ~SamplerImpl() override;
    void setGL(GLuint name) { gl_ = name; }
};

class BlendStateImpl final : public BlendState {
public:
    BlendStateImpl(Device* d, const BlendDesc& desc) : BlendState(d, desc) {}
};
class DepthStencilStateImpl final : public DepthStencilState {
public:
    DepthStencilStateImpl(Device* d, const DepthStencilDesc& desc) : DepthStencilState(d, desc) {}
};
class RasterizerStateImpl final : public RasterizerState {
public:
    RasterizerStateImpl(Device* d, const RasterizerDesc& desc) : RasterizerState(d, desc) {}
};

class InputLayoutImpl final : public InputLayout {
public:
    explicit InputLayoutImpl(Device* d) : InputLayout(d) {}
    ~InputLayoutImpl() override;
    void setElements(const InputElementDesc* elements, uint32_t count);
    GLuint vao = 0;
    uint32_t slotMask = 0;   // vertex-buffer slots the layout reads
};

// What a stage samples: one entry per declared texture.
struct TextureUse {
    GLint unit = 0;           // GL texture unit (pixel stage: the slot; vertex stage: 32 + slot)
    uint32_t slot = 0;        // the Direct3D slot
    GLenum target = GL_TEXTURE_2D;
    bool shadow = false;
    bool integer = false;
};

class VertexShaderImpl final : public VertexShader {
public:
    explicit VertexShaderImpl(Device* d) : VertexShader(d) {}
    ~VertexShaderImpl() override;
    void setProgram(GLuint p) { program_ = p; }
    ShaderReflection& refl() { return reflection_; }
    std::vector<TextureUse> textures;
};

// One linked program of a pixel shader and the uniform the device sets in it.
struct PixelProgram {
    GLuint name = 0;
    GLint boundSlotsLocation = -1;   // of "boundTextureSlots", -1 when not declared
    uint32_t appliedBoundSlots = 0;  // its value in the program (uniforms start at 0)
};

class PixelShaderImpl final : public PixelShader {
public:
    explicit PixelShaderImpl(Device* d) : PixelShader(d) {}
    ~PixelShaderImpl() override;
    void setProgram(const PixelProgram& p) {
        plain = p;
        program_ = p.name;
    }
    ShaderReflection& refl() { return reflection_; }
    std::vector<uint32_t>& slots() { return samplerSlots_; }
    // The program to draw with. Alpha-to-coverage on a single-sample target keeps only texels of
    // at least half alpha, which GL leaves undone: then the stage followed by that test, made at
    // the first draw that needs it (the plain stage when it writes no alpha).
    PixelProgram& program(bool singleSampleCoverage) {
        return singleSampleCoverage ? coverageTested() : plain;
    }
    std::vector<TextureUse> textures;   // parallel to reflection().textures
    std::string source;                 // kept for the coverage-tested program

private:
    PixelProgram& coverageTested();
    PixelProgram plain;
    PixelProgram tested;
    bool testedMade = false;
};

class QueryImpl final : public Query {
public:
    QueryImpl(Device* d, QueryType type) : Query(d, type) {}
    ~QueryImpl() override;
    GLuint gl = 0;
    GLsync fence = nullptr;   // behind the time stamp
    bool issued = false;   // timestamp: written; disjoint: ended
    bool begun = false;
};

// Uniform-block bindings: vertex stage slot n at n, pixel stage slot n at 16 + n.
constexpr GLuint kPixelBlockBase = 16;
// Texture units: pixel stage slot n at n, vertex stage slot n at 32 + n.
constexpr GLint kVertexUnitBase = 32;

// ---- Context state ----------------------------------------------------------------------------

struct ContextState {
    DeviceCore* core = nullptr;
    // Slots as Direct3D keeps them.
    Ref<InputLayout> layout;
    Ref<Buffer> vertexBuffers[kVertexBufferSlots];
    uint32_t strides[kVertexBufferSlots] = {};
    uint32_t offsets[kVertexBufferSlots] = {};
    Ref<Buffer> indexBuffer;
    Format indexFormat = 0;
    uint32_t indexOffset = 0;
    PrimitiveTopology topology = PrimitiveTopology::Undefined;
    Ref<VertexShader> vs;
    Ref<PixelShader> ps;
    Ref<Buffer> vsBuffers[kConstantBufferSlots], psBuffers[kConstantBufferSlots];
    Ref<ShaderResourceView> vsViews[kShaderResourceSlots], psViews[kShaderResourceSlots];
    Ref<SamplerState> vsSamplers[kSamplerSlots], psSamplers[kSamplerSlots];
    Ref<RenderTargetView> targets[kRenderTargetSlots];
    Ref<DepthStencilView> depth;
    Viewport viewport;
    bool viewportSet = false;
    Ref<BlendState> blend;
    float blendFactor[4] = {1, 1, 1, 1};
    uint32_t sampleMask = 0xffffffffu;
    Ref<DepthStencilState> depthState;
    uint32_t stencilRef = 0;
    Ref<RasterizerState> rasterizer;

    // GL side.
    bool alphaToCoverage = false;   // of the applied blend state
    bool singleSample = true;       // the bound targets have one sample each
    GLuint drawFbo = 0, readFbo = 0, copyFbo = 0, pipeline = 0, emptyVao = 0;
    bool targetsDirty = true;
    bool targetsComplete = false;
    bool targetsSameSize = true;   // every bound target view has one width and height
    bool fixedDirty = true;   // rasterizer, blend, depth, viewport to re-apply
    const void* appliedBlend = reinterpret_cast<const void*>(1);
    const void* appliedDepth = reinterpret_cast<const void*>(1);
    const void* appliedRaster = reinterpret_cast<const void*>(1);
    float appliedFactor[4] = {-1, -1, -1, -1};
    uint32_t appliedMask = 0;
    GLuint appliedVs = ~0u, appliedPs = ~0u;
    GLuint appliedBlocks[kPixelBlockBase + kConstantBufferSlots] = {};
    Ref<SamplerState> defaultSampler;
    GLuint dummies[16] = {};   // 1x1 transparent textures by target kind
    OverwriteWatch overwriteWatch;
    // Fences of presented frames (frame latency).
    std::deque<GLsync> frames;
    uint32_t maxFrameLatency = 3;

    void invalidateGL() {
        fixedDirty = true;
        appliedBlend = appliedDepth = appliedRaster = reinterpret_cast<const void*>(1);
        appliedVs = appliedPs = ~0u;
        targetsDirty = true;
    }
};

// Context internals shared with the swap chain and the image bridge.
GLuint dummyTexture(ContextState& s, GLenum target, bool shadow, bool integer);
// Blits colour from one 2-D subresource to another (resolves multisampling); onto a smaller one,
// filtered down.
void blitColor(ContextState& s, TextureImpl* src, uint32_t srcMip, uint32_t srcSlice, TextureImpl* dst,
               uint32_t dstMip, uint32_t dstSlice);
// Creates a texture without hooks or counters (internal use: back buffers, resolves).
Result createTextureInternal(Device* device, const Texture2DDesc& desc, const SubresourceData* initial,
                             TextureImpl** out);
// The unbind rules between targets and shader inputs.
void unbindInputsOf(ContextState& s, Texture2D* texture);

struct Device::Impl {
    std::shared_ptr<DeviceCore> core;
    FeatureLevel level = FeatureLevel::Level11_0;
    Context* context = nullptr;
    std::string shaderLog;
};

struct Context::Impl : ContextState {};

}  // namespace gpu
