#pragma once
// A little-endian reader over a whole file held in memory. Every read is checked against the bytes
// left, so a short or hostile file can neither run a read past its end nor make a caller allocate
// more than the file holds: callers ask `fits` before they size a list from a count.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ByteStream {
public:
    // False when the file does not open; the stream is then empty.
    bool open(const std::wstring& path);
    void assign(std::vector<uint8_t> bytes);

    // Each read returns false, leaves the output as it was and consumes nothing when too few bytes
    // are left.
    bool readInt32(int32_t& value);
    bool readFloat(float& value);
    bool readByte(uint8_t& value);
    bool readBytes(void* out, size_t count);
    // An int32 byte count followed by that many bytes of UTF-8 text.
    bool readString(std::wstring& text);
    // An int32 byte count followed by that many 8-bit characters, one wide character each.
    bool readNarrowString(std::wstring& text);
    bool skip(size_t count);

    // Whether count records of recordSize bytes are left; a negative count never fits.
    bool fits(int64_t count, size_t recordSize) const;
    size_t remaining() const { return bytes_.size() - position_; }
    size_t position() const { return position_; }

private:
    bool readLength(size_t& length);

    std::vector<uint8_t> bytes_;
    size_t position_ = 0;
};
