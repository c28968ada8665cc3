#pragma once
// Files and folders at the OS edge. Paths come in as the system writes them ('\\' or '/'); only
// here does '\\' become '/'. When an exact path does not exist, the lookup falls back to a
// case-insensitive match, component by component (content made on Windows relies on it).
#include <cstdio>
#include <string>
#include <vector>

#include "platform/os/working_folder.h"

namespace os {

// The path as the OS should see it: UTF-8, '/' separators, existing components matched ignoring
// case. A path that exists exactly is used as it is; otherwise each component that has no exact
// match takes the first entry of its folder (in byte order) whose name is equal ignoring case;
// from the first component that matches nothing on, the rest is kept as written (so a file or
// folder about to be created keeps the spelling of the caller). An empty path stays empty.
std::string nativePath(const std::wstring& path);

// fopen on the native path; null when it does not open. A folder never opens (as on Windows).
std::FILE* openFile(const std::wstring& path, const char* mode);
// A regular file (not a folder) that opens for reading.
bool fileOpens(const std::wstring& path);
bool isFolder(const std::wstring& path);
// Both paths name one existing file or folder, however each is spelled.
bool sameEntry(const std::wstring& a, const std::wstring& b);
// The whole file as raw bytes; false (and bytes empty) when it does not open.
bool readWholeFile(const std::wstring& path, std::string& bytes);

// One entry of a folder listing.
struct FindEntry {
    std::wstring name;  // without the folder
    bool isFolder = false;
};

// Wildcard listing with the find-first / find-next semantics of Windows:
// - the pattern is a folder part (up to the last '/' or '\\', may be empty: the working folder)
//   and a name pattern; the folder part holds no wildcards;
// - '*' matches any run of characters (also none), '?' exactly one; matching ignores case;
// - a name pattern ending in ".*" also matches names without that extension, so "*.*" matches
//   every name, also names without a dot; a name pattern ending in '.' matches names that end
//   there (so "*." lists the names without a dot);
// - "." and ".." are reported first, as Windows reports them in a folder that is not the root,
//   when the name pattern matches them (as "*" and "*.*" do); the other names are sorted ignoring
//   case (ties in byte order), as NTFS returns them;
// - a folder that does not exist, an empty name pattern or a name pattern that matches nothing
//   gives an empty list.
std::vector<FindEntry> findFiles(const std::wstring& pattern);

// Whether name matches the name pattern under the rules of findFiles.
bool wildcardMatch(const std::wstring& pattern, const std::wstring& name);

// Creates one folder level (no security attributes, missing parents are not created). True when
// the folder was created; false when it could not be created or something is already there.
bool createFolder(const std::wstring& path);

// Case-insensitive comparison of two names, as the file system of Windows compares them.
bool namesEqualIgnoringCase(const std::wstring& a, const std::wstring& b);
// Ordering used by findFiles: ignoring case, ties in code-unit order.
bool nameLessIgnoringCase(const std::wstring& a, const std::wstring& b);

}  // namespace os
