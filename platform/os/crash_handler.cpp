#include "platform/os/crash_handler.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace os {
namespace {

CrashFilter installedFilter = nullptr;
const int fatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// A stack of its own, so a stack overflow can still be reported.
alignas(16) char alternateStack[64 * 1024];

void onFatalSignal(int sig) {
    // Restore the default first: a second fault inside the filter ends the process plainly.
    ::signal(sig, SIG_DFL);
    if (installedFilter) installedFilter(CrashInfo{sig, static_cast<unsigned>(sig)});
    std::fflush(nullptr);
    ::raise(sig);
}

std::string describeFrame(void* address) {
    char line[1024];
    Dl_info info{};
    if (::dladdr(address, &info) && info.dli_sname) {
        int status = 0;
        char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
        const char* name = status == 0 && demangled ? demangled : info.dli_sname;
        auto offset = static_cast<const char*>(address) - static_cast<const char*>(info.dli_saddr);
        std::snprintf(line, sizeof line, "%s + 0x%tx (%s) [%p]", name, offset,
                      info.dli_fname ? info.dli_fname : "?", address);
        std::free(demangled);
    } else {
        std::snprintf(line, sizeof line, "?? (%s) [%p]", info.dli_fname ? info.dli_fname : "?", address);
    }
    return line;
}

}  // namespace

void setUnhandledCrashFilter(CrashFilter filter) {
    installedFilter = filter;
    // backtrace() loads its unwinder on first use; do that now, not inside a signal handler.
    void* warmUp[2];
    ::backtrace(warmUp, 2);

    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int sig : fatalSignals) ::sigaction(sig, &action, nullptr);
}

bool unhandledCrashFilterInstalled() { return installedFilter != nullptr; }

void raiseFatalException(unsigned code) {
    if (installedFilter) installedFilter(CrashInfo{0, code});
    std::fflush(nullptr);
    ::_exit(static_cast<int>(code & 0xFF));
}

std::vector<std::string> currentCallStack(int skipFrames) {
    void* frames[128];
    int count = ::backtrace(frames, 128);
    std::vector<std::string> lines;
    // Skip this function's own frame as well.
    for (int i = 1 + (skipFrames > 0 ? skipFrames : 0); i < count; ++i) lines.push_back(describeFrame(frames[i]));
    return lines;
}

}  // namespace os
