#pragma once
// The process's working folder (current directory).
#include <string>

namespace os {

// The absolute path of the working folder, '/' separators, no trailing separator (except for the
// root itself); empty only when the platform cannot tell (the folder was removed).
std::wstring getWorkingFolder();
// Changes the working folder ('\\' and '/' both separate; the case-insensitive fallback of
// nativePath applies). False, and the working folder unchanged, for an empty path or a path that
// is not a folder.
bool setWorkingFolder(const std::wstring& path);

}  // namespace os
