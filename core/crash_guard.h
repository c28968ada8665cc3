#pragma once
// Installs the crash filter that prints "CRASH in:" and the call stack, when the program's
// debug-symbol file lies in the working folder.
#include <string>

#include "platform/os/crash_handler.h"

class CrashGuard {
public:
    explicit CrashGuard(const std::wstring& debugSymbolFile);
    virtual ~CrashGuard();

    CrashGuard(const CrashGuard&) = delete;
    CrashGuard& operator=(const CrashGuard&) = delete;

    // Set once the filter was installed; nothing reads it.
    static bool filterInstalled;
};

void installFaultHandler();
// Prints the crash report; the process then ends with the exception's code.
void topLevelFilter(const os::CrashInfo& info);
