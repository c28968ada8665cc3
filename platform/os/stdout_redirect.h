#pragma once
#include <string>

namespace os {
// Sends standard output to a file, emptied first. The file is opened before anything changes:
// when it cannot be opened, standard output stays where it was and false comes back.
bool redirectStandardOutput(const std::wstring& path);
}  // namespace os
