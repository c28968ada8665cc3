#include "core/user_settings.h"

#include <cerrno>
#include <cstring>

#include "core/ini_reader.h"
#include "core/once_per_file.h"
#include "platform/os/print.h"
#include "platform/os/profile_string.h"

namespace {

// The files a failed write was reported for, in this process.
OncePerFile& failedFiles() {
    static OncePerFile* files = new OncePerFile();
    return *files;
}

// Why a write failed: the writer's errno, where EILSEQ means the file holds no text.
const char* failureReason(int error) {
    if (error == EILSEQ) return "the file is no text";
    return error != 0 ? std::strerror(error) : "unknown error";
}

}  // namespace

std::wstring userSettingsFile(const std::wstring& name) { return INIReaderDocuments::userPath(L"cfg/" + name); }

bool writeUserSetting(const std::wstring& section, const std::wstring& key, const std::wstring& value,
                      const std::wstring& name) {
    const std::wstring file = userSettingsFile(name);
    errno = 0;
    if (os::writeProfileString(section, key, value, file)) return true;
    const char* reason = failureReason(errno);
    if (failedFiles().first(file))
        os::print("WARNING: cannot save [%S] %S in %S (%s), the setting is not stored\n", section.c_str(), key.c_str(),
                  file.c_str(), reason);
    return false;
}
