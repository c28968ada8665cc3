#include "core/user_settings.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

#include "core/ini_reader.h"
#include "platform/os/print.h"
#include "platform/os/profile_string.h"

namespace {

// The files a failed write was reported for, in this process.
struct FailedFiles {
    std::mutex mutex;
    std::set<std::wstring> reported;
};

FailedFiles& failedFiles() {
    static FailedFiles* files = new FailedFiles();
    return *files;
}

}  // namespace

std::wstring userSettingsFile(const std::wstring& name) { return INIReaderDocuments::userPath(L"cfg/" + name); }

bool writeUserSetting(const std::wstring& section, const std::wstring& key, const std::wstring& value,
                      const std::wstring& name) {
    const std::wstring file = userSettingsFile(name);
    errno = 0;
    if (os::writeProfileString(section, key, value, file)) return true;
    const char* reason = errno != 0 ? std::strerror(errno) : "unknown error";
    FailedFiles& failed = failedFiles();
    std::lock_guard<std::mutex> lock(failed.mutex);
    if (failed.reported.insert(file).second)
        os::print("WARNING: cannot save [%S] %S in %S (%s), the setting is not stored\n", section.c_str(), key.c_str(),
                  file.c_str(), reason);
    return false;
}
