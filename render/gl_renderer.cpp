/*
 * Batches vertices in an immediate-mode style. begin sets the mode and shader, color and texCoord
 * set the attributes taken by each following vertex3f, and vertex3f appends to a CPU array,
 * expanding each quad into two triangles. end uploads the batch to the smallest dynamic buffer in
 * a ladder of sizes and draws it. Calls must run begin, then attributes and vertices, then end. An
 * optional indexed full-screen quad is drawn separately.
 */
#include "render/gl_renderer.h"

#include <algorithm>

#include "platform/os/print.h"
#include "render/device/vrx_draw.h"
#include "render/device/vrx_states.h"
#include "render/graphics_manager.h"

namespace {
constexpr int32_t kStride = static_cast<int32_t>(sizeof(GLVertex));
// vrxSetPrimitiveType numbers.
constexpr int32_t kTriangleList = 0, kLineList = 1, kLineStrip = 2;
}  // namespace

GLRenderer::GLRenderer(GraphicsManager* graphics, int32_t requested, bool withFullScreenQuad)
    : graphics(graphics), capacity(std::max(requested, 1)) {
    vertices.assign(static_cast<size_t>(capacity), GLVertex{});
    // For capacity 50, the ladder holds 6, 12, 24 and 48; for capacity 4, ladder.empty() forces
    // one entry of 4.
    for (int32_t s = 6; s <= capacity || ladder.empty(); s *= 2) {
        const int32_t n = std::min(s, capacity);
        ladder.push_back({n, vrxCreateDynamicVertexBuffer(n * kStride, kStride, nullptr)});
        s = n;
    }
    // This adds an exact-capacity entry on top (50 in the example above), so the last entry covers
    // any full batch.
    if (ladder.back().capacity < capacity)
        ladder.push_back({capacity, vrxCreateDynamicVertexBuffer(capacity * kStride, kStride, nullptr)});

    if (withFullScreenQuad) {
        auto corner = [](float x, float y, float u, float v) {
            MeshVertex m;
            m.position = {x, y, 0};
            m.normal = {0, 1, 0};
            m.uv = {u, v};
            return m;
        };
        // The corners are in clip space, with v flipped so that the top (y = 1) gets v = 0.
        quadVertices = new VertexBuffer<MeshVertex>(
            {corner(-1, -1, 0, 1), corner(1, -1, 1, 1), corner(1, 1, 1, 0), corner(-1, 1, 0, 0)});
        quadIndices = new IndexBuffer({0, 1, 2, 0, 2, 3});
    }
}

GLRenderer::~GLRenderer() {
    for (LadderEntry& e : ladder) vrxFreeVertexBuffer(e.buffer);
    delete quadIndices;
    delete quadVertices;
}

void GLRenderer::begin(int32_t newMode, Shader* newShader) {
    mode = newMode;
    vertexCount = 0;
    pendingCount = 0;
    // Texturing is reset for each batch and set again by texCoord2f, which decides the default
    // shader.
    textured = false;
    shader = newShader;
}

void GLRenderer::color3f(float r, float g, float b) { color4f(r, g, b, 1); }
void GLRenderer::color4f(float r, float g, float b, float a) {
    color[0] = r;
    color[1] = g;
    color[2] = b;
    color[3] = a;
}
void GLRenderer::color4fv(const float rgba[4]) { color4f(rgba[0], rgba[1], rgba[2], rgba[3]); }
void GLRenderer::texCoord2f(float u, float v) {
    texCoord[0] = u;
    texCoord[1] = v;
    textured = true;
}

GLVertex GLRenderer::current(float x, float y, float z) const {
    GLVertex v;
    v.x = x, v.y = y, v.z = z;
    v.r = color[0], v.g = color[1], v.b = color[2], v.a = color[3];
    v.u = texCoord[0], v.v = texCoord[1];
    return v;
}

void GLRenderer::reportOverflow() const {
    os::print("ERROR! GLRenderer::vertex3f currentIndex> %u\n", static_cast<unsigned>(capacity));
}

void GLRenderer::vertex3f(float x, float y, float z) {
    if (mode != Quads) {
        // On overflow the vertex is dropped and an error is printed.
        if (vertexCount >= capacity) return reportOverflow();
        vertices[static_cast<size_t>(vertexCount++)] = current(x, y, z);
        return;
    }
    // The first three corners of a quad wait in pending; the fourth emits triangles (0,1,2) and
    // (0,2,3).
    if (pendingCount < 3) {
        pending[pendingCount++] = current(x, y, z);
        return;
    }
    // The counter is reset before the overflow check, so an overflowing quad is dropped whole.
    pendingCount = 0;
    if (vertexCount + 6 > capacity) return reportOverflow();
    GLVertex* out = &vertices[static_cast<size_t>(vertexCount)];
    out[0] = pending[0];
    out[1] = pending[1];
    out[2] = pending[2];
    out[3] = pending[0];
    out[4] = pending[2];
    out[5] = current(x, y, z);
    vertexCount += 6;
}

Shader* GLRenderer::defaultShader() {
    if (!textured) {
        // Shaders are looked up on first use and cached in their members.
        if (!plainShader) plainShader = graphics->getShader(L"GL");
        return plainShader;
    }
    if (!texturedShader) texturedShader = graphics->getShader(L"GLTextured");
    return texturedShader;
}

void GLRenderer::end() {
    const LadderEntry* target = nullptr;
    // The ladder is ascending, so the first entry that fits is the smallest.
    for (const LadderEntry& e : ladder)
        if (e.capacity >= vertexCount) {
            target = &e;
            break;
        }
    if (!target) {
        os::print("ERROR: Could not find suitable buffer for %d vertices in %d buffers\n", vertexCount,
                  static_cast<int32_t>(ladder.size()));
        for (const LadderEntry& e : ladder) os::print("BUFFER: %d v\n", e.capacity);
        return;
    }
    vrxUpdateVertexBuffer(target->buffer, vertices.data(), vertexCount * kStride);
    vrxBindVertexBuffer(target->buffer);
    graphics->setShader(shader ? shader : defaultShader());
    graphics->applySharedBuffers();

    if ((mode == Lines || mode == LineStrip) && vertexCount >= 1) {
        // The primitive type is restored to triangle list afterwards, so later draws find the
        // default.
        vrxSetPrimitiveType(mode == Lines ? kLineList : kLineStrip);
        vrxDraw(vertexCount, 0);
        vrxSetPrimitiveType(kTriangleList);
    } else if ((mode == Triangles && vertexCount >= 3) || (mode == Quads && vertexCount >= 4)) {
        vrxDraw(vertexCount, 0);
    }
}

void GLRenderer::rect(float x, float y, float width, float height, bool withTexture, Shader* rectShader) {
    begin(Quads, rectShader);
    // The corners go clockwise from (x, y), each with the uv used when withTexture is set.
    const float corners[4][4] = {
        {x, y, 0, 0}, {x, y + height, 0, 1}, {x + width, y + height, 1, 1}, {x + width, y, 1, 0}};
    for (const auto& c : corners) {
        if (withTexture) texCoord2f(c[2], c[3]);
        vertex3f(c[0], c[1], 0);
    }
    end();
}

void GLRenderer::drawFullScreenQuad(Shader* quadShader) {
    // The quad exists only when the renderer was built with withFullScreenQuad.
    if (!quadVertices || !quadIndices) return;
    vrxSetPrimitiveType(kTriangleList);
    graphics->setShader(quadShader ? quadShader : defaultShader());
    vrxBindVertexBuffer(quadVertices->buffer);
    vrxBindIndexBuffer(quadIndices->buffer);
    graphics->applySharedBuffers();
    // Six indices give the quad's two triangles.
    vrxDrawIndexed(6, 0, 0);
}
