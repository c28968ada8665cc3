/*
 * Draws laid-out text: create() builds a TextRenderer, and init() compiles the two shader sources,
 * makes the input layout, the blend, depth, rasterizer and sampler states and a first vertex
 * buffer; any failure makes create() return null. Each draw() first copies the atlas's dirty
 * rectangles into one R8 texture per page (uploadPages), then counting-sorts the layout's quads by
 * page into vertices_ and converts them from pixels to clip space. It appends those vertices to
 * the dynamic vertex buffer at vertexCursor_ and issues one draw call per page that has quads. The
 * vertex buffer works as a ring: writes map with no-overwrite behind earlier draws, and the buffer
 * is discarded and restarted at zero only when a layout still does not fit after growing toward
 * kMaxRingVertices.
 */
#include "platform/text/text_renderer.h"

#include <cstring>
#include <optional>

#include "platform/os/print.h"
#include "platform/text/pipeline_snapshot.h"

namespace txt {
namespace {

// Positions arrive already in clip space (draw() converts them on the CPU), so the vertex stage
// needs no matrix and passes everything through.
const char kVertexSource[] = R"(#version 450 core
layout(location = 0) in vec2 POSITION;
layout(location = 2) in vec2 TEXCOORD0;
layout(location = 6) in vec4 COLOR0;
out gl_PerVertex { vec4 gl_Position; };
layout(location = 0) out vec2 vUv;
layout(location = 1) out vec4 vColor;
void main() {
    gl_Position = vec4(POSITION, 0.0, 1.0);
    vUv = TEXCOORD0;
    vColor = COLOR0;
}
)";

// The glyph texture's red channel is coverage: it scales only the vertex alpha and leaves the
// colour as given, which matches the SrcAlpha / InvSrcAlpha blend set up in init().
const char kPixelSource[] = R"(#version 450 core
layout(location = 0) in vec2 vUv;
layout(location = 1) in vec4 vColor;
layout(binding = 0) uniform sampler2D glyphs;
layout(location = 0) out vec4 outColor;
void main() {
    outColor = vec4(vColor.rgb, vColor.a * texture(glyphs, vUv).r);
}
)";

// Six vertices per quad (two triangles, no index buffer), so the first buffer holds 256 glyphs.
constexpr std::size_t kMinVertices = 6 * 256;
// A full buffer is replaced by one twice its size up to this, so that a frame's text fits in one.
constexpr std::size_t kMaxRingVertices = 6 * 16384;

// Each page's view is released before its texture; clearing the vector leaves no released pointers
// behind.
template <class T>
void releaseAll(std::vector<T>& pages) {
    for (auto& page : pages) {
        gpu::safeRelease(page.view);
        gpu::safeRelease(page.texture);
    }
    pages.clear();
}

}  // namespace

TextRenderer::TextRenderer(gpu::Device* device) : device_(device) {}

// Page views and textures go first; the remaining members are released one by one.
TextRenderer::~TextRenderer() {
    releaseAll(pages_);
    gpu::safeRelease(vertexBuffer_);
    gpu::safeRelease(sampler_);
    gpu::safeRelease(rasterizer_);
    gpu::safeRelease(depth_);
    gpu::safeRelease(blend_);
    gpu::safeRelease(layout_);
    gpu::safeRelease(pixelShader_);
    gpu::safeRelease(vertexShader_);
}

// The constructor is private, so create() is the only way in. When init() fails, the unique_ptr
// going out of scope runs the destructor, which releases whatever init() had already made.
std::unique_ptr<TextRenderer> TextRenderer::create(gpu::Device* device) {
    if (!device) return nullptr;
    std::unique_ptr<TextRenderer> renderer(new TextRenderer(device));
    if (!renderer->init()) return nullptr;
    return renderer;
}

bool TextRenderer::init() {
    // sizeof minus one leaves the raw string's terminating NUL out of the source length.
    if (gpu::failed(device_->createVertexShader(kVertexSource, sizeof(kVertexSource) - 1, &vertexShader_)) ||
        gpu::failed(device_->createPixelShader(kPixelSource, sizeof(kPixelSource) - 1, &pixelShader_))) {
        os::print("ERROR: text program does not compile: %s\n", device_->lastShaderLog().c_str());
        return false;
    }
    // Offsets come from offsetof on Vertex, so the layout follows the struct. The colour is read
    // as R8G8B8A8_UNORM, which turns each byte of the packed uint32 into 0..1.
    gpu::InputElementDesc elements[3];
    elements[0].semanticName = "POSITION";
    elements[0].format = gpu::format::R32G32_FLOAT;
    elements[0].alignedByteOffset = offsetof(Vertex, x);
    elements[1].semanticName = "TEXCOORD";
    elements[1].format = gpu::format::R32G32_FLOAT;
    elements[1].alignedByteOffset = offsetof(Vertex, u);
    elements[2].semanticName = "COLOR";
    elements[2].format = gpu::format::R8G8B8A8_UNORM;
    elements[2].alignedByteOffset = offsetof(Vertex, color);

    // Colour becomes src * a + dst * (1 - a); alpha becomes a + dstA * (1 - a). For example, a =
    // 0.5 over dstA = 1 gives 1.
    gpu::BlendDesc blend;
    gpu::RenderTargetBlendDesc& rt = blend.renderTarget[0];
    rt.blendEnable = true;
    rt.srcBlend = gpu::Blend::SrcAlpha;
    rt.destBlend = gpu::Blend::InvSrcAlpha;
    rt.srcBlendAlpha = gpu::Blend::One;
    rt.destBlendAlpha = gpu::Blend::InvSrcAlpha;

    // With depth testing and writing off, text draws over whatever is on the target and leaves any
    // depth buffer alone.
    gpu::DepthStencilDesc depth;
    depth.depthEnable = false;
    depth.depthWriteMask = gpu::DepthWriteMask::Zero;

    // Culling is off, so the winding of the two triangles after the y flip in draw() does not
    // matter.
    gpu::RasterizerDesc rasterizer;
    rasterizer.cullMode = gpu::CullMode::None;

    // Glyphs are placed on whole pixels at their rasterised size: point sampling copies them exactly.
    gpu::SamplerDesc sampler;
    // Point sampling is chosen here; the comment above gives the reason.
    sampler.filter = gpu::filter::MinMagMipPoint;

    if (gpu::failed(device_->createInputLayout(elements, 3, &layout_)) ||
        gpu::failed(device_->createBlendState(blend, &blend_)) ||
        gpu::failed(device_->createDepthStencilState(depth, &depth_)) ||
        gpu::failed(device_->createRasterizerState(rasterizer, &rasterizer_)) ||
        gpu::failed(device_->createSamplerState(sampler, &sampler_))) {
        os::print("ERROR: text renderer states cannot be created\n");
        return false;
    }
    // The first buffer holds 6 * 256 = 1536 vertices.
    return reserveVertices(kMinVertices);
}

// Grows to the larger of count and twice the current capacity: with capacity 1536 and count 2000
// the new size is 3072. The new buffer starts empty, since nothing is copied over, so the cursor
// goes back to 0. On failure the old buffer and cursor are kept and false is returned.
bool TextRenderer::reserveVertices(std::size_t count) {
    if (count <= vertexCapacity_) return true;
    std::size_t capacity = std::max(count, vertexCapacity_ * 2);
    gpu::BufferDesc desc;
    desc.byteWidth = static_cast<uint32_t>(capacity * sizeof(Vertex));
    desc.usage = gpu::Usage::Dynamic;
    desc.bindFlags = gpu::bind::VertexBuffer;
    desc.cpuAccessFlags = gpu::cpu::Write;
    gpu::Buffer* buffer = nullptr;
    if (gpu::failed(device_->createBuffer(desc, nullptr, &buffer))) {
        os::print("ERROR: text vertex buffer of %u bytes cannot be created\n", desc.byteWidth);
        return false;
    }
    gpu::safeRelease(vertexBuffer_);
    vertexBuffer_ = buffer;
    vertexCapacity_ = capacity;
    vertexCursor_ = 0;
    return true;
}

// Page textures are created lazily, in atlas order, so pages_[i] always belongs to atlas page i.
// Only the dirty rectangle of each page is sent. markUploaded() is reached only when every page
// succeeded; after a failure the dirty rectangles stay marked, and the next draw retries them.
bool TextRenderer::uploadPages(gpu::Context* context, GlyphAtlas& atlas) {
    const auto size = static_cast<uint32_t>(atlas.pageSize());
    for (int i = 0; i < atlas.pageCount(); ++i) {
        // pages_ grows only here, by one per index visited in order, so equality is the moment a
        // page is new.
        if (static_cast<std::size_t>(i) == pages_.size()) {
            gpu::Texture2DDesc desc;
            desc.width = desc.height = size;
            desc.format = gpu::format::R8_UNORM;
            desc.bindFlags = gpu::bind::ShaderResource;
            Page page;
            if (gpu::failed(device_->createTexture2D(desc, nullptr, &page.texture)) ||
                gpu::failed(device_->createShaderResourceView(page.texture, nullptr, &page.view))) {
                os::print("ERROR: glyph page texture %d cannot be created\n", i);
                gpu::safeRelease(page.texture);
                return false;
            }
            pages_.push_back(page);
        }
        const AtlasPage& page = atlas.page(i);
        const PixelRect& d = page.dirty;
        if (d.empty()) continue;
        gpu::Box box;
        box.left = static_cast<uint32_t>(d.x0);
        box.top = static_cast<uint32_t>(d.y0);
        box.right = static_cast<uint32_t>(d.x1);
        box.bottom = static_cast<uint32_t>(d.y1);
        // One byte per texel, so the source pointer is row y0 times the page width plus x0. On a
        // 512-wide page, a rectangle at (10, 20) starts at 20 * 512 + 10 = 10250.
        const uint8_t* first = page.pixels.data() + static_cast<std::size_t>(d.y0) * page.width + d.x0;
        context->updateSubresource(pages_[static_cast<std::size_t>(i)].texture, 0, box, first,
                                   static_cast<uint32_t>(page.width), 0);
        // Only the dirty area is counted: a 16 x 24 rectangle adds 384.
        uploadedTexels_ += static_cast<uint64_t>(d.x1 - d.x0) * static_cast<uint64_t>(d.y1 - d.y0);
    }
    atlas.markUploaded();
    return true;
}

// Every piece of state the text draw needs is set on each call, because other drawing may change
// the context between draws; only the page texture is left for the per-page loop.
void TextRenderer::bindPipeline(gpu::Context* context) {
    context->setInputLayout(layout_);
    const uint32_t stride = sizeof(Vertex), offset = 0;
    context->setVertexBuffers(0, 1, &vertexBuffer_, &stride, &offset);
    context->setPrimitiveTopology(gpu::PrimitiveTopology::TriangleList);
    context->setVertexShader(vertexShader_);
    context->setPixelShader(pixelShader_);
    context->setPixelSamplers(0, 1, &sampler_);
    context->setBlendState(blend_, nullptr, 0xffffffffu);
    context->setDepthStencilState(depth_, 0);
    context->setRasterizerState(rasterizer_);
}

void TextRenderer::draw(gpu::Context* context, GlyphAtlas& atlas, const TextLayout& layout, uint32_t color,
                        unsigned flags) {
    // With an empty layout or a zero-sized viewport nothing is uploaded, so the atlas's dirty
    // rectangles wait for a later draw.
    if (!context || layout.quads.empty()) return;
    const gpu::Viewport viewport = context->viewport();
    if (viewport.width <= 0 || viewport.height <= 0) return;
    if (!uploadPages(context, atlas)) return;

    // Quads grouped by page (a counting sort keeps each page's quads in order) in clip space.
    const std::size_t pageCount = pages_.size();
    // pageStarts_[p + 1] first counts page p's vertices, and the prefix sum then turns the counts
    // into start offsets. Quads on pages 1, 0, 1 with two pages give counts [0, 6, 12], then
    // starts [0, 6, 18] and total 18. Quads whose page is out of range are dropped here and in the
    // fill loop.
    pageStarts_.assign(pageCount + 1, 0);
    for (const GlyphQuad& q : layout.quads)
        if (q.page >= 0 && static_cast<std::size_t>(q.page) < pageCount) pageStarts_[q.page + 1] += 6;
    for (std::size_t i = 0; i < pageCount; ++i) pageStarts_[i + 1] += pageStarts_[i];
    const std::size_t total = pageStarts_[pageCount];
    // The first reserve makes sure one layout fits at all; it may replace the buffer and reset the
    // cursor.
    if (total == 0 || !reserveVertices(total)) return;
    gpu::MapType mapType = gpu::MapType::WriteNoOverwrite;
    // When the vertices do not fit behind the cursor, the buffer first grows (doubling, capped at
    // kMaxRingVertices), which also resets the cursor to 0. Only if they still do not fit is the
    // buffer discarded and wrapped. For example, capacity 1536, cursor 1200 and total 600 grow the
    // buffer to 3072, and the vertices are written at 0 with no-overwrite.
    if (vertexCursor_ + total > vertexCapacity_) {
        if (vertexCapacity_ < kMaxRingVertices && !reserveVertices(std::min(vertexCapacity_ * 2, kMaxRingVertices)))
            return;
        if (vertexCursor_ + total > vertexCapacity_) {
            mapType = gpu::MapType::WriteDiscard;
            vertexCursor_ = 0;
        }
    }
    const std::size_t first = vertexCursor_;
    vertices_.resize(total);
    // Each page's next write position starts at that page's start offset, so quads keep their
    // layout order within a page.
    std::vector<uint32_t> next(pageStarts_.begin(), pageStarts_.end() - 1);
    // Clip x = x * 2 / width - 1, with y flipped so pixel 0 is the top. In an 800 x 600 viewport,
    // x = 400 gives 0 and y = 0 gives 1.
    const float sx = 2.0f / viewport.width, sy = 2.0f / viewport.height;
    for (const GlyphQuad& q : layout.quads) {
        if (q.page < 0 || static_cast<std::size_t>(q.page) >= pageCount) continue;
        const float x0 = q.x0 * sx - 1.0f, x1 = q.x1 * sx - 1.0f;
        const float y0 = 1.0f - q.y0 * sy, y1 = 1.0f - q.y1 * sy;
        const Vertex tl{x0, y0, q.u0, q.v0, color}, tr{x1, y0, q.u1, q.v0, color};
        const Vertex br{x1, y1, q.u1, q.v1, color}, bl{x0, y1, q.u0, q.v1, color};
        Vertex* v = &vertices_[next[static_cast<std::size_t>(q.page)]];
        // The two triangles are tl-tr-br and tl-br-bl.
        v[0] = tl, v[1] = tr, v[2] = br, v[3] = tl, v[4] = br, v[5] = bl;
        next[static_cast<std::size_t>(q.page)] += 6;
    }
    gpu::MappedSubresource mapped;
    // If mapping fails, nothing is drawn and the cursor stays where it was.
    if (gpu::failed(context->map(vertexBuffer_, 0, mapType, 0, &mapped))) return;
    // Writing at offset first leaves the vertices of earlier draws in this buffer untouched.
    std::memcpy(static_cast<Vertex*>(mapped.data) + first, vertices_.data(), total * sizeof(Vertex));
    context->unmap(vertexBuffer_, 0);
    vertexCursor_ = first + total;

    std::optional<PipelineSnapshot> saved;
    // The snapshot is taken before bindPipeline, so it holds the caller's state, and it lives
    // until draw() returns.
    if (flags & kRestoreState) saved.emplace(context);
    bindPipeline(context);
    for (std::size_t i = 0; i < pageCount; ++i) {
        const uint32_t start = pageStarts_[i], count = pageStarts_[i + 1] - start;
        if (count == 0) continue;
        context->setPixelShaderResources(0, 1, &pages_[i].view);
        // Each page's vertices start at this layout's first vertex plus the page's offset.
        context->draw(count, static_cast<uint32_t>(first) + start);
    }
}

}  // namespace txt
