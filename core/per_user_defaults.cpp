#include "core/per_user_defaults.h"

#include <string>

#include "core/ini_reader.h"
#include "core/path.h"
#include "platform/os/file_copy.h"
#include "platform/os/files.h"
#include "platform/os/print.h"

namespace {

constexpr const wchar_t* kSettingsFolder = L"cfg/";

// Creates every missing level of the folder path, as far as it can.
void createFolders(const std::wstring& folder) {
    for (std::size_t end = folder.find_first_of(L"/\\", 1); end != std::wstring::npos;
         end = folder.find_first_of(L"/\\", end + 1))
        Path::createFolder(folder.substr(0, end));
    Path::createFolder(folder);
}

}  // namespace

void copyPerUserDefaults(const std::wstring& installFolder) {
    // Without a base folder the per-user names are the working folder's own files.
    if (INIReaderDocuments::resolveBaseFolder().empty()) return;
    const std::wstring userFolder = INIReaderDocuments::userPath(kSettingsFolder);
    const std::wstring defaultsFolder = (installFolder.empty() ? L"" : installFolder + L"/") + kSettingsFolder;
    // The per-user files are the install's own (the bypass): there is nothing to copy.
    if (os::sameEntry(userFolder, defaultsFolder)) return;
    createFolders(userFolder);
    if (!os::isFolder(userFolder)) {
        os::print("ERROR: cannot create the settings folder %S\n", userFolder.c_str());
        return;
    }
    for (const os::FindEntry& entry : os::findFiles(defaultsFolder + L"*.*")) {
        if (entry.isFolder) continue;
        const std::wstring from = defaultsFolder + entry.name;
        const std::wstring to = userFolder + entry.name;
        const os::CopyResult result = os::copyFileIfMissing(from, to);
        if (result == os::CopyResult::Failed)
            os::print("ERROR: cannot copy the default settings file %S to %S\n", from.c_str(), to.c_str());
        else if (result == os::CopyResult::ReplacedEmpty)
            os::print("WARNING: the settings file %S held nothing (no bytes, or only zero bytes), replaced by the "
                      "defaults of %S\n",
                      to.c_str(), from.c_str());
    }
}
