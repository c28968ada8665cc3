#pragma once
// The encodings a settings file may come in: 8-bit text (UTF-8, with or without its mark) and
// UTF-16 with a byte-order mark, in either byte order, as editors elsewhere save "Unicode" text.
// Readers and the profile-string writer work on UTF-8; a file is written back in its own encoding.
#include <string>

namespace os {

enum class SettingsEncoding { EightBit, Utf16LE, Utf16BE };

// What was wrong with a file's bytes as settings text. A damaged end is what a crash during a save
// leaves (zero-filled blocks after the text, or a write stopped inside a character): the text
// before it is whole and is read; only a fault inside the text makes the file no text.
enum class SettingsTextFault {
    None,
    ZeroTail,  // a run of zero bytes after the text: dropped
    CutShort,  // UTF-16 ending inside a character (half a unit, or a pair's first half): dropped
    NoText,    // a NUL or an unpaired surrogate inside the text: binary data, or UTF-16 without a mark
};

// The file's bytes as UTF-8 in utf8. UTF-16 (known by its mark) is converted and loses the mark;
// 8-bit text is taken as it is, bytes and mark included. A damaged end is left out of utf8 and
// named by the result; NoText leaves utf8 empty.
SettingsTextFault decodeSettingsText(const std::string& bytes, std::string& utf8, SettingsEncoding& encoding);

// What the fault says about a file, to follow its name: "is no text (...)".
const char* describeSettingsTextFault(SettingsTextFault fault);

// The inverse of decodeSettingsText for text it gave: UTF-16 gets its mark back.
std::string encodeSettingsText(const std::string& utf8, SettingsEncoding encoding);

}  // namespace os
