#include "core/redirect.h"

#include "core/ini_reader.h"
#include "platform/os/print.h"
#include "platform/os/working_folder.h"

void applyRedirect() {
    INIReader redirect(L"redirect.ini");
    if (!redirect.ready) return;
    const std::wstring path = redirect.getString(L"REDIRECT", L"PATH");
    os::print("REDIRECTING TO PATH: %S\n", path.c_str());
    // An empty or unknown folder leaves the working folder as it is, silently.
    os::setWorkingFolder(path);
}
