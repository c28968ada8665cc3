#include "platform/os/files.h"

#include <sys/stat.h>

#include "platform/os/utf8.h"

namespace os {

std::string nativePath(const std::wstring& path) {
    std::string native = toUtf8(path);
    for (char& c : native)
        if (c == '\\') c = '/';
    return native;
}

std::FILE* openFile(const std::wstring& path, const char* mode) {
    return std::fopen(nativePath(path).c_str(), mode);
}

bool isFolder(const std::wstring& path) {
    struct stat st {};
    return ::stat(nativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool fileOpens(const std::wstring& path) {
    if (isFolder(path)) return false;
    std::FILE* f = openFile(path, "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

bool readWholeFile(const std::wstring& path, std::string& bytes) {
    bytes.clear();
    std::FILE* f = openFile(path, "rb");
    if (!f) return false;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
    return true;
}

}  // namespace os
