/*
 * Keeps a CPU copy of a constant buffer's bytes that setData writes into; apply uploads the copy
 * only when it is dirty, while update uploads caller data directly.
 */
#include "render/constant_buffer.h"

#include <cstring>

#include "platform/os/print.h"
#include "render/device/vrx_buffers.h"

// A size of zero or below still allocates one zeroed byte, so bytes is never null while size stays
// 0.
ConstantBuffer::ConstantBuffer(int32_t slot, int32_t size)
    : size(size > 0 ? size : 0), slot(slot), buffer(vrxCreateConstantBuffer(size)),
      bytes(new uint8_t[size > 0 ? size : 1]()) {}

ConstantBuffer::~ConstantBuffer() {
    delete[] bytes;
    vrxFreeConstantBuffer(buffer);
}

void ConstantBuffer::setData(const void* data, int32_t offset, int32_t length) {
    // With size 64, offset 48 and length 32, the error prints and only 16 bytes are copied; offset
    // 70 or any negative value copies nothing.
    const bool startOutside = offset < 0 || length < 0 || offset > size;
    if (startOutside || length > size - offset) {
        os::print("ERROR: ConstantBuffer::setData offset %d length %d outside %d bytes\n", offset, length, size);
        if (startOutside) return;
        length = size - offset;
    }
    if (length > 0) std::memcpy(bytes + offset, data, static_cast<size_t>(length));
    dirty = true;
}

void ConstantBuffer::apply() {
    if (dirty) {
        vrxUpdateConstantBuffer(buffer, bytes);
        vrxBindConstantBuffer(buffer, slot);
    } else if (!shared) {
        vrxBindConstantBuffer(buffer, slot);
    }
    dirty = false;
}

void ConstantBuffer::update(const void* data) {
    vrxUpdateConstantBuffer(buffer, data);
    // The CPU copy still holds older bytes, so apply will not upload it over this data until
    // setData or markDirty runs.
    dirty = false;
}
