#pragma once
#include <string>

namespace os {
// Sends standard output to a file, emptied first. The file is opened before anything changes:
// when it cannot be opened, standard output stays where it was and false comes back. Once moved,
// every line is written through as it ends, so a crash loses none of them.
bool redirectStandardOutput(const std::wstring& path);
}  // namespace os
