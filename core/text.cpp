#include "core/text.h"

#include "platform/os/utf8.h"

#include <map>

std::wstring toWString(const std::string& s) {
    std::wstring out(s.size(), L'\0');
    // Bytes 0x80 and above become U+0080..U+00FF (Latin-1), whatever the code page.
    for (std::size_t i = 0; i < s.size(); ++i) out[i] = static_cast<wchar_t>(static_cast<unsigned char>(s[i]));
    return out;
}

std::string toString(const std::wstring& s) {
    std::string out(s.size(), '\0');
    for (std::size_t i = 0; i < s.size(); ++i)
        out[i] = static_cast<char>(static_cast<unsigned char>(static_cast<unsigned int>(s[i]) & 0xFFu));
    return out;
}

std::wstring utf8ToWString(const char* bytes, std::size_t length) {
    std::wstring out;
    if (!bytes || length == 0) return out;
    out.reserve(length);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    std::size_t i = 0;
    while (i < length) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            // The common case: a run of ASCII.
            out += static_cast<wchar_t>(b);
            ++i;
            continue;
        }
        int extra;
        unsigned long c;
        unsigned long minimum;
        if ((b & 0xE0) == 0xC0) {
            extra = 1; c = b & 0x1F; minimum = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2; c = b & 0x0F; minimum = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3; c = b & 0x07; minimum = 0x10000;
        } else {
            break;  // a continuation byte or 0xF8..0xFF where a character should start
        }
        if (length - i <= static_cast<std::size_t>(extra)) break;  // incomplete at the end
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cont = p[i + k];
            if ((cont & 0xC0) != 0x80) { valid = false; break; }
            c = (c << 6) | (cont & 0x3F);
        }
        // Overlong forms, UTF-16 surrogates and codes above U+10FFFF are invalid.
        if (!valid || c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) break;
        out += static_cast<wchar_t>(c);  // wchar_t holds a whole code point here
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::wstring utf8ToWString(const std::string& bytes) { return utf8ToWString(bytes.data(), bytes.size()); }

// An unpaired surrogate, or a value beyond Unicode, is written as U+FFFD.
std::string wstringToUtf8(const std::wstring& s) { return os::toUtf8(s); }

void crLfToLf(std::string& bytes) {
    if (bytes.find('\r') == std::string::npos) return;
    std::size_t out = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        bytes[out++] = bytes[i];
    }
    bytes.resize(out);
}

std::wstring trim(const std::wstring& s) {
    const wchar_t* blanks = L" \t\n\v\f\r";
    const std::size_t start = s.find_first_not_of(blanks);
    if (start == std::wstring::npos) return {};
    const std::size_t end = s.find_last_not_of(blanks);
    return s.substr(start, end - start + 1);
}

namespace {
// Created before the program entry runs, never freed; nothing in the system adds entries.
const std::map<std::wstring, std::wstring>& translationTable() {
    static const auto* table = new std::map<std::wstring, std::wstring>();
    return *table;
}
}  // namespace

std::wstring translate(const std::wstring& text) {
    const auto& table = translationTable();
    auto it = table.find(text);
    return it == table.end() ? text : it->second;
}
