/*
 * Builds a skinned mesh's GPU buffers in compile, together with a bone-palette constant buffer
 * sized to the bones listed at that time. On each draw it fills the palette from the bones' bind
 * and world matrices, draws, and then draws its children as a plain node does.
 */
#include "render/scene/skinned_mesh.h"

#include <algorithm>

#include "platform/os/print.h"
#include "render/graphics_manager.h"
#include "render/index_buffer.h"
#include "render/scene/material_filter.h"
#include "render/scene/mesh.h"
#include "render/shader.h"
#include "render/vertex_buffer.h"

SkinnedMesh::SkinnedMesh(const std::wstring& name_) : Renderable(name_) { hasTransform = false; }

SkinnedMesh::~SkinnedMesh() = default;

// The order of addBone calls sets each bone's palette index.
void SkinnedMesh::addBone(Node* node, const mat44f& bindMatrix) { bones.push_back({node, bindMatrix, node->name}); }

void SkinnedMesh::compile(CompileContext&) {
    // Unlike Mesh, no earlier radius is kept: the sphere is recomputed below on every compile that
    // gets that far.
    if (vertexBuffer || indexBuffer) os::print("WARNING: Skinned Mesh %S is already compiled\n", name.c_str());
    if (vertices.empty()) {
        os::print("WARNING ZERO VERTICES IN SKINNED MESH %S\n", name.c_str());
        os::flushAll();
    }
    // With no indices it returns before the reset, so buffers from an earlier compile stay.
    if (indices.empty()) return;
    if (!material) os::print("WARNING: SKINNED MESH %S has NULL material\n", name.c_str());
    if (vertices.size() > kMeshVertexWarning)
        os::print("WARNING,SKINNED MESH %S HAS %d vertices\n", name.c_str(), static_cast<int>(vertices.size()));

    vertexBuffer.reset();
    indexBuffer.reset();
    paletteBuffer.reset();
    palette.reset();
    indexCount = vertexCount = 0;
    const int64_t bad = firstIndexOutOfRange(indices, vertices.size());
    if (bad >= 0) {
        os::print("ERROR: SKINNED MESH %S index %lld is past its %llu vertices, not drawn\n", name.c_str(),
                  static_cast<long long>(bad), static_cast<unsigned long long>(vertices.size()));
        return;
    }
    vertexBuffer = std::make_unique<VertexBuffer<SkinnedMeshVertex>>(vertices);
    indexBuffer = std::make_unique<IndexBuffer>(indices);
    computeBoundingSphere(vertices);
    if (!bones.empty()) {
        // The buffer holds one matrix per bone listed now, and the CPU-side palette has the same
        // count.
        const int32_t bytes = static_cast<int32_t>(bones.size() * sizeof(mat44f));
        paletteBuffer = std::make_unique<ConstantBuffer>(kBonePaletteSlot, bytes);
        palette = std::make_unique<mat44f[]>(bones.size());
    }
    indexCount = static_cast<int32_t>(indices.size());
    vertexCount = static_cast<int32_t>(vertices.size());
}

void SkinnedMesh::uploadPalette() {
    if (!paletteBuffer) return;
    // Bones added after compile have no room in the palette.
    const size_t count = std::min(bones.size(), static_cast<size_t>(paletteBuffer->size) / sizeof(mat44f));
    // Each entry is the bind matrix times the bone's cached world matrix, so bone world matrices
    // must be updated before render.
    for (size_t i = 0; i < count; ++i) palette[i] = bones[i].bindMatrix * bones[i].node->worldMatrix;
    paletteBuffer->setData(palette.get(), 0, paletteBuffer->size);
    paletteBuffer->apply();
}

bool SkinnedMesh::drawsIn(RenderContext& context) {
    // Fewer than 3 indices make no triangle; this also rejects a mesh whose compile failed or
    // never ran.
    if (indexCount < 3) return false;
    // Unlike Mesh, a parentless skinned mesh still goes through the filter, with an identity
    // matrix.
    const mat44f parentWorld = parent ? parent->worldMatrix : mat44f().loadIdentity();
    return !context.meshFilter || context.meshFilter->accept(this, parentWorld);
}

Material* SkinnedMesh::passMaterial(RenderContext& context) { return drawsIn(context) ? material.get() : nullptr; }

void SkinnedMesh::render(RenderContext& context) {
    if (!drawsIn(context)) return;
    if (material && context.materialFilter) context.materialFilter->apply(material, context);
    GraphicsManager* graphics = context.graphics;
    graphics->setVertexBuffer(vertexBuffer.get());
    graphics->setIndexBuffer(indexBuffer.get());
    graphics->applySharedBuffers();
    // The palette is uploaded after the shared buffers and before the draw that reads it.
    uploadPalette();
    graphics->drawIndexed(indexCount, 0, 0);
    Node::render(context);
}
