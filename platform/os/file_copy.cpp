#include "platform/os/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/os/files.h"

namespace os {
namespace {

CopyPlacement g_placement = CopyPlacement::Any;

// Leftovers of earlier runs (a crash, a reused process id) may hold some names: try others.
constexpr int kTemporaryNameAttempts = 100;

// What link() answers where the file system has no hard links, as against a name being taken.
bool meansNoHardLinks(int error) {
    return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == EXDEV || error == EMLINK ||
           error == ENOSYS;
}

// What renameat2() answers where the file system cannot refuse to replace.
bool meansNoExclusiveRename(int error) {
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Creates path (never an existing one) holding the bytes, on the disk before it returns. On
// failure the file is removed again.
bool writeNewFile(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok) ::unlink(path.c_str());
    return ok;
}

// A new file beside target holding the bytes; empty when none could be made.
std::string writeTemporaryBeside(const std::string& target, const std::string& bytes) {
    const std::string stem = target + ".tmp-" + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        const std::string name = stem + std::to_string(attempt);
        if (writeNewFile(name, bytes)) return name;
        if (errno != EEXIST) return {};
    }
    return {};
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

bool isEmptyFile(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_size == 0; }

// The name of a placed file survives a power cut only once its folder is on the disk too.
void syncFolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

CopyResult copyFileIfMissing(const std::wstring& from, const std::wstring& to) {
    const std::string target = nativePath(to);
    if (target.empty()) return CopyResult::Failed;
    struct stat st {};
    const bool present = ::lstat(target.c_str(), &st) == 0;
    if (present && !isEmptyFile(st)) return CopyResult::AlreadyThere;
    std::string bytes;
    if (!readWholeFile(from, bytes)) return CopyResult::Failed;
    const std::string temporary = writeTemporaryBeside(target, bytes);
    if (temporary.empty()) return CopyResult::Failed;

    Placement placement;
    if (!present || ::lstat(target.c_str(), &st) != 0) {
        placement = placeWithoutReplacing(temporary, target, bytes);
    } else if (!isEmptyFile(st)) {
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
