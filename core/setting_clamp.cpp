/*
 * The integer overloads clamp and print directly. The float ones go through settingInRange and
 * warnSettingOutOfRange, which vector settings also call so that all their components share one
 * line. Overloads without a file pass an empty name, which where turns into nothing.
 */
#include "core/setting_clamp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/os/print.h"

namespace {

// "file " before the section when the file is known.
std::wstring where(const std::wstring& file) { return file.empty() ? file : file + L" "; }

// "1,2.5,inf": the components as %g gives them.
std::string listed(std::span<const float> components) {
    // {1, 2.5} gives "1,2.5": a comma goes before every number but the first.
    std::string text;
    for (const float c : components) {
        char number[32];
        std::snprintf(number, sizeof number, "%g", static_cast<double>(c));
        text += (text.empty() ? "" : ",") + std::string(number);
    }
    return text;
}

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
    const float used = settingInRange(value, lo, hi);
    // Written as !(==) so a NaN value, which compares unequal to everything, always warns. NaN
    // with [0.5, 2] becomes 0, then 0.5.
    if (!(used == value)) warnSettingOutOfRange(file, section, key, {&value, 1}, {&used, 1});
    return used;
}

// std::clamp returns a NaN unchanged because every comparison with it is false, so NaN is swapped
// for 0 first.
float settingInRange(float value, float lo, float hi) { return std::clamp(std::isnan(value) ? 0.0f : value, lo, hi); }

void warnSettingOutOfRange(const std::wstring& file, const wchar_t* section, const wchar_t* key,
                           std::span<const float> written, std::span<const float> used) {
    os::print("WARNING: %S[%S] %S=%s is out of range, using %s\n", where(file).c_str(), section, key,
              listed(written).c_str(), listed(used).c_str());
}
