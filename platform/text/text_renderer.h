#pragma once
// Draws laid-out text through the gpu layer: the atlas pages live in R8 textures that receive only
// the rectangles written since their last upload, and the quads of a layout go out in one draw per
// page with a small program of its own (straight alpha: colour times coverage over the target).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gpu/gpu.h"
#include "platform/text/glyph_atlas.h"
#include "platform/text/text_layout.h"

namespace txt {

// Colours are packed as the drawing calls pass them: red in bits 0-7, green 8-15, blue 16-23,
// alpha 24-31 (the byte order of an R8G8B8A8 texel).
constexpr uint32_t packColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

class TextRenderer {
public:
    // Null (after an "ERROR:" line) when the device cannot make the program or its states.
    static std::unique_ptr<TextRenderer> create(gpu::Device* device);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // Uploads what the atlas wrote since the last call and draws the layout's quads in the colour
    // on the bound target; layout coordinates are pixels from the viewport's top-left corner.
    // With kRestoreState in flags the pipeline is left exactly as it was found.
    void draw(gpu::Context* context, GlyphAtlas& atlas, const TextLayout& layout, uint32_t color, unsigned flags);

    // Texels sent to the GPU so far (tells whole-page uploads from dirty-rectangle uploads).
    uint64_t uploadedTexels() const { return uploadedTexels_; }

private:
    struct Vertex {
        float x, y;
        float u, v;
        uint32_t color;
    };
    struct Page {
        gpu::Texture2D* texture = nullptr;
        gpu::ShaderResourceView* view = nullptr;
    };

    explicit TextRenderer(gpu::Device* device);
    bool init();
    bool uploadPages(gpu::Context* context, GlyphAtlas& atlas);
    bool reserveVertices(std::size_t count);
    void bindPipeline(gpu::Context* context);

    gpu::Device* device_;
    gpu::VertexShader* vertexShader_ = nullptr;
    gpu::PixelShader* pixelShader_ = nullptr;
    gpu::InputLayout* layout_ = nullptr;
    gpu::BlendState* blend_ = nullptr;
    gpu::DepthStencilState* depth_ = nullptr;
    gpu::RasterizerState* rasterizer_ = nullptr;
    gpu::SamplerState* sampler_ = nullptr;
    gpu::Buffer* vertexBuffer_ = nullptr;
    std::size_t vertexCapacity_ = 0;
    // Where the next layout's vertices go: each draw appends behind the ones before it, so the
    // buffer is discarded (which waits for the draws still reading it) only when it is full.
    std::size_t vertexCursor_ = 0;
    std::vector<Page> pages_;
    std::vector<Vertex> vertices_;  // kept between draws to avoid reallocating
    std::vector<uint32_t> pageStarts_;
    uint64_t uploadedTexels_ = 0;
};

}  // namespace txt
