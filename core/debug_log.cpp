#include "core/debug_log.h"

#include "core/ini_reader.h"
#include "core/path.h"
#include "platform/os/print.h"
#include "platform/os/stdout_redirect.h"

namespace {

bool logSuppressed() {
    // This first read also caches the file: later readers of it get this content, even after a
    // redirect of the working folder.
    INIReader settings(L"system/cfg/velquor.ini");
    if (!settings.hasSection(L"LOG")) return false;
    return settings.getInt(L"LOG", L"SUPPRESS") != 0;
}

}  // namespace

DebugLog::DebugLog() {
    if (logSuppressed()) return;

    const std::wstring documents = Path::getDocumentsPath();
    // A fresh Linux home may lack the Documents folder itself.
    Path::createFolder(documents);
    Path::createFolder(documents + L"/Velquor");
    Path::createFolder(documents + L"/Velquor/logs");
    Path::createFolder(documents + L"/Velquor/out");

    const std::wstring logFile = documents + L"/Velquor/logs/log.txt";
    // Only a log file that opened takes standard output; otherwise the output stays visible.
    if (!os::redirectStandardOutput(logFile))
        os::print("WARNING: cannot open the log file %S, output stays on standard output\n", logFile.c_str());
}

DebugLog::~DebugLog() { os::flushAll(); }
