/*
 * Path string helpers that split at the last / or \, list the entries of a folder pattern, join
 * relative paths to the working folder, and look for a file in its folder's archive before the
 * disk.
 */
#include "core/path.h"

#include "core/data_archive.h"
#include "platform/os/documents_folder.h"
#include "platform/os/files.h"

bool Path::fileExists(const std::wstring& path, bool ignoreArchive) {
    if (!ignoreArchive) {
        // content/cars/x/data/lods.ini -> archive content/cars/x/data.vqd, entry lods.ini;
        // redirect.ini -> archive redirect.ini.vqd.
        const std::wstring archive = getDirectory(path) + L".vqd";
        // Any archive entry of that name counts as existing even when no such file is on disk.
        if (archiveHasEntry(archive, getFileName(path))) return true;
    }
    return os::fileOpens(path);
}

std::wstring Path::getDirectory(const std::wstring& path) {
    const std::size_t sep = path.find_last_of(L"/\\");
    // A name without separators comes back whole as its own directory, not empty.
    return sep == std::wstring::npos ? path : path.substr(0, sep);
}

std::wstring Path::getFileName(const std::wstring& path) {
    const std::size_t sep = path.find_last_of(L"/\\");
    return sep == std::wstring::npos ? path : path.substr(sep + 1);
}

std::wstring Path::getFileNameWithoutExtension(const std::wstring& path) {
    const std::wstring name = getFileName(path);
    // Only the file name is searched, so dots in folder names stay out of it: "x.d/data.tar.ini"
    // gives "data.tar" and ".ini" gives an empty name.
    const std::size_t dot = name.find_last_of(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

std::vector<std::wstring> Path::getFiles(const std::wstring& pattern) {
    std::vector<std::wstring> names;
    for (const os::FindEntry& entry : os::findFiles(pattern))
        if (!entry.isFolder) names.push_back(entry.name);
    return names;
}

std::vector<std::wstring> Path::getFolders(const std::wstring& pattern) {
    std::vector<std::wstring> names;
    for (const os::FindEntry& entry : os::findFiles(pattern))
        if (entry.isFolder && entry.name != L"." && entry.name != L"..") names.push_back(entry.name);
    return names;
}

void Path::createFolder(const std::wstring& path) {
    if (os::isFolder(path)) return;
    os::createFolder(path);  // a failure is ignored
}

// Only a leading slash or backslash counts as absolute, so a drive-letter path such as "C:\x" is
// treated as relative.
bool Path::isAbsolute(const std::wstring& path) { return !path.empty() && (path.front() == L'/' || path.front() == L'\\'); }

std::wstring Path::absolute(const std::wstring& path) {
    if (isAbsolute(path)) return path;
    const std::wstring working = os::getWorkingFolder();
    // With no working folder the path comes back unchanged; an empty path gives the working folder
    // itself.
    if (working.empty() || path.empty()) return working.empty() ? path : working;
    // A "/" joins the two unless the working folder already ends in one.
    return working.back() == L'/' ? working + path : working + L"/" + path;
}

std::wstring Path::getDocumentsPath() { return os::documentsFolder(); }

bool Path::isSingleFolderName(const std::wstring& name) {
    // Refusing separators, ":" and the dot names keeps the name to a single folder component.
    return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"/\\:") == std::wstring::npos;
}
