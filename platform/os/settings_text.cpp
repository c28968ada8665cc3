#include "platform/os/settings_text.h"

#include <cstdint>

#include "platform/os/utf8.h"

namespace os {
namespace {

std::uint32_t unitAt(const std::string& bytes, std::size_t i, bool bigEndian) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return bigEndian ? (a << 8 | b) : (b << 8 | a);
}

void appendUnit(std::string& out, std::uint32_t unit, bool bigEndian) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
}

bool utf16ToUtf8(const std::string& bytes, bool bigEndian, std::string& utf8) {
    if (bytes.size() % 2 != 0) return false;
    std::wstring text;
    text.reserve(bytes.size() / 2);
    for (std::size_t i = 2; i < bytes.size(); i += 2) {
        std::uint32_t c = unitAt(bytes, i, bigEndian);
        if (c == 0 || (c >= 0xDC00 && c <= 0xDFFF)) return false;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 2 >= bytes.size()) return false;
            const std::uint32_t low = unitAt(bytes, i + 2, bigEndian);
            if (low < 0xDC00 || low > 0xDFFF) return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        text += static_cast<wchar_t>(c);
    }
    utf8 = toUtf8(text);
    return true;
}

}  // namespace

bool decodeSettingsText(const std::string& bytes, std::string& utf8, SettingsEncoding& encoding) {
    utf8.clear();
    encoding = SettingsEncoding::EightBit;
    if (bytes.size() >= 2 && (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0)) {
        const bool bigEndian = bytes[0] == '\xFE';
        encoding = bigEndian ? SettingsEncoding::Utf16BE : SettingsEncoding::Utf16LE;
        return utf16ToUtf8(bytes, bigEndian, utf8);
    }
    if (bytes.find('\0') != std::string::npos) return false;
    utf8 = bytes;
    return true;
}

std::string encodeSettingsText(const std::string& utf8, SettingsEncoding encoding) {
    if (encoding == SettingsEncoding::EightBit) return utf8;
    const bool bigEndian = encoding == SettingsEncoding::Utf16BE;
    std::string out;
    out.reserve(2 * utf8.size() + 2);
    appendUnit(out, 0xFEFF, bigEndian);
    for (const wchar_t wc : fromUtf8(utf8)) {
        const auto c = static_cast<std::uint32_t>(wc);
        if (c >= 0x10000) {
            appendUnit(out, 0xD800 + ((c - 0x10000) >> 10), bigEndian);
            appendUnit(out, 0xDC00 + ((c - 0x10000) & 0x3FF), bigEndian);
        } else {
            appendUnit(out, c, bigEndian);
        }
    }
    return out;
}

}  // namespace os
