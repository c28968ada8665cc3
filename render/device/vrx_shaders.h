#pragma once
// Shaders of the device layer: a vertex/pixel pair loaded from its blobs and metadata, with the
// reflection of both stages and one input layout per vertex layout for the whole run.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu/gpu.h"

struct vrxShaderVariable {
    std::wstring name;
    std::wstring bufferName;
    int32_t bufferSlot = 0;
    int32_t size = 0;
    int32_t offset = 0;
};

struct vrxShaderTexture {
    std::wstring name;
    int32_t slot = 0;
};

struct vrxShaderConstantBuffer {
    std::wstring name;
    int32_t size = 0;
    int32_t slot = 0;
};

struct vrxShader {
    gpu::VertexShader* vertexShader = nullptr;
    gpu::PixelShader* pixelShader = nullptr;
    gpu::InputLayout* inputLayout = nullptr;   // not owned: the device's per-layout cache owns it
    bool alphaTest = false;
    int32_t layout = 0;
    std::wstring path;
    std::vector<vrxShaderVariable> variables;
    std::vector<vrxShaderTexture> textureResources;
    std::vector<vrxShaderConstantBuffer> constantBuffers;
};

// Vertex layouts: 0 mesh (44 bytes), 1 skinned mesh (76), 2 particles (36), 3 2-D vertices (32).
constexpr int32_t kVertexLayoutCount = 4;
// The input elements of a layout (empty for an unknown number).
std::vector<gpu::InputElementDesc> vrxLayoutElements(int32_t layout);

// path: "system/shaders/win/" + name, without suffix.
vrxShader* vrxLoadShader(const std::wstring& path);
void vrxFreeShader(vrxShader* shader);
void vrxBindShader(vrxShader* shader);
// which 0: alphaTest (0/1); 1: layout; other: -1.
int32_t vrxGetShaderProperty(vrxShader* shader, int32_t which);
int32_t vrxGetShaderVariableCount(vrxShader* shader);
vrxShaderVariable vrxGetShaderVariable(vrxShader* shader, int32_t index);
int32_t vrxGetShaderConstantBufferCount(vrxShader* shader);
vrxShaderConstantBuffer vrxGetShaderConstantBuffer(vrxShader* shader, int32_t index);
int32_t vrxGetShaderTextureCount(vrxShader* shader);
vrxShaderTexture vrxGetShaderTexture(vrxShader* shader, int32_t index);
