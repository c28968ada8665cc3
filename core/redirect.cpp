#include "core/redirect.h"

#include "core/ini_reader.h"
#include "platform/os/files.h"
#include "platform/os/print.h"
#include "platform/os/working_folder.h"

namespace {

// The PATH key of "redirect.ini"; false when there is no such file.
bool readRedirectPath(std::wstring& path) {
    INIReader redirect(L"redirect.ini");
    if (!redirect.ready) return false;
    path = redirect.getString(L"REDIRECT", L"PATH");
    return true;
}

}  // namespace

void applyRedirect() {
    std::wstring path;
    if (!readRedirectPath(path)) return;
    os::print("REDIRECTING TO PATH: %S\n", path.c_str());
    // An empty or unknown folder leaves the working folder as it is, silently.
    os::setWorkingFolder(path);
}

std::wstring redirectTarget() {
    std::wstring path;
    if (!readRedirectPath(path) || path.empty() || !os::isFolder(path)) return {};
    return path;
}
