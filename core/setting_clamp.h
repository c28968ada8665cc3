#pragma once
// A settings value brought inside what the code that uses it can handle. A value outside
// [lo, hi] becomes the nearest bound and one WARNING line names the section, the key and the
// value used. A float that is not a number counts as a missing key (0), brought inside too.
#include <cstdint>
#include <span>
#include <string>

int32_t clampSetting(const wchar_t* section, const wchar_t* key, int32_t value, int32_t lo, int32_t hi);
float clampSetting(const wchar_t* section, const wchar_t* key, float value, float lo, float hi);

// The same for a value read from a known file: the warning names the file before the section.
int32_t clampSetting(const std::wstring& file, const wchar_t* section, const wchar_t* key, int32_t value, int32_t lo,
                     int32_t hi);
float clampSetting(const std::wstring& file, const wchar_t* section, const wchar_t* key, float value, float lo,
                   float hi);

// The value brought inside [lo, hi] without a word: for a value no file wrote, or one that
// nothing draws with.
float settingInRange(float value, float lo, float hi);

// The one WARNING line for a value of a file that was brought inside: every component of a
// vector as written and as used, comma-separated.
void warnSettingOutOfRange(const std::wstring& file, const wchar_t* section, const wchar_t* key,
                           std::span<const float> written, std::span<const float> used);
