#pragma once
// Settings text as editors elsewhere save "Unicode": UTF-16 after a byte-order mark.
#include <string>

namespace testing_support {

inline std::string utf16Bytes(const std::u16string& text, bool bigEndian) {
    std::string bytes;
    for (const char16_t unit : u"\uFEFF" + text) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

}  // namespace testing_support
