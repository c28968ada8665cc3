/*
 * Reads and sets the process's working folder through getcwd and chdir, converting between wide
 * text and UTF-8.
 */
#include "platform/os/working_folder.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/os/files.h"
#include "platform/os/utf8.h"

namespace os {

std::wstring getWorkingFolder() {
    std::string buffer(256, '\0');
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return {};
        // getcwd reports ERANGE when the path does not fit; any other error gives an empty result.
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return fromUtf8(buffer);
}

bool setWorkingFolder(const std::wstring& path) {
    if (path.empty()) return false;
    return ::chdir(nativePath(path).c_str()) == 0;
}

}  // namespace os
