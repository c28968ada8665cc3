#include "platform/os/print.h"

#include <clocale>
#include <cstdio>
#include <cstring>

namespace os {
namespace {
// glibc formats "%S" (and "%ls") through the LC_CTYPE locale; make sure that is UTF-8 so wide text
// comes out as UTF-8 whatever the caller set up. LC_NUMERIC is left alone.
void ensureUtf8Ctype() {
    static const bool done = [] {
        const char* current = std::setlocale(LC_CTYPE, nullptr);
        if (!current || (!std::strstr(current, "UTF-8") && !std::strstr(current, "utf8")))
            std::setlocale(LC_CTYPE, "C.UTF-8");
        return true;
    }();
    (void)done;
}
}  // namespace

void vprint(const char* format, va_list args) {
    ensureUtf8Ctype();
    std::vfprintf(stdout, format, args);
}

void print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vprint(format, args);
    va_end(args);
}

void flushAll() { std::fflush(nullptr); }
}  // namespace os
