#pragma once
// Files that are on the disk before their name is: after a crash or a power cut a name placed
// with these shows the old file or the new one, whole, never an empty or zero-filled one.
// Paths are native (see nativePath).
#include <string>

namespace os {

// Creates path (never an existing one) holding the bytes, on the disk before it returns. On
// failure the file is removed again.
bool writeNewFile(const std::string& path, const std::string& bytes);

// A new file beside target (its name followed by ".tmp-<process>-<n>") holding the bytes, on the
// disk; its path, or empty when none could be made.
std::string writeTemporaryBeside(const std::string& target, const std::string& bytes);

// Puts the folder of path on the disk: a name placed by a rename or a link survives a power cut
// only then.
void syncFolderOf(const std::string& path);

}  // namespace os
