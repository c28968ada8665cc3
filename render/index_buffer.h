/*
 * Uploads 16-bit indices to a device buffer on construction and frees it on destruction; copying
 * is deleted so it is freed once.
 */
#pragma once
// An immutable buffer of 16-bit indices.
#include <cstdint>
#include <vector>

#include "render/device/vrx_buffers.h"

class IndexBuffer {
public:
    explicit IndexBuffer(const std::vector<uint16_t>& indices) {
        // The size is in bytes: 3 indices give 6.
        buffer = vrxCreateIndexBuffer(static_cast<int32_t>(indices.size() * sizeof(uint16_t)), indices.data());
    }
    virtual ~IndexBuffer() { vrxFreeIndexBuffer(buffer); }
    IndexBuffer(const IndexBuffer&) = delete;
    IndexBuffer& operator=(const IndexBuffer&) = delete;

    vrxIndexBuffer* buffer = nullptr;   // owned
};
