#pragma once
// UTF-8 for the OS edge (file names, window titles). Wide characters are code points.
#include <string>

namespace os {
std::string toUtf8(const std::wstring& s);
// Lenient: an invalid byte becomes U+FFFD and decoding goes on (names on disk may be anything).
std::wstring fromUtf8(const std::string& s);
}  // namespace os
