#pragma once
// A compiled vertex/pixel pair with the constant buffers, variables and texture resources its
// materials and renderers feed.
#include <cstdint>
#include <string>
#include <vector>

#include "render/constant_buffer.h"
#include "render/device/vrx_shaders.h"

class GraphicsManager;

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
