#pragma once
// A compiled vertex/pixel pair with the constant buffers, variables and texture resources its
// materials and renderers feed.
#include <cstdint>
#include <string>
#include <vector>

#include "render/device/vrx_shaders.h"

class GraphicsManager;
struct vrxConstantBuffer;

// A constant buffer with a CPU copy that is uploaded when it changed.
class ConstantBuffer {
public:
    ConstantBuffer(int32_t slot, int32_t size);
    ~ConstantBuffer();
    ConstantBuffer(const ConstantBuffer&) = delete;
    ConstantBuffer& operator=(const ConstantBuffer&) = delete;

    // Copies into the CPU copy; a range past the end is cut at the end (an "ERROR:" line).
    void setData(const void* data, int32_t offset, int32_t length);
    void markDirty() { dirty = true; }
    // Uploads when dirty and binds; a clean shared buffer stays bound as it is.
    void apply();
    // Uploads `data` (size bytes) as the whole buffer; the CPU copy is left as it is.
    void update(const void* data);

    int32_t size = 0;
    int32_t slot = 0;
    bool shared = false;
    vrxConstantBuffer* buffer = nullptr;
    uint8_t* bytes = nullptr;
    bool dirty = true;
};

class ShaderVariable {
public:
    ShaderVariable(const std::wstring& name, ConstantBuffer* buffer, int32_t offset, int32_t size);
    virtual ~ShaderVariable();
    // Writes `size` bytes at `offset` of the buffer.
    void set(const void* value);

    std::wstring name;
    int32_t type = 5;   // 0 float, 1 float2, 2 float3, 3 float4, 4 matrix, 5 other
    int32_t size = 0;
    int32_t offset = 0;
    ConstantBuffer* buffer = nullptr;
};

class ShaderResource {
public:
    ShaderResource(const std::wstring& name, int32_t slot) : name(name), slot(slot) {}
    virtual ~ShaderResource() = default;

    std::wstring name;
    int32_t slot = 0;
};

class Shader {
public:
    // Loads "path_vs.fxo", "path_ps.fxo" and "path_meta.ini".
    Shader(GraphicsManager* graphics, const std::wstring& path);
    virtual ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    void bind();
    ShaderVariable* findVariable(const std::wstring& name) const;

    std::wstring name;
    std::vector<ShaderVariable*> variables;
    std::vector<ShaderResource*> resources;
    std::vector<ConstantBuffer*> buffers;
    bool alphaTest = false;
    int32_t layout = 0;
    int32_t id = 0;
    GraphicsManager* graphics = nullptr;
    std::wstring path;
    vrxShader* device = nullptr;
};
