#pragma once
// Little-endian primitives of the binary model and animation files. The model writer is built on
// them; tests use them directly to write what the model writer never would (a negative or huge
// count, a record cut short, an unknown node class).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "core/mat44f.h"
#include "core/vectors.h"

namespace dw5 {

class Dw5Writer {
public:
    void int32(int32_t value);
    void uint16(uint16_t value);
    void byte(uint8_t value);
    void f32(float value);
    void vec2(const vec2f& v);
    void vec3(const vec3f& v);
    void vec4(const vec4f& v);
    // int32 byte count, then the bytes, no terminator.
    void string(std::string_view text);
    // 16 floats, row by row.
    void matrix(const mat44f& m);
    void raw(std::span<const uint8_t> bytes);

    // Overwrites four bytes already written, e.g. a count with a value that does not match;
    // throws std::out_of_range when they were not written.
    void patchInt32(size_t offset, int32_t value);

    size_t size() const { return bytes_.size(); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t> take() { return std::move(bytes_); }

private:
    void putWord(uint32_t word, size_t offset);

    std::vector<uint8_t> bytes_;
};

// Writes the bytes to a file, creating its parent folders; false when that fails.
bool writeBytesToFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);

}  // namespace dw5
