#pragma once
// The process's last line of defence: an unhandled-crash filter called for fatal signals
// (SEGV, BUS, FPE, ILL, ABRT) and for the program's own fatal exception, and the call stack.
#include <string>
#include <vector>

namespace os {

// What ended the process: a fatal signal, or the program's fatal exception with its code.
struct CrashInfo {
    int signal = 0;          // 0 for a fatal exception
    unsigned code = 0;       // the exception code (for a signal: the signal number)
};

using CrashFilter = void (*)(const CrashInfo&);

// Installs the filter for the rest of the run (a second call replaces it).
void setUnhandledCrashFilter(CrashFilter filter);
bool unhandledCrashFilterInstalled();

// Raises the fatal exception: runs the filter when one is installed, then ends the process with
// the code's low 8 bits as exit status (666 gives 154). Never returns.
[[noreturn]] void raiseFatalException(unsigned code);

// The current thread's call stack, innermost frame first, one line per frame: the function
// (demangled where the dynamic symbol table names it), the module and the address.
std::vector<std::string> currentCallStack(int skipFrames = 0);

}  // namespace os
