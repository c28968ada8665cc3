#pragma once
// printf-style output to standard output. "%S" takes a wide string (const wchar_t*) and is written
// as UTF-8; standard output stays a narrow stream.
#include <cstdarg>

namespace os {
void print(const char* format, ...);
void vprint(const char* format, va_list args);
// Flushes every open output stream of the C library.
void flushAll();
}  // namespace os
