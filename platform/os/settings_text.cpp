/*
 * Turns a settings file's bytes into UTF-8 and back: a leading 0xFF 0xFE or 0xFE 0xFF mark selects
 * UTF-16 in that byte order, and anything else is 8-bit text. decodeSettingsText trims a
 * crash-damaged end before converting and reports it as a fault. The encoding it returns is what
 * encodeSettingsText needs to write the edited text back the same way.
 */
#include "platform/os/settings_text.h"

#include <cstdint>

#include "platform/os/utf8.h"

namespace os {
namespace {

constexpr std::size_t kMarkSize = 2;

// The 16-bit unit starting at byte i; the caller keeps i + 1 inside the bytes.
std::uint32_t unitAt(const std::string& bytes, std::size_t i, bool bigEndian) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return bigEndian ? (a << 8 | b) : (b << 8 | a);
}

bool isHighSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void appendUnit(std::string& out, std::uint32_t unit, bool bigEndian) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
}

// What is left out of the text at its end, and whether all of it was zero bytes.
struct DroppedEnd {
    // Set once anything at all is dropped; onlyZeros then tells a zero tail from a cut character.
    bool any = false;
    bool onlyZeros = true;

    void drop(bool zero) {
        any = true;
        onlyZeros = onlyZeros && zero;
    }
    SettingsTextFault fault() const {
        return !any ? SettingsTextFault::None : onlyZeros ? SettingsTextFault::ZeroTail : SettingsTextFault::CutShort;
    }
};

SettingsTextFault utf16ToUtf8(const std::string& bytes, bool bigEndian, std::string& utf8) {
    // The damaged end goes first: half a unit, the zero units before it, then a pair that the
    // damage cut: its first half alone or, before zeros, followed by half of its second half that
    // took a zero byte of the tail (a cut at an odd byte, then zeros).
    DroppedEnd dropped;
    // The trimming loops never step below the mark, so the mark survives, and a file of only the
    // mark decodes to empty text with no fault.
    std::size_t end = bytes.size();
    // Example, little-endian FF FE 41 00 00 00 00: the odd zero byte goes, then the zero unit,
    // leaving the one unit 41 00 and ZeroTail.
    if (end % 2 != 0) dropped.drop(bytes[--end] == '\0');
    while (end > kMarkSize && unitAt(bytes, end - 2, bigEndian) == 0) {
        end -= 2;
        dropped.drop(true);
    }
    const bool beforeZeros = dropped.any && dropped.onlyZeros;
    if (end > kMarkSize && isHighSurrogate(unitAt(bytes, end - 2, bigEndian))) {
        end -= 2;
        dropped.drop(false);
    } else if (beforeZeros && end >= kMarkSize + 4 && bytes[end - 1] == '\0' &&
               isHighSurrogate(unitAt(bytes, end - 4, bigEndian)) && !isLowSurrogate(unitAt(bytes, end - 2, bigEndian))) {
        end -= 4;
        dropped.drop(false);
    }

    std::wstring text;
    text.reserve((end - kMarkSize) / 2);
    for (std::size_t i = kMarkSize; i < end; i += 2) {
        std::uint32_t c = unitAt(bytes, i, bigEndian);
        // Inside the kept text, a zero unit or a low surrogate with no high one before it makes
        // the whole file NoText.
        if (c == 0 || isLowSurrogate(c)) return SettingsTextFault::NoText;
        if (isHighSurrogate(c)) {
            // A high surrogate needs a low one right after it inside the kept range; otherwise
            // NoText.
            if (i + 2 >= end) return SettingsTextFault::NoText;
            const std::uint32_t low = unitAt(bytes, i + 2, bigEndian);
            if (!isLowSurrogate(low)) return SettingsTextFault::NoText;
            // Example: 0xD83D then 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        text += static_cast<wchar_t>(c);
    }
    utf8 = toUtf8(text);
    return dropped.fault();
}

}  // namespace

SettingsTextFault decodeSettingsText(const std::string& bytes, std::string& utf8, SettingsEncoding& encoding) {
    utf8.clear();
    encoding = SettingsEncoding::EightBit;
    // Two bytes are needed for a mark; a shorter file is 8-bit text.
    if (bytes.size() >= kMarkSize &&
        (bytes.compare(0, kMarkSize, "\xFF\xFE") == 0 || bytes.compare(0, kMarkSize, "\xFE\xFF") == 0)) {
        const bool bigEndian = bytes[0] == '\xFE';
        encoding = bigEndian ? SettingsEncoding::Utf16BE : SettingsEncoding::Utf16LE;
        return utf16ToUtf8(bytes, bigEndian, utf8);
    }
    const std::size_t nul = bytes.find('\0');
    if (nul == std::string::npos) {
        utf8 = bytes;
        return SettingsTextFault::None;
    }
    // A NUL is accepted only as the start of a run of zeros to the end: "a=1\n\0\0" reads as
    // "a=1\n" with ZeroTail, while "a\0b" is NoText.
    if (bytes.find_first_not_of('\0', nul) != std::string::npos) return SettingsTextFault::NoText;
    utf8 = bytes.substr(0, nul);
    return SettingsTextFault::ZeroTail;
}

const char* describeSettingsTextFault(SettingsTextFault fault) {
    switch (fault) {
    case SettingsTextFault::None: return "is whole";
    case SettingsTextFault::ZeroTail: return "ends in a run of zero bytes (a save cut off by a crash)";
    case SettingsTextFault::CutShort: return "is cut short inside a character";
    case SettingsTextFault::NoText: return "is no text (binary data, or damaged UTF-16)";
    }
    // Reached only for a value outside the enumerators.
    return "is no text";
}

std::string encodeSettingsText(const std::string& utf8, SettingsEncoding encoding) {
    if (encoding == SettingsEncoding::EightBit) return utf8;
    const bool bigEndian = encoding == SettingsEncoding::Utf16BE;
    std::string out;
    out.reserve(2 * utf8.size() + 2);
    // The mark 0xFEFF goes first, in the chosen byte order.
    appendUnit(out, 0xFEFF, bigEndian);
    for (const wchar_t wc : fromUtf8(utf8)) {
        const auto c = static_cast<std::uint32_t>(wc);
        // Code points above 0xFFFF become a pair; 0x1F600 gives 0xD83D then 0xDE00.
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
