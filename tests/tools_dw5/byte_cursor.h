#pragma once
// Reads back what the writers wrote, field by field, the way a reader walks the format tables.
// Reading past the end throws, which fails the test.
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

class ByteCursor {
public:
    explicit ByteCursor(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

    uint8_t u8() { return bytes_.at(offset_++); }
    uint16_t u16() {
        uint16_t low = u8();
        return static_cast<uint16_t>(low | (u8() << 8));
    }
    uint32_t u32() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= uint32_t{u8()} << (8 * i);
        return value;
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    float f32() { return std::bit_cast<float>(u32()); }
    std::string str() {
        int32_t length = i32();
        std::string text;
        for (int32_t i = 0; i < length; ++i) text += static_cast<char>(u8());
        return text;
    }
    std::vector<float> floats(int n) {
        std::vector<float> values;
        for (int i = 0; i < n; ++i) values.push_back(f32());
        return values;
    }
    std::vector<uint8_t> raw(size_t n) {
        std::vector<uint8_t> out;
        for (size_t i = 0; i < n; ++i) out.push_back(u8());
        return out;
    }

    size_t offset() const { return offset_; }
    bool atEnd() const { return offset_ == bytes_.size(); }

private:
    const std::vector<uint8_t>& bytes_;
    size_t offset_ = 0;
};
