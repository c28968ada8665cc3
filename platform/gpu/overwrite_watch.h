#pragma once
// The overwrite watch (a test hook): the buffer bytes that draws have read since the buffer's last
// WriteDiscard map, and whether a WriteNoOverwrite map changed any of them. A GPU may still be
// drawing from those bytes; a renderer that reads vertices at the draw would never show the fault.
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/gpu/gpu.h"

namespace gpu {

class BufferImpl;
struct ContextState;

struct OverwriteWatch {
    bool on = false;
    uint32_t generation = 0;   // notes of an earlier watch are stale
    uint64_t overwrites = 0;
};

// Per buffer: what the draws of the current watch read, and those bytes as a map found them.
struct DrawnBytes {
    uint32_t generation = 0;
    std::vector<std::pair<uint32_t, uint32_t>> ranges;   // [begin, end)
    std::vector<uint8_t> atMap;
};

// Called only while the watch is on, so that the draws pay nothing otherwise.
// The bytes the next draw reads: draw() its vertices, drawIndexed() its indices and every vertex
// from each buffer's offset on.
void noteDraw(ContextState& s, uint32_t startVertex, uint32_t vertexCount);
void noteDrawIndexed(ContextState& s, uint32_t startIndex, uint32_t indexCount);
void watchMap(ContextState& s, BufferImpl* buffer, MapType type);
void watchUnmap(ContextState& s, BufferImpl* buffer);

}  // namespace gpu
