#pragma once
// Constant, vertex and index buffers.
#include <cstdint>

#include "render/device/vrx_records.h"

// Default usage, no CPU access; on failure the record has no buffer.
vrxConstantBuffer* vrxCreateConstantBuffer(int32_t size);
// Replaces the whole buffer's contents.
void vrxUpdateConstantBuffer(vrxConstantBuffer* buffer, const void* bytes);
// Binds the buffer to that slot of the vertex and of the pixel stage.
void vrxBindConstantBuffer(vrxConstantBuffer* buffer, int32_t slot);
void vrxFreeConstantBuffer(vrxConstantBuffer* buffer);

vrxVertexBuffer* vrxCreateVertexBuffer(int32_t size, int32_t stride, const void* bytes);
vrxVertexBuffer* vrxCreateDynamicVertexBuffer(int32_t size, int32_t stride, const void* bytes);
// Maps the buffer discarding its contents, copies the bytes, unmaps.
void vrxUpdateVertexBuffer(vrxVertexBuffer* buffer, const void* bytes, int32_t count);
void vrxBindVertexBuffer(vrxVertexBuffer* buffer);
void vrxFreeVertexBuffer(vrxVertexBuffer* buffer);

// Immutable, 16-bit indices.
vrxIndexBuffer* vrxCreateIndexBuffer(int32_t size, const void* bytes);
void vrxBindIndexBuffer(vrxIndexBuffer* buffer);
void vrxFreeIndexBuffer(vrxIndexBuffer* buffer);
