/*
 * Writes files whose bytes reach the disk before their name can be relied on. writeNewFile creates
 * the file exclusively, writes it fully through writeAll, fsyncs it and removes it again on any
 * failure. writeTemporaryBeside uses writeNewFile to claim a free numbered name next to a target.
 * syncFolderOf fsyncs the containing folder so that a later rename or link is durable as well.
 */
#include "platform/os/durable_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace os {
namespace {

// Leftovers of earlier runs (a crash, a reused process id) may hold some names: try others.
constexpr int kTemporaryNameAttempts = 100;

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // An interrupted write is retried; a write that returns zero counts as a failure, so the
        // loop cannot spin without progress.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool writeNewFile(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    // close runs even after a failed write so the descriptor is released, and a failed close also
    // fails the call.
    ok = ::close(fd) == 0 && ok;
    if (!ok) ::unlink(path.c_str());
    return ok;
}

std::string writeTemporaryBeside(const std::string& target, const std::string& bytes) {
    const std::string stem = target + ".tmp-" + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        const std::string name = stem + std::to_string(attempt);
        if (writeNewFile(name, bytes)) return name;
        // Only a name that is already taken moves on to the next number; any other error ends the
        // search at once.
        if (errno != EEXIST) return {};
    }
    return {};
}

void syncFolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // No slash gives the working folder, "/x" gives the root, and "/a/b" gives "/a".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace os
