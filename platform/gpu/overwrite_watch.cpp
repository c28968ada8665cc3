/*
 * Records, per buffer, the byte ranges that draws read while the watch is on. It snapshots those
 * bytes when a WriteNoOverwrite map begins and compares them at unmap, counting any change as an
 * overwrite. The context reports each draw through noteDraw or noteDrawIndexed and wraps each map
 * in watchMap and watchUnmap. Notes live in each BufferImpl and are tagged with the watch
 * generation, so turning the watch on again makes every old note stale without visiting any
 * buffer.
 */
#include "platform/gpu/overwrite_watch.h"

#include <algorithm>

#include "platform/gpu/internal.h"

namespace gpu {
namespace {

DrawnBytes& drawnOf(ContextState& s, BufferImpl* buffer) {
    DrawnBytes& d = buffer->drawn;
    // Stale notes are dropped lazily, at the first touch in a new generation.
    if (d.generation != s.overwriteWatch.generation) d = DrawnBytes{s.overwriteWatch.generation, {}, {}};
    return d;
}

void note(ContextState& s, Buffer* buffer, uint64_t begin, uint64_t end) {
    if (!buffer) return;
    const uint64_t size = buffer->desc().byteWidth;
    begin = std::min(begin, size);
    end = std::min(end, size);
    if (begin >= end) return;
    auto& ranges = drawnOf(s, static_cast<BufferImpl*>(buffer)).ranges;
    // Draws from a ring follow each other: one range holds them all.
    if (!ranges.empty() && ranges.back().first <= begin && begin <= ranges.back().second)
        ranges.back().second = std::max(ranges.back().second, static_cast<uint32_t>(end));
    else
        ranges.emplace_back(static_cast<uint32_t>(begin), static_cast<uint32_t>(end));
}

// The buffer's noted bytes, range after range.
std::vector<uint8_t> readDrawn(BufferImpl* buffer, const DrawnBytes& d) {
    std::vector<uint8_t> bytes;
    // Ranges are concatenated in order. The unmap comparison relies on the ranges being unchanged
    // between map and unmap.
    for (const auto& [begin, end] : d.ranges) {
        const size_t at = bytes.size();
        bytes.resize(at + (end - begin));
        glGetNamedBufferSubData(buffer->glName(), begin, end - begin, bytes.data() + at);
    }
    return bytes;
}

template <class Each>
void forEachVertexBuffer(ContextState& s, Each&& each) {
    auto* layout = static_cast<InputLayoutImpl*>(s.layout.get());
    if (!layout) return;
    for (uint32_t slot = 0; slot < kVertexBufferSlots; ++slot)
        if (layout->slotMask & (1u << slot)) each(s.vertexBuffers[slot].get(), s.offsets[slot], s.strides[slot]);
}

}  // namespace

void noteDraw(ContextState& s, uint32_t startVertex, uint32_t vertexCount) {
    forEachVertexBuffer(s, [&](Buffer* b, uint64_t offset, uint64_t stride) {
        note(s, b, offset + startVertex * stride, offset + (uint64_t(startVertex) + vertexCount) * stride);
    });
}

void noteDrawIndexed(ContextState& s, uint32_t startIndex, uint32_t indexCount) {
    const uint64_t size = s.indexFormat == format::R32_UINT ? 4 : 2;
    note(s, s.indexBuffer.get(), s.indexOffset + startIndex * size, s.indexOffset + (uint64_t(startIndex) + indexCount) * size);
    // Any index may reach any vertex, so each vertex buffer is noted from its offset to its end;
    // note clamps UINT64_MAX to the buffer size.
    forEachVertexBuffer(s, [&](Buffer* b, uint64_t offset, uint64_t) { note(s, b, offset, UINT64_MAX); });
}

void watchMap(ContextState& s, BufferImpl* buffer, MapType type) {
    DrawnBytes& d = drawnOf(s, buffer);
    if (type == MapType::WriteDiscard) d.ranges.clear();
    // Only WriteNoOverwrite keeps a snapshot. After any other map, atMap is empty and unmap
    // compares nothing.
    d.atMap = type == MapType::WriteNoOverwrite ? readDrawn(buffer, d) : std::vector<uint8_t>{};
}

void watchUnmap(ContextState& s, BufferImpl* buffer) {
    DrawnBytes& d = drawnOf(s, buffer);
    if (!d.atMap.empty() && readDrawn(buffer, d) != d.atMap) ++s.overwriteWatch.overwrites;
    d.atMap.clear();
}

namespace test {

void watchOverwrites(Context* context, bool on) {
    if (!context) return;
    OverwriteWatch& w = context->impl()->overwriteWatch;
    w.on = on;
    // Turning the watch off keeps its count. Turning it on starts a new generation and zeroes the
    // count.
    if (!on) return;
    ++w.generation;
    w.overwrites = 0;
}

uint64_t overwrites(Context* context) { return context ? context->impl()->overwriteWatch.overwrites : 0; }

}  // namespace test
}  // namespace gpu
