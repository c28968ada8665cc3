#pragma once
// The batch stage every camera pass opens before it draws and closes afterwards. Entries added
// in between pass exclusion, distance and frustum stages, then draw either directly in table
// order or as draw calls sorted by state.
#include <cstdint>
#include <vector>

#include "render/scene/render_context.h"

class CubeMap;
class IndexBuffer;
class IVertexBuffer;
class Material;
class Mesh;
class RenderTarget;
class Shader;

// One visible entry as the sorted path issues it.
struct DrawCallRecord {
    Shader* shader = nullptr;
    Material* material = nullptr;
    int32_t blendMode = 0;
    int32_t rasterizerMode = 0;
    int32_t depthMode = 0;
    IVertexBuffer* vertexBuffer = nullptr;
    IndexBuffer* indexBuffer = nullptr;
    int32_t indexCount = 0;
    bool hasWorld = false;
    float world[16] = {};  // transposed parent world matrix
};

class PvsProcessor {
public:
    static constexpr int32_t kCapacity = 4096;
    // Entry flags, the renderable flags by bit.
    static constexpr uint16_t kCastShadows = 2;
    static constexpr uint16_t kTransparent = 4;
    static constexpr uint16_t kVisible = 8;
    static constexpr uint16_t kSkipCulling = 16;

    PvsProcessor() = default;
    PvsProcessor(const PvsProcessor&) = delete;
    PvsProcessor& operator=(const PvsProcessor&) = delete;

    // mode 0 and 2: draw directly; 1: sorted draw calls. The list and cube map stay bound for a
    // mode-1 batch. Empties the table.
    void begin(RenderContext& context, int32_t mode, const std::vector<RenderTarget*>* shadowMaps, CubeMap* cubeMap);
    void end();

    // Adds a mesh of the open batch with its flags and its bounding sphere in world space (under
    // its parent's world matrix). A full table refuses with a "WARNING:" line and false.
    bool addMesh(Mesh* mesh);

    void doExclusion();
    void doDistanceAndLod();
    void doCulling();
    void doRenderClassic();
    void prepareDrawCallsDefault();
    void doRenderCalls();
    // By shader, material, blend, rasterizer and depth mode, vertex and index buffer; among
    // equals those without a world matrix first.
    void sortDrawCalls();

    RenderContext* context = nullptr;
    int32_t mode = 0;
    const std::vector<RenderTarget*>* shadowMaps = nullptr;
    CubeMap* cubeMap = nullptr;
    int32_t entryCount = 0;

    Mesh* meshes[kCapacity] = {};
    uint16_t flags[kCapacity] = {};
    int32_t layers[kCapacity] = {};
    float spheres[kCapacity][4] = {};  // world centre x, y, z and radius
    float lodIns[kCapacity] = {};
    float lodOuts[kCapacity] = {};
    uint8_t visible[kCapacity] = {};

    DrawCallRecord drawCalls[kCapacity];
    int32_t drawCallCount = 0;

private:
    void bindMaterial(const Material* material) const;
    void syncGraphicsCache(const DrawCallRecord& last) const;
};
