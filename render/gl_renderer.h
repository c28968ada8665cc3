/*
 * Declares an immediate-mode batcher that holds a current mode, shader, colour and texture
 * coordinate, and gathers GLVertex records between begin and end; vertex3fv only forwards to
 * vertex3f. Beside the growable vertex list it keeps up to three pending vertices, a ladder of
 * capacity and device-buffer pairs, and its own index and vertex buffers for the full-screen quad.
 * Copying is deleted, so no two renderers share the raw device pointers.
 */
#pragma once
// Immediate-mode drawing of small coloured or textured batches, and the full-screen quad.
#include <cstdint>
#include <vector>

#include "core/vectors.h"
#include "render/index_buffer.h"
#include "render/vertex_buffer.h"

class GraphicsManager;
class Shader;
struct vrxVertexBuffer;

// 44 bytes, read through vertex layout 0: colour rgb in NORMAL, alpha in TANGENT.x.
struct GLVertex {
    float x = 0, y = 0, z = 0;
    float r = 0, g = 0, b = 0;
    float u = 0, v = 0;
    float a = 0;
    float unused[2] = {0, 0};
};
// Eleven 4-byte floats; a field added or removed here without a matching vertex layout stops the
// build.
static_assert(sizeof(GLVertex) == 44);

class GLRenderer {
public:
    // The values are fixed as int32_t so begin's mode argument and the mode field hold them
    // directly.
    enum Mode : int32_t { Lines = 0, LineStrip = 1, Triangles = 2, Quads = 3 };

    // A capacity of 0 or less is taken as 1.
    GLRenderer(GraphicsManager* graphics, int32_t capacity, bool withFullScreenQuad);
    virtual ~GLRenderer();
    GLRenderer(const GLRenderer&) = delete;
    GLRenderer& operator=(const GLRenderer&) = delete;

    void begin(int32_t mode, Shader* shader = nullptr);
    void color3f(float r, float g, float b);
    void color4f(float r, float g, float b, float a);
    void color4fv(const float rgba[4]);
    void texCoord2f(float u, float v);
    void vertex3f(float x, float y, float z);
    void vertex3fv(const vec3f& v) { vertex3f(v.x, v.y, v.z); }
    void end();
    void rect(float x, float y, float width, float height, bool textured = false, Shader* shader = nullptr);
    void drawFullScreenQuad(Shader* shader = nullptr);

    struct LadderEntry {
        int32_t capacity = 0;
        vrxVertexBuffer* buffer = nullptr;
    };

    std::vector<LadderEntry> ladder;
    int32_t vertexCount = 0;
    GraphicsManager* graphics = nullptr;
    int32_t mode = Triangles;
    float color[4] = {0, 0, 0, 0};
    bool textured = false;
    float texCoord[2] = {0, 0};
    Shader* shader = nullptr;
    IndexBuffer* quadIndices = nullptr;
    VertexBuffer<MeshVertex>* quadVertices = nullptr;
    Shader* plainShader = nullptr;
    Shader* texturedShader = nullptr;
    int32_t pendingCount = 0;
    GLVertex pending[3];
    std::vector<GLVertex> vertices;
    int32_t capacity = 0;

private:
    GLVertex current(float x, float y, float z) const;
    void reportOverflow() const;
    Shader* defaultShader();
};
