/*
 * Creates, updates, binds and releases constant, vertex and index buffers, reaching the device and
 * immediate context through the shared vrxState(). Every create call goes through one helper that
 * fills a buffer description and passes initial data only when bytes are given. A create call
 * returns a heap record even when the device buffer could not be made, leaving its buffer null;
 * update calls then skip it, and bind calls bind null. Each record is paired with its free
 * function, which releases the device buffer and then deletes the record.
 */
#include "render/device/vrx_buffers.h"

#include <cstring>

#include "platform/os/print.h"
#include "render/device/vrx_device.h"

namespace {

// Returns null when there is no device or the size is not positive. The create call's result code
// is ignored, so a failure shows only as buffer staying null.
gpu::Buffer* createBuffer(int32_t size, gpu::Usage usage, uint32_t bindFlags, uint32_t cpuAccess, const void* bytes) {
    gpu::Device* device = vrxState().device;
    if (!device || size <= 0) return nullptr;
    gpu::BufferDesc d;
    d.byteWidth = static_cast<uint32_t>(size);
    d.usage = usage;
    d.bindFlags = bindFlags;
    d.cpuAccessFlags = cpuAccess;
    gpu::SubresourceData init{bytes, 0, 0};
    gpu::Buffer* buffer = nullptr;
    device->createBuffer(d, bytes ? &init : nullptr, &buffer);
    return buffer;
}

// Dynamic buffers get CPU write access so that vrxUpdateVertexBuffer can map them. Static ones are
// immutable and get their contents only here.
vrxVertexBuffer* createVertexBuffer(int32_t size, int32_t stride, const void* bytes, bool dynamic) {
    auto* vb = new vrxVertexBuffer;
    vb->stride = stride;
    vb->buffer = dynamic ? createBuffer(size, gpu::Usage::Dynamic, gpu::bind::VertexBuffer, gpu::cpu::Write, bytes)
                         : createBuffer(size, gpu::Usage::Immutable, gpu::bind::VertexBuffer, 0, bytes);
    if (!vb->buffer)
        os::print("FAILED TO CREATE VERTEX BUFFER size:%d stride:%d dynamic:%d\n", size, stride, dynamic ? 1 : 0);
    return vb;
}

}  // namespace

vrxConstantBuffer* vrxCreateConstantBuffer(int32_t size) {
    auto* cb = new vrxConstantBuffer;
    cb->size = size;
    cb->buffer = createBuffer(size, gpu::Usage::Default, gpu::bind::ConstantBuffer, 0, nullptr);
    if (!cb->buffer) os::print("ERROR: CBuffer CreateBuffer failed size=%d\n", size);
    return cb;
}

// bytes must cover the full size given at creation, because the whole buffer is rewritten from it.
void vrxUpdateConstantBuffer(vrxConstantBuffer* buffer, const void* bytes) {
    if (!buffer || !buffer->buffer || !vrxState().context) return;
    vrxState().context->updateSubresource(buffer->buffer, 0, bytes, 0, 0);
}

// A null record leaves a null buffer in the slot of both stages, which unbinds whatever was there.
void vrxBindConstantBuffer(vrxConstantBuffer* buffer, int32_t slot) {
    if (slot < 0 || !vrxState().context) return;
    gpu::Buffer* b = buffer ? buffer->buffer : nullptr;
    vrxState().context->setVertexConstantBuffers(static_cast<uint32_t>(slot), 1, &b);
    vrxState().context->setPixelConstantBuffers(static_cast<uint32_t>(slot), 1, &b);
}

void vrxFreeConstantBuffer(vrxConstantBuffer* buffer) {
    if (!buffer) return;
    gpu::safeRelease(buffer->buffer);
    delete buffer;
}

vrxVertexBuffer* vrxCreateVertexBuffer(int32_t size, int32_t stride, const void* bytes) {
    return createVertexBuffer(size, stride, bytes, false);
}

vrxVertexBuffer* vrxCreateDynamicVertexBuffer(int32_t size, int32_t stride, const void* bytes) {
    return createVertexBuffer(size, stride, bytes, true);
}

// count is a byte count, not a vertex count, because it goes straight to memcpy. The write-discard
// map drops the old contents, so bytes past count are not kept. A failed map returns without
// copying anything.
void vrxUpdateVertexBuffer(vrxVertexBuffer* buffer, const void* bytes, int32_t count) {
    if (!buffer || !buffer->buffer || !bytes || count <= 0 || !vrxState().context) return;
    gpu::MappedSubresource mapped;
    if (gpu::failed(vrxState().context->map(buffer->buffer, 0, gpu::MapType::WriteDiscard, 0, &mapped))) return;
    std::memcpy(mapped.data, bytes, static_cast<size_t>(count));
    vrxState().context->unmap(buffer->buffer, 0);
}

// Always input slot 0 at offset 0. A null record unbinds the slot with stride 0.
void vrxBindVertexBuffer(vrxVertexBuffer* buffer) {
    if (!vrxState().context) return;
    gpu::Buffer* b = buffer ? buffer->buffer : nullptr;
    uint32_t stride = buffer ? static_cast<uint32_t>(buffer->stride) : 0, offset = 0;
    vrxState().context->setVertexBuffers(0, 1, &b, &stride, &offset);
}

void vrxFreeVertexBuffer(vrxVertexBuffer* buffer) {
    if (!buffer) return;
    gpu::safeRelease(buffer->buffer);
    delete buffer;
}

vrxIndexBuffer* vrxCreateIndexBuffer(int32_t size, const void* bytes) {
    auto* ib = new vrxIndexBuffer;
    ib->buffer = createBuffer(size, gpu::Usage::Immutable, gpu::bind::IndexBuffer, 0, bytes);
    return ib;
}

// Indices are read as 16-bit values, so each index can reach at most 65536 vertices past the base
// vertex.
void vrxBindIndexBuffer(vrxIndexBuffer* buffer) {
    if (!vrxState().context) return;
    vrxState().context->setIndexBuffer(buffer ? buffer->buffer : nullptr, gpu::format::R16_UINT, 0);
}

void vrxFreeIndexBuffer(vrxIndexBuffer* buffer) {
    if (!buffer) return;
    gpu::safeRelease(buffer->buffer);
    delete buffer;
}
