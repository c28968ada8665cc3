#include "platform/os/stdout_redirect.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "platform/os/files.h"

namespace os {

bool redirectStandardOutput(const std::wstring& path) {
    int fd = ::open(nativePath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::fflush(stdout);
    bool moved = ::dup2(fd, STDOUT_FILENO) >= 0;
    ::close(fd);
    // A file would be fully buffered: a crash would take the last lines of the log with it.
    if (moved) std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    return moved;
}

}  // namespace os
