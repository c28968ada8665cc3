#pragma once
// Path functions. Both '/' and '\\' separate folders; nothing here normalises one into the other.
#include <string>
#include <vector>

struct Path {
    // The file is held by the encoded archive of its folder, or opens for reading on disk.
    static bool fileExists(const std::wstring& path, bool ignoreArchive = false);
    // The part before the last separator; the whole path when it holds none.
    static std::wstring getDirectory(const std::wstring& path);
    // The part after the last separator; the whole path when it holds none.
    static std::wstring getFileName(const std::wstring& path);
    static std::wstring getFileNameWithoutExtension(const std::wstring& path);
    // Names (without folder) of the entries that match a wildcard pattern and are not folders.
    static std::vector<std::wstring> getFiles(const std::wstring& pattern);
    // Names of the matching folders, without "." and "..".
    static std::vector<std::wstring> getFolders(const std::wstring& pattern);
    // One folder level; missing parents are not created and failures are ignored.
    static void createFolder(const std::wstring& path);
    // The path as the working folder sees it now, so that a later change of the working folder
    // leaves it naming the same place: itself when it begins with a separator, else the working
    // folder followed by it (the working folder alone for an empty path). Unchanged when the
    // working folder cannot be told.
    static std::wstring absolute(const std::wstring& path);
    // Begins with a separator: names the same place whatever the working folder.
    static bool isAbsolute(const std::wstring& path);
    // The user's Documents folder, without a trailing separator; never empty.
    static std::wstring getDocumentsPath();
    // One folder name that stays below the folder it is appended to: not empty, not "." or "..",
    // and without '/', '\\' or ':' (a drive or stream on Windows).
    static bool isSingleFolderName(const std::wstring& name);
};
