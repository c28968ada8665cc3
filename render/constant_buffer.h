#pragma once
// A constant buffer with a CPU copy that is uploaded when it changed.
#include <cstdint>

struct vrxConstantBuffer;

class ConstantBuffer {
public:
    ConstantBuffer(int32_t slot, int32_t size);
    ~ConstantBuffer();
    ConstantBuffer(const ConstantBuffer&) = delete;
    ConstantBuffer& operator=(const ConstantBuffer&) = delete;

    // Copies into the CPU copy; a range past the end is cut at the end (an "ERROR:" line).
    void setData(const void* data, int32_t offset, int32_t length);
    void markDirty() { dirty = true; }
    // Uploads when dirty and binds; a clean shared buffer stays bound as it is.
    void apply();
    // Uploads `data` (size bytes) as the whole buffer; the CPU copy is left as it is.
    void update(const void* data);

    int32_t size = 0;
    int32_t slot = 0;
    bool shared = false;
    vrxConstantBuffer* buffer = nullptr;
    uint8_t* bytes = nullptr;
    bool dirty = true;
};
