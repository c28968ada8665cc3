/*
 * Interposes fsync and rename: each wrapper finds the next definition of its function with
 * dlsym(RTLD_NEXT) once, appends a line to one process-wide log while a Recording is alive, and
 * then forwards the call unchanged. A Recording clears the log and switches it on when
 * constructed, and switches it off when destroyed. calls() copies the entries under the same mutex
 * that record takes, so wrappers called from other threads cannot change the vector while it is
 * copied.
 */
#include "tests/platform_os/disk_calls.h"

#include <dlfcn.h>
#include <unistd.h>

#include <mutex>

namespace disk_calls {
namespace {

struct Log {
    std::mutex mutex;
    bool on = false;
    std::vector<std::string> calls;
};

Log& log() {
    // Allocated and never deleted, so the log stays usable for fsync or rename calls made while
    // static objects are being destroyed.
    static Log* l = new Log();
    return *l;
}

void record(const std::string& call) {
    Log& l = log();
    std::lock_guard<std::mutex> lock(l.mutex);
    if (l.on) l.calls.push_back(call);
}

std::string pathOf(int fd) {
    char target[4096];
    // readlink adds no terminating NUL, so the string is built from the returned length n; a
    // failed lookup returns -1 and gives "?".
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "?";
}

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

Recording::Recording() {
    std::lock_guard<std::mutex> lock(log().mutex);
    log().on = true;
    log().calls.clear();
}

Recording::~Recording() {
    std::lock_guard<std::mutex> lock(log().mutex);
    log().on = false;
}

std::vector<std::string> Recording::calls() const {
    std::lock_guard<std::mutex> lock(log().mutex);
    return log().calls;
}

}  // namespace disk_calls

// The program's own definitions come before the C library's.
extern "C" int fsync(int fd) {
    // The static local is initialised once, so dlsym runs only on the first call.
    static const auto real = disk_calls::next<int (*)(int)>("fsync");
    disk_calls::record("fsync " + disk_calls::pathOf(fd));
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) {
    static const auto real = disk_calls::next<int (*)(const char*, const char*)>("rename");
    disk_calls::record(std::string("rename ") + from + " " + to);
    return real(from, to);
}
