#include "platform/os/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/os/durable_file.h"
#include "platform/os/files.h"

namespace os {
namespace {

CopyPlacement g_placement = CopyPlacement::Any;

// What link() answers where the file system has no hard links, as against a name being taken.
bool meansNoHardLinks(int error) {
    return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == EXDEV || error == EMLINK ||
           error == ENOSYS;
}

// What renameat2() answers where the file system cannot refuse to replace.
bool meansNoExclusiveRename(int error) {
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

// What a placement that refuses to replace ended in: a name taken meanwhile (another start
// seeding the same folder) is the file already there.
CopyResult placed(bool ok) { return ok ? CopyResult::Copied : errno == EEXIST ? CopyResult::AlreadyThere : CopyResult::Failed; }

// What became of the finished temporary file. Once renamed, its name is free again and may
// already be another seeder's temporary file, so it must not be removed afterwards.
struct Placement {
    CopyResult result = CopyResult::Failed;
    bool temporaryMoved = false;
};

// Gives the finished temporary file the name target, unless that name is taken meanwhile.
Placement placeWithoutReplacing(const std::string& temporary, const std::string& target, const std::string& bytes) {
    if (g_placement == CopyPlacement::Any) {
        if (::link(temporary.c_str(), target.c_str()) == 0) return {CopyResult::Copied};
        if (!meansNoHardLinks(errno)) return {placed(false)};
    }
    if (g_placement != CopyPlacement::NoHardLinksNorExclusiveRename) {
        if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
            return {CopyResult::Copied, true};
        if (!meansNoExclusiveRename(errno)) return {placed(false)};
    }
    // An interrupted write here leaves a short file under the name; an empty one is taken for
    // missing on the next start.
    return {placed(writeNewFile(target, bytes))};
}

// A regular file with nothing in it: empty, or only zero bytes (what a crash leaves of a file
// whose blocks never reached the disk). Read a block at a time: a real file differs at once.
bool holdsNothing(const std::string& path, const struct stat& st) {
    if (!S_ISREG(st.st_mode)) return false;
    if (st.st_size == 0) return true;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    char block[4096];
    bool zeros = true;
    while (zeros) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        zeros = n > 0 && std::all_of(block, block + n, [](char c) { return c == '\0'; });
    }
    ::close(fd);
    return zeros;
}

}  // namespace

CopyResult copyFileIfMissing(const std::wstring& from, const std::wstring& to) {
    const std::string target = nativePath(to);
    if (target.empty()) return CopyResult::Failed;
    struct stat st {};
    const bool present = ::lstat(target.c_str(), &st) == 0;
    if (present && !holdsNothing(target, st)) return CopyResult::AlreadyThere;
    std::string bytes;
    if (!readWholeFile(from, bytes)) return CopyResult::Failed;
    const std::string temporary = writeTemporaryBeside(target, bytes);
    if (temporary.empty()) return CopyResult::Failed;

    Placement placement;
    if (!present || ::lstat(target.c_str(), &st) != 0) {
        placement = placeWithoutReplacing(temporary, target, bytes);
    } else if (!holdsNothing(target, st)) {
        // Filled meanwhile (another start seeding the same folder): a user's file is never
        // replaced.
        placement = {CopyResult::AlreadyThere};
    } else {
        const bool renamed = std::rename(temporary.c_str(), target.c_str()) == 0;
        placement = {renamed ? CopyResult::ReplacedEmpty : CopyResult::Failed, renamed};
    }
    if (!placement.temporaryMoved) ::unlink(temporary.c_str());
    const CopyResult result = placement.result;
    if (result == CopyResult::Copied || result == CopyResult::ReplacedEmpty) syncFolderOf(target);
    return result;
}

void setCopyPlacementForTests(CopyPlacement limit) { g_placement = limit; }

}  // namespace os
