#include "core/critical_error.h"

#include "platform/os/crash_handler.h"
#include "platform/os/print.h"

namespace {
constexpr unsigned fatalExceptionCode = 666;
}

void raiseCriticalError() {
    os::flushAll();
    os::raiseFatalException(fatalExceptionCode);
}
