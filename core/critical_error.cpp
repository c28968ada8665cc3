#include "core/critical_error.h"

#include <cstdio>

#include "platform/os/crash_handler.h"
#include "platform/os/message_box.h"
#include "platform/os/print.h"
#include "platform/os/utf8.h"

namespace {
constexpr unsigned fatalExceptionCode = 666;
}

void raiseCriticalError() {
    os::flushAll();
    os::raiseFatalException(fatalExceptionCode);
}

void raiseCriticalError(const std::string& reason) {
    os::print("%s", reason.c_str());
    os::flushAll();
    std::fputs(reason.c_str(), stderr);
    std::fflush(stderr);
    if (os::dialogsInteractive()) {
        std::string text = reason;
        while (!text.empty() && text.back() == '\n') text.pop_back();
        os::messageBox("Error", text);
    }
    raiseCriticalError();
}

std::string criticalErrorReason(const std::wstring& message) {
    return "Brelvik: CRITICAL ERROR\n" + os::toUtf8(message) + "\n";
}
