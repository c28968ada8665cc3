#pragma once
// The profile-string writer: one key into an INI file, as the viewer writes single settings back.
#include <string>

namespace os {

// Writes key=value into section of the INI file fileName:
// - sections ("[name]" with optional blanks) and keys (the text before the first '=', blanks
//   around it ignored; lines beginning with ';' are comments) match ignoring case, as on Windows;
//   the first matching section and, in it, the first matching key count;
// - an existing key line becomes key=value (keeping its line end); a missing key is added after
//   the last non-blank line of its section; a missing section is added at the end of the file,
//   with the key under it; every other line stays byte for byte;
// - new lines end like the first line end of the file (LF for a new file);
// - the file is created when missing, its folder is not; the new content goes to a temporary
//   file in the same folder, on the disk before it replaces the file (rename), and the folder is
//   put on the disk after, so after a crash or a power cut the file is the old one or the new
//   one, whole; an existing file keeps its permission bits;
// - a symbolic link is written through: the file it names changes and the link stays;
// - a UTF-16 file (with its byte-order mark) is written back as UTF-16 in its byte order;
// - a damaged end that a crash left (see decodeSettingsText) is not written back;
// - a file that already holds exactly the new content is left alone.
// False when section or key is empty, the file cannot be read, the file holds no text (see
// decodeSettingsText; errno is then EILSEQ), the file exists but may not be
// written (no write permission bit, as a read-only file on Windows, or not writable by this
// process; errno is then EACCES), or the new content cannot be written (for example because the
// folder does not exist); the file is then unchanged.
bool writeProfileString(const std::wstring& section, const std::wstring& key, const std::wstring& value,
                        const std::wstring& fileName);

}  // namespace os
