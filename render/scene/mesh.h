#pragma once
// A static indexed triangle mesh with one material. It keeps its lists in memory, builds
// immutable GPU buffers in compile and draws with its parent's world matrix.
#include <cstdint>
#include <memory>
#include <vector>

#include "render/scene/renderable.h"
#include "render/vertex_types.h"

class IndexBuffer;
class Material;
template <typename Vertex>
class VertexBuffer;

// Meshes above this many vertices are reported; 16-bit indices reach only so far.
constexpr size_t kMeshVertexWarning = 65530;

// The first index that does not name a vertex, or -1 when all do.
int64_t firstIndexOutOfRange(const std::vector<uint16_t>& indices, size_t vertexCount);

class Mesh : public Renderable {
public:
    explicit Mesh(const std::wstring& name);
    ~Mesh() override;

    // A mesh has no children: fatal.
    void addChild(Node* node) override;
    void compile(CompileContext& context) override;
    void render(RenderContext& context) override;
    Material* passMaterial(RenderContext& context) override;

    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
    std::shared_ptr<Material> material;
    bool isRenderable = true;
    std::unique_ptr<VertexBuffer<MeshVertex>> vertexBuffer;
    std::unique_ptr<IndexBuffer> indexBuffer;
    int32_t indexCount = 0;
    int32_t vertexCount = 0;

private:
    bool drawsIn(RenderContext& context);
};
