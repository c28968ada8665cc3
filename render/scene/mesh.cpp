/*
 * Holds a mesh's vertex list and 16-bit index list, and builds them into GPU buffers in compile
 * once every index names a vertex. It draws them with the parent's world matrix when the pass
 * filter accepts the mesh.
 */
#include "render/scene/mesh.h"

#include "core/critical_error.h"
#include "platform/os/print.h"
#include "render/graphics_manager.h"
#include "render/index_buffer.h"
#include "render/scene/material_filter.h"
#include "render/vertex_buffer.h"

// Example: indices {0, 1, 5} over 4 vertices give 5. The signed 64-bit result holds every 16-bit
// index as well as -1.
int64_t firstIndexOutOfRange(const std::vector<uint16_t>& indices, size_t vertexCount) {
    for (uint16_t index : indices)
        if (index >= vertexCount) return index;
    return -1;
}

Mesh::Mesh(const std::wstring& name_) : Renderable(name_) { hasTransform = false; }

Mesh::~Mesh() = default;

void Mesh::addChild(Node*) {
    raiseCriticalError("ERROR:  Mesh::addChild is not allowed\n");
}

void Mesh::compile(CompileContext&) {
    if (vertexBuffer || indexBuffer) {
        os::print("WARNING: Mesh %S is already compiled, recompiling\n", name.c_str());
        // Clearing the radius makes the sphere be recomputed below; otherwise a radius set before
        // the first compile is kept.
        sphereRadius = 0;
    }
    if (vertices.empty()) os::print("WARNING: ZERO VERTICES IN MESH %S\n", name.c_str());
    // Returns before the buffers are reset, so buffers from an earlier compile stay in place.
    if (indices.empty() || !isRenderable) return;
    if (!material) os::print("WARNING: MESH %S HAS NULL MATERIAL\n", name.c_str());
    if (vertices.size() > kMeshVertexWarning)
        os::print("WARNING: MESH %S HAS %llu vertices\n", name.c_str(),
                  static_cast<unsigned long long>(vertices.size()));

    vertexBuffer.reset();
    indexBuffer.reset();
    // On the out-of-range path the buffers stay null and the counts stay 0, so drawsIn refuses the
    // mesh.
    indexCount = vertexCount = 0;
    // An index past the vertices would make the device read outside the buffer.
    const int64_t bad = firstIndexOutOfRange(indices, vertices.size());
    if (bad >= 0) {
        os::print("ERROR: MESH %S index %lld is past its %llu vertices, not drawn\n", name.c_str(),
                  static_cast<long long>(bad), static_cast<unsigned long long>(vertices.size()));
        return;
    }
    vertexBuffer = std::make_unique<VertexBuffer<MeshVertex>>(vertices);
    indexBuffer = std::make_unique<IndexBuffer>(indices);
    if (sphereRadius == 0) computeBoundingSphere(vertices);
    indexCount = static_cast<int32_t>(indices.size());
    vertexCount = static_cast<int32_t>(vertices.size());
}

bool Mesh::drawsIn(RenderContext& context) {
    if (!indexBuffer || !vertexBuffer || !isRenderable) return false;
    // A mesh without a parent is drawn without asking the filter, since the filter takes a parent
    // world matrix.
    return !parent || !context.meshFilter || context.meshFilter->accept(this, parent->worldMatrix);
}

Material* Mesh::passMaterial(RenderContext& context) { return drawsIn(context) ? material.get() : nullptr; }

void Mesh::render(RenderContext& context) {
    if (!drawsIn(context)) return;
    if (material && context.materialFilter) context.materialFilter->apply(material, context);
    GraphicsManager* graphics = context.graphics;
    graphics->setVertexBuffer(vertexBuffer.get());
    graphics->setIndexBuffer(indexBuffer.get());
    graphics->applySharedBuffers();
    graphics->drawIndexed(indexCount, 0, 0);
}
