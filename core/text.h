#pragma once
// Conversions between narrow, wide and UTF-8 text, trimming and the translation table.
#include <cstddef>
#include <string>

// Each byte becomes one wide character.
std::wstring toWString(const std::string& s);
// Each wide character becomes one byte, its low 8 bits.
std::string toString(const std::wstring& s);
// Decoding stops at the first invalid or incomplete sequence; a byte-order mark stays as U+FEFF.
std::wstring utf8ToWString(const char* bytes, std::size_t length);
std::wstring utf8ToWString(const std::string& bytes);
std::string wstringToUtf8(const std::wstring& s);
// Text mode: each CR LF pair becomes LF; a CR on its own stays.
void crLfToLf(std::string& bytes);
// Removes leading and trailing " \t\n\v\f\r".
std::wstring trim(const std::wstring& s);
// The translation table's text for text, else text itself.
std::wstring translate(const std::wstring& text);
