#pragma once
// A mesh whose vertices are moved by bones in the vertex shader, through a bone palette at
// constant-buffer slot 13. All bones must be added before compile, which sizes the palette.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/mat44f.h"
#include "render/scene/renderable.h"
#include "render/vertex_types.h"

class ConstantBuffer;
class IndexBuffer;
class Material;
template <typename Vertex>
class VertexBuffer;

constexpr int32_t kBonePaletteSlot = 13;

struct Bone {
    Node* node = nullptr;  // borrowed: a node of the same tree
    mat44f bindMatrix;
    std::wstring name;
};

class SkinnedMesh : public Renderable {
public:
    explicit SkinnedMesh(const std::wstring& name);
    ~SkinnedMesh() override;

    void compile(CompileContext& context) override;
    // Draws the mesh with the bones' current world matrices, then its children.
    void render(RenderContext& context) override;
    Material* passMaterial(RenderContext& context) override;
    void addBone(Node* node, const mat44f& bindMatrix);

    std::vector<SkinnedMeshVertex> vertices;
    std::vector<uint16_t> indices;
    std::shared_ptr<Material> material;
    std::vector<Bone> bones;
    std::unique_ptr<VertexBuffer<SkinnedMeshVertex>> vertexBuffer;
    std::unique_ptr<IndexBuffer> indexBuffer;
    std::unique_ptr<ConstantBuffer> paletteBuffer;  // none when there are no bones
    std::unique_ptr<mat44f[]> palette;
    int32_t indexCount = 0;
    int32_t vertexCount = 0;

private:
    bool drawsIn(RenderContext& context);
    void uploadPalette();
};
