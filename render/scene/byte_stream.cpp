/*
 * Holds a whole file or byte vector in memory and reads little-endian integers, floats and
 * length-prefixed strings from a cursor. Each read fails without moving the cursor when too few
 * bytes remain.
 */
#include "render/scene/byte_stream.h"

#include <cstdio>
#include <cstring>

#include "core/text.h"
#include "platform/os/files.h"

bool ByteStream::open(const std::wstring& path) {
    // Reset first, so a failed open leaves an empty stream whose reads all fail.
    bytes_.clear();
    position_ = 0;
    std::FILE* file = os::openFile(path, "rb");
    if (!file) return false;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    if (size > 0) {
        bytes_.resize(static_cast<size_t>(size));
        // A short read shrinks the buffer to the bytes actually read; an ftell error of -1 skips
        // reading.
        bytes_.resize(std::fread(bytes_.data(), 1, bytes_.size(), file));
    }
    std::fclose(file);
    return true;
}

void ByteStream::assign(std::vector<uint8_t> bytes) {
    bytes_ = std::move(bytes);
    position_ = 0;
}

bool ByteStream::readBytes(void* out, size_t count) {
    if (count > remaining()) return false;
    if (count) std::memcpy(out, bytes_.data() + position_, count);
    position_ += count;
    return true;
}

bool ByteStream::readInt32(int32_t& value) {
    uint8_t b[4];
    if (!readBytes(b, 4)) return false;
    // Assembled byte by byte, so the value is little-endian on any host: bytes 01 00 00 00 give 1.
    value = static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    return true;
}

bool ByteStream::readFloat(float& value) {
    int32_t bits;
    if (!readInt32(bits)) return false;
    std::memcpy(&value, &bits, 4);
    return true;
}

bool ByteStream::readByte(uint8_t& value) { return readBytes(&value, 1); }

bool ByteStream::readLength(size_t& length) {
    const size_t start = position_;
    int32_t count;
    if (!readInt32(count)) return false;
    if (!fits(count, 1)) {
        // Rewinds the four length bytes, so a failed string read leaves the cursor where it was.
        position_ = start;
        return false;
    }
    length = static_cast<size_t>(count);
    return true;
}

bool ByteStream::readString(std::wstring& text) {
    size_t length;
    if (!readLength(length)) return false;
    text = utf8ToWString(reinterpret_cast<const char*>(bytes_.data() + position_), length);
    position_ += length;
    return true;
}

bool ByteStream::readNarrowString(std::wstring& text) {
    size_t length;
    if (!readLength(length)) return false;
    text = toWString(std::string(reinterpret_cast<const char*>(bytes_.data() + position_), length));
    position_ += length;
    return true;
}

bool ByteStream::skip(size_t count) {
    if (count > remaining()) return false;
    position_ += count;
    return true;
}

bool ByteStream::fits(int64_t count, size_t recordSize) const {
    if (count < 0) return false;
    if (recordSize == 0) return true;
    // Divides rather than multiplies to avoid overflow: 100 bytes left with 40-byte records allow
    // a count of 2.
    return static_cast<uint64_t>(count) <= remaining() / recordSize;
}
