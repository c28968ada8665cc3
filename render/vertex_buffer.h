/*
 * Uploads a vertex array once at construction and frees the device buffer in the destructor;
 * copying is deleted so that only one object frees it.
 */
#pragma once
// Immutable vertex buffers of one vertex type.
#include <cstdint>
#include <vector>

#include "render/device/vrx_buffers.h"
#include "render/vertex_types.h"

class IVertexBuffer {
public:
    virtual ~IVertexBuffer() = default;
    vrxVertexBuffer* buffer = nullptr;   // owned
};

template <typename Vertex>
class VertexBuffer : public IVertexBuffer {
public:
    explicit VertexBuffer(const std::vector<Vertex>& vertices) {
        // The byte size is count times stride: 364 MeshVertex records give 364 × 44 = 16016 bytes.
        buffer = vrxCreateVertexBuffer(static_cast<int32_t>(vertices.size() * sizeof(Vertex)),
                                       static_cast<int32_t>(sizeof(Vertex)), vertices.data());
    }
    ~VertexBuffer() override { vrxFreeVertexBuffer(buffer); }
    VertexBuffer(const VertexBuffer&) = delete;
    VertexBuffer& operator=(const VertexBuffer&) = delete;
};
