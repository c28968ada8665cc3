/*
 * Accumulates a little-endian byte image of a binary file in bytes_. Every multi-byte primitive
 * goes through putWord or explicit byte pushes, and floats are stored as their IEEE bit pattern.
 * patchInt32 rewrites an earlier word in place, and take hands the whole buffer out.
 * writeBytesToFile stores a finished buffer on disk.
 */
#include "tools/dw5/dw5_writer.h"

#include <bit>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace dw5 {

// Byte by byte, so the files come out the same on any host.
void Dw5Writer::putWord(uint32_t word, size_t offset) {
    for (int i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<uint8_t>(word >> (8 * i));
}

void Dw5Writer::int32(int32_t value) {
    // Grows first, then fills the last four bytes, so int32 and patchInt32 share putWord.
    bytes_.resize(bytes_.size() + 4);
    putWord(static_cast<uint32_t>(value), bytes_.size() - 4);
}

void Dw5Writer::uint16(uint16_t value) {
    bytes_.push_back(static_cast<uint8_t>(value));
    bytes_.push_back(static_cast<uint8_t>(value >> 8));
}

void Dw5Writer::byte(uint8_t value) { bytes_.push_back(value); }

void Dw5Writer::f32(float value) { int32(std::bit_cast<int32_t>(value)); }

void Dw5Writer::vec2(const vec2f& v) {
    f32(v.x);
    f32(v.y);
}

void Dw5Writer::vec3(const vec3f& v) {
    f32(v.x);
    f32(v.y);
    f32(v.z);
}

void Dw5Writer::vec4(const vec4f& v) {
    f32(v.x);
    f32(v.y);
    f32(v.z);
    f32(v.w);
}

void Dw5Writer::string(std::string_view text) {
    int32(static_cast<int32_t>(text.size()));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
}

void Dw5Writer::matrix(const mat44f& m) {
    for (float element : m.m) f32(element);
}

void Dw5Writer::raw(std::span<const uint8_t> bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }

void Dw5Writer::patchInt32(size_t offset, int32_t value) {
    // A patch outside what was written is a mistake in the test that asks for it.
    if (offset > bytes_.size() || bytes_.size() - offset < 4) throw std::out_of_range("patchInt32 past the end");
    putWord(static_cast<uint32_t>(value), offset);
}

bool writeBytesToFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    std::error_code ignored;
    // Folder creation errors are ignored; a real failure shows up when the stream opens or writes,
    // and flush then reports false.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

}  // namespace dw5
