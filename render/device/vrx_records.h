#pragma once
// The device layer's records: plain structures that the creating function fills and the matching
// free function releases. The gpu objects they point at are reference-counted (platform/gpu).
#include <cstdint>
#include <string>

#include "platform/gpu/gpu.h"

// A device texture.
struct vrxTexture {
    gpu::ShaderResourceView* view = nullptr;   // null when loading failed
    int32_t kind = 4;      // image file kind: 0 DDS, 1 PNG, 2 JPG, 3 BMP, 4 any other
    int32_t format = 0;    // DXGI format (0 for textures made from a render target)
    std::wstring name;     // the file it was loaded from; empty otherwise
    int32_t width = 0, height = 0;
    uint8_t owned = 1;     // 1 when the record owns view, 0 for a view borrowed from a render target
};

// A render target; also the form of the back buffer and of the main depth buffer.
struct vrxRenderTarget {
    gpu::Texture2D* texture = nullptr;             // null for the back-buffer record
    gpu::RenderTargetView* colorView = nullptr;    // null for depth targets
    gpu::ShaderResourceView* shaderView = nullptr;
    gpu::DepthStencilView* depthView = nullptr;    // null for colour targets
    int32_t format = 0;
    int32_t width = 0, height = 0;
    int32_t samples = 0;   // -1 for the back-buffer and main depth records
};

// A cube-map target.
struct vrxCubeTarget {
    int32_t size = 0;
    int32_t mips = 0;
    gpu::Texture2D* depthTexture = nullptr;
    gpu::DepthStencilView* depthView = nullptr;
    gpu::Texture2D* cubeTexture = nullptr;
    gpu::RenderTargetView* faceViews[6] = {};
    gpu::ShaderResourceView* shaderView = nullptr;
    // Faces bound for drawing since their mips were last made (bit per face); a new cube has none.
    uint8_t staleFaces = 0x3f;
    // Views over faces first .. first + count - 1 with every level, made when first needed, for
    // mip-mapping only the faces that changed: [first][count - 1].
    gpu::ShaderResourceView* faceRunViews[6][6] = {};
};

struct vrxConstantBuffer {
    int32_t size = 0;
    gpu::Buffer* buffer = nullptr;
};

struct vrxVertexBuffer {
    gpu::Buffer* buffer = nullptr;
    int32_t stride = 0;
};

struct vrxIndexBuffer {
    gpu::Buffer* buffer = nullptr;
};
