#pragma once
// The encodings a settings file may come in: 8-bit text (UTF-8, with or without its mark) and
// UTF-16 with a byte-order mark, in either byte order, as editors elsewhere save "Unicode" text.
// Readers and the profile-string writer work on UTF-8; a file is written back in its own encoding.
#include <string>

namespace os {

enum class SettingsEncoding { EightBit, Utf16LE, Utf16BE };

// The file's bytes as UTF-8 in utf8. UTF-16 (known by its mark) is converted and loses the mark;
// 8-bit text is taken as it is, bytes and mark included. False, with utf8 empty, when the bytes
// are no text: UTF-16 of odd length or with an unpaired surrogate, or a NUL character (binary
// data, or UTF-16 without a mark).
bool decodeSettingsText(const std::string& bytes, std::string& utf8, SettingsEncoding& encoding);

// The inverse of decodeSettingsText for text it gave: UTF-16 gets its mark back.
std::string encodeSettingsText(const std::string& utf8, SettingsEncoding encoding);

}  // namespace os
