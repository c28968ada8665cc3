#include "core/setting_clamp.h"

#include <algorithm>
#include <cmath>

#include "platform/os/print.h"

namespace {

// "file " before the section when the file is known.
std::wstring where(const std::wstring& file) { return file.empty() ? file : file + L" "; }

}  // namespace

int32_t clampSetting(const wchar_t* section, const wchar_t* key, int32_t value, int32_t lo, int32_t hi) {
    return clampSetting(std::wstring(), section, key, value, lo, hi);
}

float clampSetting(const wchar_t* section, const wchar_t* key, float value, float lo, float hi) {
    return clampSetting(std::wstring(), section, key, value, lo, hi);
}

int32_t clampSetting(const std::wstring& file, const wchar_t* section, const wchar_t* key, int32_t value, int32_t lo,
                     int32_t hi) {
    const int32_t used = std::clamp(value, lo, hi);
    if (used != value)
        os::print("WARNING: %S[%S] %S=%d is out of range, using %d\n", where(file).c_str(), section, key, value, used);
    return used;
}

float clampSetting(const std::wstring& file, const wchar_t* section, const wchar_t* key, float value, float lo,
                   float hi) {
    const float used = std::clamp(std::isnan(value) ? 0.0f : value, lo, hi);
    if (!(used == value))
        os::print("WARNING: %S[%S] %S=%g is out of range, using %g\n", where(file).c_str(), section, key,
                  static_cast<double>(value), static_cast<double>(used));
    return used;
}
