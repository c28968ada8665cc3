#pragma once
// A Direct3D 11 / DXGI shaped device over OpenGL 4.5 core.
//
// The calls mirror what the device layer (render/device) makes: a factory with its adapter and
// output (display modes), a device with one immediate context, a swap chain on a window, 2-D
// textures (arrays, cube maps, multisampled), views, samplers, state objects, buffers, input
// layouts, GLSL vertex and pixel shaders, timestamp queries and read-back.
//
// Conventions every caller can rely on:
// - Clip depth is 0..1 and row 0 is the top (glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE));
//   texture v = 0 is the first row; nothing flips anything. Front faces are clockwise unless a
//   rasterizer state says otherwise.
// - Every target is a framebuffer object, the back buffer too; present resolves and blits it.
// - Clears act on the view whatever is bound and ignore masks, scissor and states.
// - Slot state (views, samplers, buffers, topology, shaders, states) is kept as Direct3D keeps it
//   and applied at draw time. Binding a resource as a target unbinds it as a shader input; binding
//   it as a shader input unbinds it as a target.
// - Samplers live on slots of their own: each texture a pixel shader declares is sampled with the
//   sampler slot named for it (PixelShader::setSamplerSlot), by default 0 (1 for shadow samplers).
// - An empty texture slot samples (0, 0, 0, 0).
// - Alpha-to-coverage holds on single-sample targets too: texels of output 0 with alpha below
//   one half are dropped.
// - Formats are DXGI numbers (see format namespace and formats.h).
// - Objects are reference-counted (addRef/release). A release after the device is gone is safe.
// - Test hooks (gpu_test.h): failure injection per call, create and bind counters, a forced
//   feature level, read-back.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/window_handle.h"

struct SDL_Window;

namespace gpu {

// ---- Result codes -------------------------------------------------------------------------

enum class Result : int32_t {
    Ok = 0,
    NotReady = 1,        // S_FALSE: query data not there yet
    Fail = -1,           // E_FAIL and everything without a code of its own
    InvalidArg = -2,     // E_INVALIDARG: a description the device cannot do
    InvalidCall = -3,    // DXGI_ERROR_INVALID_CALL: e.g. resizing while the back buffer is held
    OutOfMemory = -4,
    Unsupported = -5,    // no feature level of the list, no such interface
    NotFound = -6,       // DXGI_ERROR_NOT_FOUND: adapter or output index past the end
};
inline bool failed(Result r) { return static_cast<int32_t>(r) < 0; }
inline bool succeeded(Result r) { return static_cast<int32_t>(r) >= 0; }
const char* resultName(Result r);

enum class FeatureLevel : uint32_t { Level10_0 = 0xa000, Level10_1 = 0xa100, Level11_0 = 0xb000 };

// ---- Formats (DXGI numbers) ---------------------------------------------------------------

using Format = uint32_t;
namespace format {
constexpr Format Unknown = 0, R32G32B32A32_FLOAT = 2, R32G32B32_FLOAT = 6, R16G16B16A16_FLOAT = 10,
                 R16G16B16A16_UNORM = 11, R32G32_FLOAT = 16, R32G8X24_TYPELESS = 19,
                 D32_FLOAT_S8X24_UINT = 20, R10G10B10A2_UNORM = 24, R11G11B10_FLOAT = 26,
                 R8G8B8A8_TYPELESS = 27, R8G8B8A8_UNORM = 28, R8G8B8A8_UNORM_SRGB = 29,
                 R8G8B8A8_UINT = 30, R16G16_FLOAT = 34, R32_TYPELESS = 39, D32_FLOAT = 40,
                 R32_FLOAT = 41, R32_UINT = 42, R24G8_TYPELESS = 44, D24_UNORM_S8_UINT = 45,
                 R8G8_UNORM = 49, R16_TYPELESS = 53, R16_FLOAT = 54, D16_UNORM = 55, R16_UNORM = 56,
                 R16_UINT = 57, R8_UNORM = 61, A8_UNORM = 65, BC1_UNORM = 71, BC1_UNORM_SRGB = 72,
                 BC2_UNORM = 74, BC2_UNORM_SRGB = 75, BC3_UNORM = 77, BC3_UNORM_SRGB = 78,
                 BC4_UNORM = 80, BC4_SNORM = 81, BC5_UNORM = 83, BC5_SNORM = 84,
                 B8G8R8A8_UNORM = 87, B8G8R8X8_UNORM = 88, B8G8R8A8_UNORM_SRGB = 91,
                 B8G8R8X8_UNORM_SRGB = 93, BC6H_UF16 = 95, BC6H_SF16 = 96, BC7_UNORM = 98,
                 BC7_UNORM_SRGB = 99;
}  // namespace format

// ---- Flags and enums (Direct3D's numbers, so that printed descriptions read the same) -----

enum class Usage : uint32_t { Default = 0, Immutable = 1, Dynamic = 2, Staging = 3 };

namespace bind {
constexpr uint32_t VertexBuffer = 0x1, IndexBuffer = 0x2, ConstantBuffer = 0x4, ShaderResource = 0x8,
                   RenderTarget = 0x20, DepthStencil = 0x40;
}
namespace cpu {
constexpr uint32_t Write = 0x10000, Read = 0x20000;
}
namespace misc {
constexpr uint32_t GenerateMips = 0x1, TextureCube = 0x4;
}

struct SampleDesc {
    uint32_t count = 1;
    uint32_t quality = 0;
};

// A region of a subresource; right, bottom and back are exclusive.
struct Box {
    uint32_t left = 0, top = 0, front = 0, right = 0, bottom = 0, back = 1;
};

struct SubresourceData {
    const void* data = nullptr;
    uint32_t rowPitch = 0;     // bytes per row (per row of 4x4 blocks when block-compressed)
    uint32_t slicePitch = 0;
};

// ---- Objects ------------------------------------------------------------------------------

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    uint32_t addRef();
    // Drops one reference; the object is destroyed at 0. Returns the references left.
    uint32_t release();
    uint32_t refCount() const { return refs_; }

protected:
    Object();
    virtual ~Object();

private:
    uint32_t refs_ = 1;
};

// Releases and nulls a pointer (nothing for null).
template <class T>
inline void safeRelease(T*& p) {
    if (p) {
        p->release();
        p = nullptr;
    }
}

class Device;
class Context;
struct DeviceCore;

// A GPU object that belongs to one device. Its GL names die with the device; releasing it after
// the device is gone frees only memory.
class DeviceChild : public Object {
public:
    // The owning device, or null when it is gone. Adds no reference.
    Device* device() const;

    // The device's shared core (alive flag, GL context); for the implementation.
    const std::shared_ptr<DeviceCore>& core() const { return core_; }

protected:
    explicit DeviceChild(Device* device);
    ~DeviceChild() override;
    std::shared_ptr<DeviceCore> core_;
};

enum class ResourceKind { Buffer, Texture2D };

class Resource : public DeviceChild {
public:
    ResourceKind kind() const { return kind_; }

protected:
    Resource(Device* device, ResourceKind kind) : DeviceChild(device), kind_(kind) {}

private:
    ResourceKind kind_;
};

// ---- Textures -----------------------------------------------------------------------------

struct Texture2DDesc {
    uint32_t width = 0, height = 0;
    uint32_t mipLevels = 1;   // 0: the full chain
    uint32_t arraySize = 1;
    Format format = format::Unknown;
    SampleDesc sampleDesc;
    Usage usage = Usage::Default;
    uint32_t bindFlags = 0;
    uint32_t cpuAccessFlags = 0;
    uint32_t miscFlags = 0;
};

class Texture2D : public Resource {
public:
    // The description with mipLevels resolved (never 0).
    const Texture2DDesc& desc() const { return desc_; }
    uint32_t glName() const { return gl_; }
    uint32_t glTarget() const { return target_; }

protected:
    Texture2D(Device* device, const Texture2DDesc& desc) : Resource(device, ResourceKind::Texture2D), desc_(desc) {}
    Texture2DDesc desc_;
    uint32_t gl_ = 0;
    uint32_t target_ = 0;
};

// ---- Buffers ------------------------------------------------------------------------------

struct BufferDesc {
    uint32_t byteWidth = 0;
    Usage usage = Usage::Default;
    uint32_t bindFlags = 0;
    uint32_t cpuAccessFlags = 0;
    uint32_t miscFlags = 0;
    uint32_t structureByteStride = 0;
};

class Buffer : public Resource {
public:
    const BufferDesc& desc() const { return desc_; }
    uint32_t glName() const { return gl_; }

protected:
    Buffer(Device* device, const BufferDesc& desc) : Resource(device, ResourceKind::Buffer), desc_(desc) {}
    BufferDesc desc_;
    uint32_t gl_ = 0;
};

// ---- Views --------------------------------------------------------------------------------

enum class ViewDimension : uint32_t {
    Unknown = 0,
    Texture2D,
    Texture2DArray,
    Texture2DMS,
    Texture2DMSArray,
    TextureCube,
    TextureCubeArray,
};

struct RenderTargetViewDesc {
    Format format = format::Unknown;   // Unknown: the texture's format
    ViewDimension dimension = ViewDimension::Texture2D;
    uint32_t mipSlice = 0;
    uint32_t firstArraySlice = 0;
    uint32_t arraySize = 1;
};

struct DepthStencilViewDesc {
    Format format = format::Unknown;
    ViewDimension dimension = ViewDimension::Texture2D;
    uint32_t flags = 0;
    uint32_t mipSlice = 0;
    uint32_t firstArraySlice = 0;
    uint32_t arraySize = 1;
};

struct ShaderResourceViewDesc {
    Format format = format::Unknown;
    ViewDimension dimension = ViewDimension::Texture2D;
    uint32_t mostDetailedMip = 0;
    uint32_t mipLevels = uint32_t(-1);   // -1: every level from mostDetailedMip on
    uint32_t firstArraySlice = 0;
    uint32_t arraySize = uint32_t(-1);   // -1: every slice from firstArraySlice on (cubes: faces / 6)
};

class View : public DeviceChild {
public:
    // The viewed texture, without a new reference.
    Texture2D* texture() const { return texture_; }

protected:
    View(Device* device, Texture2D* texture);
    ~View() override;
    Texture2D* texture_;
};

class RenderTargetView : public View {
public:
    const RenderTargetViewDesc& desc() const { return desc_; }

protected:
    RenderTargetView(Device* d, Texture2D* t, const RenderTargetViewDesc& desc) : View(d, t), desc_(desc) {}
    RenderTargetViewDesc desc_;
};

class DepthStencilView : public View {
public:
    const DepthStencilViewDesc& desc() const { return desc_; }

protected:
    DepthStencilView(Device* d, Texture2D* t, const DepthStencilViewDesc& desc) : View(d, t), desc_(desc) {}
    DepthStencilViewDesc desc_;
};

class ShaderResourceView : public View {
public:
    const ShaderResourceViewDesc& desc() const { return desc_; }
    // The GL texture to bind: the texture itself, or a texture view over a part of it.
    uint32_t glName() const { return gl_; }
    uint32_t glTarget() const { return target_; }

protected:
    ShaderResourceView(Device* d, Texture2D* t, const ShaderResourceViewDesc& desc) : View(d, t), desc_(desc) {}
    ShaderResourceViewDesc desc_;
    uint32_t gl_ = 0;
    uint32_t target_ = 0;
};

// ---- Samplers and state objects -------------------------------------------------------------

// Direct3D's filter numbers: bit 0 linear mip, bit 2 linear magnification, bit 4 linear
// minification, 0x55 anisotropic, 0x80 comparison.
namespace filter {
constexpr uint32_t MinMagMipPoint = 0x00, MinMagMipLinear = 0x15, Anisotropic = 0x55,
                   ComparisonMinMagLinearMipPoint = 0x94, ComparisonMinMagMipLinear = 0x95,
                   ComparisonAnisotropic = 0xd5;
}
enum class AddressMode : uint32_t { Wrap = 1, Mirror = 2, Clamp = 3, Border = 4, MirrorOnce = 5 };
enum class ComparisonFunc : uint32_t {
    Never = 1, Less = 2, Equal = 3, LessEqual = 4, Greater = 5, NotEqual = 6, GreaterEqual = 7, Always = 8
};

struct SamplerDesc {
    uint32_t filter = filter::MinMagMipLinear;
    AddressMode addressU = AddressMode::Clamp, addressV = AddressMode::Clamp, addressW = AddressMode::Clamp;
    float mipLodBias = 0;
    uint32_t maxAnisotropy = 1;
    ComparisonFunc comparisonFunc = ComparisonFunc::Never;
    float borderColor[4] = {0, 0, 0, 0};
    float minLod = 0;
    float maxLod = 3.402823466e+38f;
};

class SamplerState : public DeviceChild {
public:
    const SamplerDesc& desc() const { return desc_; }
    uint32_t glName() const { return gl_; }

protected:
    SamplerState(Device* d, const SamplerDesc& desc) : DeviceChild(d), desc_(desc) {}
    SamplerDesc desc_;
    uint32_t gl_ = 0;
};

enum class Blend : uint32_t {
    Zero = 1, One = 2, SrcColor = 3, InvSrcColor = 4, SrcAlpha = 5, InvSrcAlpha = 6, DestAlpha = 7,
    InvDestAlpha = 8, DestColor = 9, InvDestColor = 10, SrcAlphaSat = 11, BlendFactor = 14,
    InvBlendFactor = 15
};
enum class BlendOp : uint32_t { Add = 1, Subtract = 2, RevSubtract = 3, Min = 4, Max = 5 };
namespace colorWrite {
constexpr uint8_t Red = 1, Green = 2, Blue = 4, Alpha = 8, All = 15;
}

struct RenderTargetBlendDesc {
    bool blendEnable = false;
    Blend srcBlend = Blend::One, destBlend = Blend::Zero;
    BlendOp blendOp = BlendOp::Add;
    Blend srcBlendAlpha = Blend::One, destBlendAlpha = Blend::Zero;
    BlendOp blendOpAlpha = BlendOp::Add;
    uint8_t renderTargetWriteMask = colorWrite::All;
};

struct BlendDesc {
    bool alphaToCoverageEnable = false;
    bool independentBlendEnable = false;
    RenderTargetBlendDesc renderTarget[8];
};

class BlendState : public DeviceChild {
public:
    const BlendDesc& desc() const { return desc_; }

protected:
    BlendState(Device* d, const BlendDesc& desc) : DeviceChild(d), desc_(desc) {}
    BlendDesc desc_;
};

enum class DepthWriteMask : uint32_t { Zero = 0, All = 1 };

struct DepthStencilDesc {
    bool depthEnable = true;
    DepthWriteMask depthWriteMask = DepthWriteMask::All;
    ComparisonFunc depthFunc = ComparisonFunc::Less;
    // Stencil is kept for the shape of the call; the device's depth formats have no stencil in use.
    bool stencilEnable = false;
    uint8_t stencilReadMask = 0xff, stencilWriteMask = 0xff;
};

class DepthStencilState : public DeviceChild {
public:
    const DepthStencilDesc& desc() const { return desc_; }

protected:
    DepthStencilState(Device* d, const DepthStencilDesc& desc) : DeviceChild(d), desc_(desc) {}
    DepthStencilDesc desc_;
};

enum class FillMode : uint32_t { Wireframe = 2, Solid = 3 };
enum class CullMode : uint32_t { None = 1, Front = 2, Back = 3 };

struct RasterizerDesc {
    FillMode fillMode = FillMode::Solid;
    CullMode cullMode = CullMode::Back;
    bool frontCounterClockwise = false;
    int32_t depthBias = 0;
    float depthBiasClamp = 0;
    float slopeScaledDepthBias = 0;
    bool depthClipEnable = true;
    bool scissorEnable = false;
    bool multisampleEnable = false;
    bool antialiasedLineEnable = false;
};

class RasterizerState : public DeviceChild {
public:
    const RasterizerDesc& desc() const { return desc_; }

protected:
    RasterizerState(Device* d, const RasterizerDesc& desc) : DeviceChild(d), desc_(desc) {}
    RasterizerDesc desc_;
};

// ---- Input layouts ------------------------------------------------------------------------

struct InputElementDesc {
    const char* semanticName = "";
    uint32_t semanticIndex = 0;
    Format format = format::Unknown;
    uint32_t inputSlot = 0;
    uint32_t alignedByteOffset = 0;
    bool perInstance = false;
    uint32_t instanceDataStepRate = 0;
};

// The fixed vertex-input location of a semantic: POSITION 0, NORMAL 1, TEXCOORD0 2, TANGENT 3,
// TEXCOORD1 4, TEXCOORD2 5, COLOR0 6, COLOR1 7, TEXCOORD3.. 8..; -1 for a semantic without one.
int semanticLocation(const char* name, uint32_t index);

class InputLayout : public DeviceChild {
public:
    const std::vector<InputElementDesc>& elements() const { return elements_; }

protected:
    explicit InputLayout(Device* d) : DeviceChild(d) {}
    std::vector<InputElementDesc> elements_;
    std::vector<std::string> names_;   // owns the semantic names the elements point at
};

// ---- Shaders ------------------------------------------------------------------------------

// What a compiled stage declares, by GL program-interface queries, in Direct3D's terms.
// Buffers sorted by slot, variables by buffer slot and offset, textures by slot.
struct ShaderReflection {
    struct ConstantBuffer {
        std::string name;
        uint32_t size = 0;   // bytes
        uint32_t slot = 0;   // the binding the source declares
    };
    struct Variable {
        std::string name;    // without a trailing "[0]"
        std::string buffer;
        uint32_t bufferSlot = 0;
        uint32_t offset = 0;
        uint32_t size = 0;   // arrays: stride x (count - 1) + element
    };
    struct Texture {
        std::string name;
        uint32_t slot = 0;   // the binding the source declares
        bool shadow = false;
    };
    struct Input {
        std::string name;
        int32_t location = -1;
    };
    std::vector<ConstantBuffer> constantBuffers;
    std::vector<Variable> variables;
    std::vector<Texture> textures;
    std::vector<Input> inputs;
};

class Shader : public DeviceChild {
public:
    const ShaderReflection& reflection() const { return reflection_; }
    uint32_t glProgram() const { return program_; }

protected:
    explicit Shader(Device* d) : DeviceChild(d) {}
    ShaderReflection reflection_;
    uint32_t program_ = 0;
};

class VertexShader : public Shader {
protected:
    explicit VertexShader(Device* d) : Shader(d) {}
};

class PixelShader : public Shader {
public:
    // The sampler slot a declared texture is sampled with (default 0, 1 for shadow samplers).
    // False when the shader declares no texture of that name.
    bool setSamplerSlot(const std::string& textureName, uint32_t samplerSlot);
    uint32_t samplerSlot(const std::string& textureName) const;

protected:
    explicit PixelShader(Device* d) : Shader(d) {}
    std::vector<uint32_t> samplerSlots_;   // parallel to reflection_.textures
};

// ---- Queries ------------------------------------------------------------------------------

enum class QueryType : uint32_t { TimestampDisjoint = 1, Timestamp = 2 };

struct QueryDataTimestampDisjoint {
    uint64_t frequency = 0;
    int32_t disjoint = 0;
};

class Query : public DeviceChild {
public:
    QueryType type() const { return type_; }

protected:
    Query(Device* d, QueryType type) : DeviceChild(d), type_(type) {}
    QueryType type_;
};

// ---- Device -------------------------------------------------------------------------------

namespace createFlag {
constexpr uint32_t SingleThreaded = 0x1, Debug = 0x2;
}

// True when a GL renderer string names a software rasterizer (Mesa's llvmpipe or softpipe).
bool isSoftwareRasterizer(const std::string& glRenderer);
// Direct3D 11's limit on a texture's width and height; no texture is made larger.
constexpr uint32_t kMaxTextureDimension = 16384;

class Device : public Object {
public:
    FeatureLevel featureLevel() const;
    // The immediate context, with a new reference.
    void getImmediateContext(Context** context);

    Result createTexture2D(const Texture2DDesc& desc, const SubresourceData* initial, Texture2D** out);
    Result createBuffer(const BufferDesc& desc, const SubresourceData* initial, Buffer** out);
    // A null description views the whole resource in its own format.
    Result createRenderTargetView(Resource* resource, const RenderTargetViewDesc* desc, RenderTargetView** out);
    Result createDepthStencilView(Resource* resource, const DepthStencilViewDesc* desc, DepthStencilView** out);
    Result createShaderResourceView(Resource* resource, const ShaderResourceViewDesc* desc,
                                    ShaderResourceView** out);
    Result createSamplerState(const SamplerDesc& desc, SamplerState** out);
    Result createBlendState(const BlendDesc& desc, BlendState** out);
    Result createDepthStencilState(const DepthStencilDesc& desc, DepthStencilState** out);
    Result createRasterizerState(const RasterizerDesc& desc, RasterizerState** out);
    Result createInputLayout(const InputElementDesc* elements, uint32_t count, InputLayout** out);
    // GLSL 4.50 core source of one stage. Source that starts with "DXBC" (a Direct3D blob) or does
    // not compile fails with InvalidArg; the compiler's log is in lastShaderLog().
    Result createVertexShader(const void* source, std::size_t size, VertexShader** out);
    // A pixel shader that declares `uniform uint boundTextureSlots;` reads in bit n whether its
    // texture slot n holds a view at the draw: an empty slot samples (0,0,0,0) like a black one.
    Result createPixelShader(const void* source, std::size_t size, PixelShader** out);
    const std::string& lastShaderLog() const;
    Result createQuery(QueryType type, Query** out);

    // Quality levels for a sample count: 1 when the device can do it, 0 when not.
    Result checkMultisampleQualityLevels(Format format, uint32_t sampleCount, uint32_t* levels);
    // The DXGI device's maximum frame latency (frames queued before present waits); default 3.
    Result setMaximumFrameLatency(uint32_t frames);
    uint32_t maximumFrameLatency() const;
    // The highest maximum anisotropy the device filters at full speed: 1 on a software
    // rasterizer, whose anisotropic filter can take seconds per frame; otherwise what the
    // hardware offers (at most 16).
    uint32_t affordableAnisotropy() const;
    // The widest and tallest texture the device makes: what OpenGL allows, at most
    // kMaxTextureDimension.
    uint32_t maxTextureSize() const;
    // Whether the driver has room for a texture of this description, asked without making one
    // (multisampled: within the size limits). False for a size or format createTexture2D refuses.
    bool textureFits(const Texture2DDesc& desc);

    struct Impl;
    Impl* impl() const { return impl_; }

private:
    friend Result createDevice(class Adapter*, uint32_t, const FeatureLevel*, uint32_t, Device**, FeatureLevel*,
                               Context**);
    friend Result createDeviceAndSwapChain(class Adapter*, uint32_t, const FeatureLevel*, uint32_t,
                                           const struct SwapChainDesc&, class SwapChain**, Device**,
                                           FeatureLevel*, Context**);
    friend Device* makeDevice(::SDL_Window*, void*, WindowHandle, FeatureLevel);
    Device();
    ~Device() override;
    Impl* impl_;
};

// ---- Context ------------------------------------------------------------------------------

enum class PrimitiveTopology : uint32_t {
    Undefined = 0, PointList = 1, LineList = 2, LineStrip = 3, TriangleList = 4, TriangleStrip = 5
};

struct Viewport {
    float x = 0, y = 0, width = 0, height = 0, minDepth = 0, maxDepth = 1;
};

namespace clearFlag {
constexpr uint32_t Depth = 0x1, Stencil = 0x2;
}

enum class MapType : uint32_t { Read = 1, Write = 2, ReadWrite = 3, WriteDiscard = 4, WriteNoOverwrite = 5 };

struct MappedSubresource {
    void* data = nullptr;
    uint32_t rowPitch = 0;
    uint32_t depthPitch = 0;
};

namespace getDataFlag {
constexpr uint32_t DoNotFlush = 0x1;
}

constexpr uint32_t kConstantBufferSlots = 14;
constexpr uint32_t kShaderResourceSlots = 32;
constexpr uint32_t kSamplerSlots = 16;
constexpr uint32_t kRenderTargetSlots = 8;
constexpr uint32_t kVertexBufferSlots = 16;

class Context : public DeviceChild {
public:
    // Input assembler.
    void setInputLayout(InputLayout* layout);
    void setVertexBuffers(uint32_t startSlot, uint32_t count, Buffer* const* buffers, const uint32_t* strides,
                          const uint32_t* offsets);
    void setIndexBuffer(Buffer* buffer, Format format, uint32_t offset);
    void setPrimitiveTopology(PrimitiveTopology topology);
    // Shader stages (a null shader empties the stage).
    void setVertexShader(VertexShader* shader);
    void setPixelShader(PixelShader* shader);
    void setVertexConstantBuffers(uint32_t startSlot, uint32_t count, Buffer* const* buffers);
    void setPixelConstantBuffers(uint32_t startSlot, uint32_t count, Buffer* const* buffers);
    void setVertexShaderResources(uint32_t startSlot, uint32_t count, ShaderResourceView* const* views);
    void setPixelShaderResources(uint32_t startSlot, uint32_t count, ShaderResourceView* const* views);
    void setVertexSamplers(uint32_t startSlot, uint32_t count, SamplerState* const* samplers);
    void setPixelSamplers(uint32_t startSlot, uint32_t count, SamplerState* const* samplers);
    // Rasterizer and output merger.
    void setViewports(uint32_t count, const Viewport* viewports);
    void setRasterizerState(RasterizerState* state);
    // factor null: (1, 1, 1, 1).
    void setBlendState(BlendState* state, const float* factor, uint32_t sampleMask);
    void setDepthStencilState(DepthStencilState* state, uint32_t stencilRef);
    void setRenderTargets(uint32_t count, RenderTargetView* const* views, DepthStencilView* depth);

    // What is bound (no new references); for tests and state queries.
    RenderTargetView* renderTarget(uint32_t slot) const;
    DepthStencilView* depthTarget() const;
    ShaderResourceView* pixelShaderResource(uint32_t slot) const;
    SamplerState* pixelSampler(uint32_t slot) const;
    Buffer* vertexConstantBuffer(uint32_t slot) const;
    Buffer* pixelConstantBuffer(uint32_t slot) const;
    InputLayout* inputLayout() const;
    VertexShader* vertexShader() const;
    PixelShader* pixelShader() const;
    PrimitiveTopology primitiveTopology() const;
    BlendState* blendState() const;
    DepthStencilState* depthStencilState() const;
    RasterizerState* rasterizerState() const;
    Viewport viewport() const;
    Buffer* vertexBuffer(uint32_t slot, uint32_t* stride = nullptr, uint32_t* offset = nullptr) const;
    Buffer* indexBuffer(Format* format = nullptr, uint32_t* offset = nullptr) const;
    void blendFactor(float factor[4]) const;
    uint32_t sampleMask() const;
    uint32_t stencilRef() const;

    // Draws.
    void draw(uint32_t vertexCount, uint32_t startVertex);
    void drawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex);

    // Clears: whatever is bound, ignoring masks, scissor and states.
    void clearRenderTargetView(RenderTargetView* view, const float color[4]);
    void clearDepthStencilView(DepthStencilView* view, uint32_t flags, float depth, uint8_t stencil);

    // Resources. Subresource = mip + slice x mip levels.
    void updateSubresource(Resource* resource, uint32_t subresource, const void* data, uint32_t rowPitch,
                           uint32_t depthPitch);
    // Only the box of the subresource (uncompressed textures); data points at the box's first texel.
    void updateSubresource(Resource* resource, uint32_t subresource, const Box& box, const void* data,
                           uint32_t rowPitch, uint32_t depthPitch);
    Result map(Resource* resource, uint32_t subresource, MapType type, uint32_t flags, MappedSubresource* out);
    void unmap(Resource* resource, uint32_t subresource);
    void copyResource(Resource* dst, Resource* src);
    void copySubresourceRegion(Texture2D* dst, uint32_t dstSubresource, Texture2D* src, uint32_t srcSubresource);
    void resolveSubresource(Texture2D* dst, uint32_t dstSubresource, Texture2D* src, uint32_t srcSubresource,
                            Format format);
    // Fills every level below level 0 from it, in the view's slices only (a view over some faces
    // of a cube leaves the other faces' levels as they are).
    void generateMips(ShaderResourceView* view);
    // Read-back of one subresource of any 2-D texture (multisampled ones are resolved first):
    // rows top first, tightly packed (rowPitch bytes each), in the texture's format (depth
    // formats as 32-bit floats, BGRA as B, G, R, A bytes).
    Result readSubresource(Texture2D* texture, uint32_t subresource, std::vector<uint8_t>& bytes,
                           uint32_t& rowPitch);

    // Queries.
    void begin(Query* query);
    void end(Query* query);
    Result getData(Query* query, void* data, uint32_t size, uint32_t flags);

    // Back to Direct3D's default state: every slot empty, default states, no targets.
    void clearState();
    void flush();

    struct Impl;
    Impl* impl() const { return ctx_; }

private:
    friend class Device;
    friend Device* makeDevice(::SDL_Window*, void*, WindowHandle, FeatureLevel);
    explicit Context(Device* device);
    ~Context() override;
    Impl* ctx_;
};

// ---- DXGI: factory, adapter, output, swap chain --------------------------------------------

struct Rational {
    uint32_t numerator = 0, denominator = 0;
};

struct ModeDesc {
    uint32_t width = 0, height = 0;
    Rational refreshRate;
    Format format = format::Unknown;
    uint32_t scanlineOrdering = 0;   // 0 unspecified
    uint32_t scaling = 0;            // 0 unspecified
};

struct AdapterDesc {
    std::wstring description;   // the GL renderer string
    uint32_t vendorId = 0, deviceId = 0, subSysId = 0, revision = 0;
    uint64_t dedicatedVideoMemory = 0, dedicatedSystemMemory = 0, sharedSystemMemory = 0;
};

class Output : public Object {
public:
    // The modes of the display in Direct3D's order (width, height, refresh ascending).
    Result getDisplayModeList(Format format, uint32_t flags, std::vector<ModeDesc>& modes);

private:
    friend class Adapter;
    Output() = default;
};

class Adapter : public Object {
public:
    Result getDesc(AdapterDesc& desc);
    Result enumOutputs(uint32_t index, Output** output);
    // The widest and tallest texture the adapter's devices make (Device::maxTextureSize), known
    // before any device exists.
    uint32_t maxTextureSize();

private:
    friend class Factory;
    Adapter() = default;
};

class Factory : public Object {
public:
    Result enumAdapters(uint32_t index, Adapter** adapter);

private:
    friend Result createFactory(Factory**);
    Factory() = default;
};

Result createFactory(Factory** factory);

namespace usage {
constexpr uint32_t RenderTargetOutput = 0x20;
}
namespace swapChainFlag {
constexpr uint32_t AllowModeSwitch = 0x2;
}
enum class SwapEffect : uint32_t { Discard = 0, Sequential = 1 };

struct SwapChainDesc {
    ModeDesc bufferDesc;
    SampleDesc sampleDesc;
    uint32_t bufferUsage = 0;
    uint32_t bufferCount = 1;
    WindowHandle outputWindow = nullptr;
    bool windowed = true;
    SwapEffect swapEffect = SwapEffect::Discard;
    uint32_t flags = 0;
};

class SwapChain : public DeviceChild {
public:
    Result getDesc(SwapChainDesc& desc);
    // Buffer 0 with a new reference (an RGBA texture bound as render target and shader resource).
    Result getBuffer(uint32_t index, Texture2D** buffer);
    // Fails with InvalidCall while anything but the swap chain holds the back buffer.
    // Width or height 0 take the window's client size; count 0 and format Unknown keep theirs.
    Result resizeBuffers(uint32_t count, uint32_t width, uint32_t height, Format format, uint32_t flags);
    Result resizeTarget(const ModeDesc& mode);
    Result setFullscreenState(bool fullscreen, Output* target);
    Result getFullscreenState(bool* fullscreen, Output** target);
    // Resolves the back buffer, blits it to the window (row 0 at the top) and swaps.
    Result present(uint32_t syncInterval, uint32_t flags);

    struct Impl;

private:
    friend Result createDeviceAndSwapChain(Adapter*, uint32_t, const FeatureLevel*, uint32_t, const SwapChainDesc&,
                                           SwapChain**, Device**, FeatureLevel*, Context**);
    SwapChain(Device* device);
    ~SwapChain() override;
    Impl* sc_;
};

// A device on a hidden window of its own (no swap chain). The first level of the list the
// adapter can do is taken (GL 4.5 core is 11_0). Null levels: {11_0, 10_1, 10_0}.
Result createDevice(Adapter* adapter, uint32_t flags, const FeatureLevel* levels, uint32_t levelCount,
                    Device** device, FeatureLevel* obtained, Context** context);
// A device on the swap chain's window together with the swap chain.
Result createDeviceAndSwapChain(Adapter* adapter, uint32_t flags, const FeatureLevel* levels, uint32_t levelCount,
                                const SwapChainDesc& desc, SwapChain** swapChain, Device** device,
                                FeatureLevel* obtained, Context** context);

}  // namespace gpu
