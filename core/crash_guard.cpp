/*
 * Installs an unhandled-crash filter only when the given debug-symbol file exists. The filter
 * prints a header and then the current call stack one line at a time, flushing output after each.
 * Destroying the guard flushes all output.
 */
#include "core/crash_guard.h"

#include "core/path.h"
#include "platform/os/print.h"

bool CrashGuard::filterInstalled = false;

CrashGuard::CrashGuard(const std::wstring& debugSymbolFile) {
    // Without the symbol file, no filter is installed and crashes take the platform's default
    // path.
    if (!Path::fileExists(debugSymbolFile)) return;
    os::print("Installing CrashGuard Fault Handler\n");
    installFaultHandler();
}

CrashGuard::~CrashGuard() { os::flushAll(); }

void installFaultHandler() {
    os::setUnhandledCrashFilter(&topLevelFilter);
    CrashGuard::filterInstalled = true;
}

void topLevelFilter(const os::CrashInfo& info) {
    os::print("\nCRASH in:\n");
    os::flushAll();
    // Skip the frames of the crash handler itself.
    for (const std::string& line : os::currentCallStack(1)) {
        os::print("%s\n", line.c_str());
        // Flushing after each line means that lines printed before any later failure in the walk
        // still reach the output.
        os::flushAll();
    }
    os::flushAll();
}
