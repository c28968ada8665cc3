#include "core/critical_error.h"

#include "core/user_report.h"
#include "platform/os/crash_handler.h"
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
    reportToUser(reason, ReportDialog::Show);
    raiseCriticalError();
}

std::string criticalErrorReason(const std::wstring& message) {
    return "Brelvik: CRITICAL ERROR\n" + os::toUtf8(message) + "\n";
}
