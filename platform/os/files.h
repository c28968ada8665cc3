#pragma once
// Files and folders at the OS edge. Paths come in as the system writes them ('\\' or '/'); only
// here does '\\' become '/'. When an exact path does not exist, the lookup falls back to a
// case-insensitive match, component by component (content made on Windows relies on it).
#include <cstdio>
#include <string>
#include <vector>

namespace os {

// The path as the OS should see it: UTF-8, '/' separators, existing components matched ignoring case.
std::string nativePath(const std::wstring& path);
// fopen on the native path; null when it does not open.
std::FILE* openFile(const std::wstring& path, const char* mode);
// A regular file (not a folder) that opens for reading.
bool fileOpens(const std::wstring& path);
bool isFolder(const std::wstring& path);
bool readWholeFile(const std::wstring& path, std::string& bytes);

}  // namespace os
